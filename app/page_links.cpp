#include "app/page_links.h"

#include "core/text.h"
#include "crawl/crawl_owner.h"
#include "crawl/page_harvest.h"
#include "html/html_tokenizer.h"

namespace app {

namespace {

// Keeps every link it is told about and follows none.
class LinkCollector : public crawl::CrawlOwner {
  public:
    explicit LinkCollector(std::vector<PageLink>& links) : links_(links) {}
    uint32_t Page_Arrived(crawl::CrawlPage /*page*/) override { return 0xFFFFFFFF; }
    void Page_Failed(crawl::CrawlPage /*page*/) override {}
    void Link_Found(crawl::CrawlPage page) override {
        links_.push_back(
            {page.tag, page.link_flags, std::string(page.name.View()), page.Address_Text()});
    }
    bool Group_Continues(crawl::CrawlPage /*page*/) override { return false; }
    bool Follow_Link(crawl::CrawlPage /*page*/) override { return false; }
    void Crawl_Finished() override {}

  private:
    std::vector<PageLink>& links_;
};

}  // namespace

bool harvest_page_links(std::string_view body, const std::string& base,
                        std::vector<PageLink>& links) {
    crawl::CrawlPage page;
    page.url.set(base);
    page.name = "links";
    html::HtmlTokenizer tokenizer;
    if (body.size() <= static_cast<std::size_t>(crawl::kMaxPageBody)) tokenizer.set_text(body);
    core::ByteBuffer stream(crawl::kHarvestStreamStep, crawl::kHarvestStreamStep);
    if (!crawl::Process_Page(page, stream, tokenizer, static_cast<int64_t>(body.size()))) {
        return false;
    }
    LinkCollector owner(links);
    crawl::Dispatch_Links(&owner, stream, 0xFFFFFFFF);
    return true;
}

int64_t harvest_limit() {
    return crawl::kMaxPageBody;
}

bool is_web_address(const std::string& text) {
    return core::text_find_nocase(text.c_str(), "http://") == text.c_str() ||
           core::text_find_nocase(text.c_str(), "https://") == text.c_str();
}

}  // namespace app

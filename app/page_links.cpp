#include "app/page_links.h"

#include "core/text.h"
#include "crawl/crawl_owner.h"
#include "crawl/page_harvest.h"

namespace app {

namespace {

// Keeps every link it is told about and follows none.
class LinkCollector : public crawl::CrawlOwner {
  public:
    explicit LinkCollector(std::vector<PageLink>& links) : links_(links) {}
    void Link_Found(crawl::CrawlPage page) override {
        links_.push_back(
            {page.tag, page.link_flags, std::string(page.name.View()), page.Address_Text()});
    }

  private:
    std::vector<PageLink>& links_;
};

}  // namespace

bool harvest_page_links(std::string_view body, const std::string& base,
                        std::vector<PageLink>& links) {
    crawl::CrawlPage page;
    page.url.set(base);
    page.name = "links";
    LinkCollector owner(links);
    return crawl::harvest_body(page, body, &owner, 0xFFFFFFFF);
}

int64_t harvest_limit() {
    return crawl::page_limit();
}

bool is_web_address(const std::string& text) {
    return core::text_find_nocase(text.c_str(), "http://") == text.c_str() ||
           core::text_find_nocase(text.c_str(), "https://") == text.c_str();
}

}  // namespace app

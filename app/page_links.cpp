#include "app/page_links.h"

#include <algorithm>

#include "core/text.h"
#include "crawl/crawl_owner.h"
#include "crawl/page_harvest.h"

namespace app {

namespace {

// The address as it is fetched: the kept query's "+" is a plus sign and its
// blanks are blanks, which only the sent form tells apart.
std::string sent_form(const crawl::CrawlPage& page) {
    return std::string(page.url.text().View());
}

// Keeps every link it is told about and follows none.
class LinkCollector : public crawl::CrawlOwner {
  public:
    explicit LinkCollector(std::vector<PageLink>& links) : links_(links) {}
    void Link_Found(const crawl::CrawlPage& page) override {
        links_.push_back(
            {page.tag, page.link_flags, std::string(page.name.View()), sent_form(page)});
    }
    void Link_Skipped(const crawl::CrawlPage& page, int32_t links_before) override {
        skipped_.push_back(
            {links_before,
             {page.tag, page.link_flags, std::string(page.name.View()), sent_form(page), true}});
    }
    // The skipped links among the found ones, where the page has them.
    void merge_skipped() {
        for (auto it = skipped_.rbegin(); it != skipped_.rend(); ++it) {
            const auto at = static_cast<std::size_t>(it->first);
            links_.insert(links_.begin() + static_cast<std::ptrdiff_t>(std::min(at, links_.size())),
                          it->second);
        }
    }

  private:
    std::vector<PageLink>& links_;
    std::vector<std::pair<int32_t, PageLink>> skipped_;
};

}  // namespace

bool harvest_page_links(std::string_view body, const std::string& base,
                        std::vector<PageLink>& links) {
    crawl::CrawlPage page;
    page.url.set(base);
    page.name = "links";
    LinkCollector owner(links);
    const bool harvested = crawl::harvest_body(page, body, &owner, 0xFFFFFFFF);
    owner.merge_skipped();
    return harvested;
}

int64_t harvest_limit() {
    return crawl::page_limit();
}

bool is_web_address(const std::string& text) {
    return core::text_find_nocase(text.c_str(), "http://") == text.c_str() ||
           core::text_find_nocase(text.c_str(), "https://") == text.c_str();
}

}  // namespace app

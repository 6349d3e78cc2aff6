// What harvesting makes of one page, link by link, as a crawl would see
// it: a tool for rule authors (the links command, a window of a page's
// links).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Relative links of a page read from a file resolve against this.
inline constexpr const char* kDefaultLinkBase = "http://localhost/";

struct PageLink {
    int tag = 0;              // 10 anchor, 32 image, 68 frame
    uint32_t link_flags = 0;  // 1 in a table row, 2 in a list item
    std::string name;
    std::string url;  // as it is fetched (the query encoded)
    // A link of a scheme that is not fetched (javascript:, mailto: ...): url
    // is what the page wrote.
    bool skipped = false;
};

// Every link of the body in page order, relative ones resolved against
// base (or the page's <base href>), skipped ones among them. False when the page is larger than
// harvesting takes (nothing is harvested then).
bool harvest_page_links(std::string_view body, const std::string& base,
                        std::vector<PageLink>& links);
// The largest page harvesting takes, in bytes.
int64_t harvest_limit();

// The text names an http:// or https:// address (as opposed to a file).
bool is_web_address(const std::string& text);

}  // namespace app

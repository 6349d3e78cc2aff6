// CrawlOwner: the hooks through which a crawl reports to whoever asked for
// it (the search, the site spider, the link verifier, the links command).
// Every page argument is the owner's own copy.
#pragma once

#include <cstdint>

#include "crawl/crawl_page.h"

namespace crawl {

// Dispatch bits answered by Page_Arrived.
inline constexpr uint32_t kDispatchFollow = 0x01;
inline constexpr uint32_t kDispatchReport = 0x02;

inline constexpr int kDefaultMaxConnections = 20;

class CrawlOwner {
  public:
    CrawlOwner() = default;
    CrawlOwner(const CrawlOwner&) = default;
    CrawlOwner& operator=(const CrawlOwner&) = default;
    virtual ~CrawlOwner() = default;

    // Every hook does nothing by default, so an owner states only what it
    // uses: no links are reported or followed, none is grouped. The page is
    // passed by value for the owners that keep or change it; the defaults
    // leave it alone.
    // NOLINTBEGIN(performance-unnecessary-value-param)

    // Once per fetched page, before its links are harvested: the dispatch
    // bits for its links.
    virtual uint32_t Page_Arrived(CrawlPage /*page*/) { return 0; }
    // A transfer ended cancelled or failed.
    virtual void Page_Failed(CrawlPage /*page*/) {}
    // Each harvested link, when the page's report bit is set.
    virtual void Link_Found(CrawlPage /*page*/) {}
    // Each link of a scheme that is not fetched (javascript:, mailto: ...),
    // as the page wrote it, with the number of the page's links harvested
    // before it; it goes nowhere else. Heard while the page is read, before
    // any of its links is found.
    virtual void Link_Skipped(CrawlPage /*page*/, int32_t /*links_before*/) {}
    // True keeps the link in the current link's group instead of reporting it.
    virtual bool Group_Continues(CrawlPage /*page*/) { return false; }
    // Each harvested page link, when the page's follow bit is set: true to
    // fetch it (when it is also in scope).
    virtual bool Follow_Link(CrawlPage /*page*/) { return false; }
    virtual void Crawl_Finished() {}
    // NOLINTEND(performance-unnecessary-value-param)
    // Transfers allowed at once; asked before each start.
    virtual int Max_Connections() { return kDefaultMaxConnections; }
    // Whether harvested links carry their surroundings (the page they were
    // found on, the texts before and after them) for rules to read. An owner
    // without rules says no: a link then carries no copy of its page, which
    // would otherwise double with every level of depth.
    virtual bool Wants_Link_Context() { return true; }
};

}  // namespace crawl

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

    // Once per fetched page, before its links are harvested.
    virtual uint32_t Page_Arrived(CrawlPage page) = 0;
    // A transfer ended cancelled or failed.
    virtual void Page_Failed(CrawlPage page) = 0;
    // Each harvested link, when the page's report bit is set.
    virtual void Link_Found(CrawlPage page) = 0;
    // True keeps the link in the current link's group instead of reporting it.
    virtual bool Group_Continues(CrawlPage page) = 0;
    // Each harvested page link, when the page's follow bit is set: true to
    // fetch it (when it is also in scope).
    virtual bool Follow_Link(CrawlPage page) = 0;
    virtual void Crawl_Finished() = 0;
    // Transfers allowed at once; asked before each start.
    virtual int Max_Connections() { return kDefaultMaxConnections; }
    // Whether harvested links carry their surroundings (the page they were
    // found on, the texts before and after them) for rules to read. An owner
    // without rules says no: a link then carries no copy of its page, which
    // would otherwise double with every level of depth.
    virtual bool Wants_Link_Context() { return true; }
};

}  // namespace crawl

// CrawlOwner: the hooks through which a crawl reports to whoever asked for
// it (the search, the site spider, the link verifier, the links command).
// Every page argument is the owner's own copy.
#pragma once

#include <cstdint>
#include <string>

#include "crawl/crawl_page.h"

namespace crawl {

// Dispatch bits answered by Page_Arrived.
inline constexpr uint32_t kDispatchFollow = 0x01;
inline constexpr uint32_t kDispatchReport = 0x02;

inline constexpr int kDefaultMaxConnections = 20;

// Why a page the crawl met was not fetched (or, too large, not read).
enum class SkipReason : uint8_t { kRobots, kScope, kIgnoreList, kDepth, kTooLarge };
inline constexpr int kSkipReasons = 5;

// The reason's word in logs and output.
inline const char* skip_reason_name(SkipReason reason) {
    switch (reason) {
        case SkipReason::kRobots:
            return "robots";
        case SkipReason::kScope:
            return "scope";
        case SkipReason::kIgnoreList:
            return "ignore";
        case SkipReason::kDepth:
            return "depth";
        case SkipReason::kTooLarge:
            return "too-large";
    }
    return "";
}

// How a crawl treats each host: its robots.txt and its pace. The default
// asks nothing of any host, as searches and link jobs need.
struct HostPolicy {
    bool robots = false;      // fetch /robots.txt first, skip what it disallows
    std::string agent_token;  // the product token its groups are matched against
    int delay_ms = 0;         // between two requests to one host; 0: a Crawl-delay's
    int per_host = 0;         // transfers at once to one host; 0: no limit
};

class CrawlOwner {
  public:
    CrawlOwner() = default;
    CrawlOwner(const CrawlOwner&) = default;
    CrawlOwner& operator=(const CrawlOwner&) = default;
    virtual ~CrawlOwner() = default;

    // Every hook does nothing by default, so an owner states only what it
    // uses: no links are reported or followed, none is grouped. The hooks
    // are heard for every link of every page: the page is lent, and an
    // owner that keeps or changes it makes its own copy.

    // Once per fetched page, before its links are harvested: the dispatch
    // bits for its links.
    virtual uint32_t Page_Arrived(const CrawlPage& /*page*/) { return 0; }
    // A transfer ended cancelled or failed.
    virtual void Page_Failed(const CrawlPage& /*page*/) {}
    // Each harvested link, when the page's report bit is set.
    virtual void Link_Found(const CrawlPage& /*page*/) {}
    // Each link of a scheme that is not fetched (javascript:, mailto: ...),
    // as the page wrote it, with the number of the page's links harvested
    // before it; it goes nowhere else. Heard while the page is read, before
    // any of its links is found.
    virtual void Link_Skipped(const CrawlPage& /*page*/, int32_t /*links_before*/) {}
    // True keeps the link in the current link's group instead of reporting it.
    virtual bool Group_Continues(const CrawlPage& /*page*/) { return false; }
    // Each harvested page link, when the page's follow bit is set: true to
    // fetch it (when it is also in scope).
    virtual bool Follow_Link(const CrawlPage& /*page*/) { return false; }
    // A page met and not fetched (or fetched and not read), with why.
    virtual void Page_Skipped(const CrawlPage& /*page*/, SkipReason /*reason*/) {}
    virtual void Crawl_Finished() {}
    // Transfers allowed at once; asked before each start.
    virtual int Max_Connections() { return kDefaultMaxConnections; }
    // Whether harvested links carry their surroundings (the page they were
    // found on, the texts before and after them) for rules to read. An owner
    // without rules says no: a link then carries no copy of its page, which
    // would otherwise double with every level of depth.
    virtual bool Wants_Link_Context() { return true; }
    // Whether the crawl may tokenize this owner's pages on a thread of its
    // own while transfers go on; their links still reach the owner on the
    // loop's thread, in page order, a little later, and a link met again no
    // nearer the start than before may be left out. Only for an owner that
    // wants no link context and no Link_Skipped, and whose hooks do nothing
    // with a link they have seen.
    virtual bool Harvest_Apart() { return false; }
    // Asked once as a crawl starts.
    virtual HostPolicy Host_Policy() { return {}; }
};

}  // namespace crawl

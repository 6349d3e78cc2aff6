// A crawl owner for tests: records every hook call and answers as told.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/exc.h"
#include "crawl/crawl_owner.h"

namespace crawl_test {

// Snapshot of one page as a hook saw it. The flat fields make comparisons easy, and `page` keeps
// its own CrawlPage member for any detail the flat fields leave out.
struct Seen {
    std::string name;
    std::string url;
    std::string source;
    int32_t depth = 0;
    int32_t tag = 0;
    uint32_t flags = 0;
    int32_t redirects = 0;
    crawl::CrawlPage page;
};

// Flattens a page into a Seen: `url` is the page's address text and `source` is the raw text of
// its source field. Every recording hook below goes through this.
inline Seen seen(const crawl::CrawlPage& p) {
    return {std::string(p.name.View()),
            p.Address_Text(),
            std::string(p.source.raw_text(true).View()),
            p.depth,
            p.tag,
            p.link_flags,
            p.redirects,
            p};
}

class RecordingOwner : public crawl::CrawlOwner {
  public:
    // The page is recorded before the throw, so a failing arrival still appears in `arrived`.
    // `on_arrival` runs only when no exception was thrown, and the call always returns `bits`
    // unchanged.
    uint32_t Page_Arrived(const crawl::CrawlPage& page) override {
        arrived.push_back(seen(page));
        if (fail_on_arrival) throw core::tExc("owner failed", 0);
        if (on_arrival) on_arrival();
        return bits;
    }
    // Besides its own list, each failure adds a line to `events` so tests can check its order
    // against found links.
    void Page_Failed(const crawl::CrawlPage& page) override {
        failed.push_back(seen(page));
        events.push_back("failed " + failed.back().url);
    }
    // Found links also go into `events`, sharing one ordered log with failures.
    void Link_Found(const crawl::CrawlPage& page) override {
        found.push_back(seen(page));
        events.push_back("found " + found.back().url);
    }
    // The links_before argument is ignored; only the page is kept.
    void Link_Skipped(const crawl::CrawlPage& page, int32_t /*links_before*/) override {
        skipped.push_back(seen(page));
    }
    // With no `group` callback set, no group continues.
    bool Group_Continues(const crawl::CrawlPage& page) override {
        return group ? group(page) : false;
    }
    // Every question is logged in `asked`, and all of them get the same answer, `follow`.
    bool Follow_Link(const crawl::CrawlPage& page) override {
        asked.push_back(seen(page));
        return follow;
    }
    // The count lets a test wait for the finish and check that it came exactly once; `on_finish`
    // runs after the count is raised.
    void Crawl_Finished() override {
        ++finished;
        if (on_finish) on_finish();
    }
    int Max_Connections() override { return max_connections; }
    // Refusals are kept as text, the reason's name then the address, not as Seen records.
    void Page_Skipped(const crawl::CrawlPage& page, crawl::SkipReason reason) override {
        refused.push_back(std::string(crawl::skip_reason_name(reason)) + " " + page.Address_Text());
    }
    crawl::HostPolicy Host_Policy() override { return policy; }
    bool Wants_Link_Context() override { return context; }
    bool Harvest_Apart() override { return apart; }

    // Returned unchanged from every Page_Arrived call.
    uint32_t bits = 0xFFFF;
    bool fail_on_arrival = false;
    bool follow = true;
    int max_connections = 20;
    crawl::HostPolicy policy;
    std::function<bool(const crawl::CrawlPage&)> group;
    std::function<void()> on_finish;
    std::function<void()> on_arrival;
    bool context = true;
    bool apart = false;  // with context false: pages go to the harvest worker

    std::vector<Seen> arrived;
    std::vector<Seen> failed;
    std::vector<Seen> found;
    std::vector<Seen> skipped;
    std::vector<Seen> asked;
    std::vector<std::string> refused;  // "reason URL" per skipped page
    std::vector<std::string> events;   // "found URL", "failed URL" in the order heard
    // Number of Crawl_Finished calls heard.
    int finished = 0;
};

// The records of a context as (type, text) rows: texts for types 3 and 4,
// the page's address text for types 1 and 2.
inline std::vector<std::pair<int32_t, std::string>> records_of(const crawl::CrawlPage& p) {
    std::vector<std::pair<int32_t, std::string>> rows;
    crawl::for_each_record(p.link_context, [&rows](const crawl::ContextRecord& r) {
        if (r.type == crawl::kRecordBefore || r.type == crawl::kRecordAfter) {
            rows.emplace_back(r.type, crawl::record_text(r));
        } else if (r.type == crawl::kRecordAnchor || r.type == crawl::kRecordPage) {
            // A fresh page is filled from the record, so its address text stands for the whole
            // anchor or page record.
            crawl::CrawlPage inner;
            crawl::record_page(r, inner);
            rows.emplace_back(r.type, inner.Address_Text());
        } else {
            // Records of any other type still get a row with empty text, so rows match records one
            // for one, in order.
            rows.emplace_back(r.type, "");
        }
        return true;
    });
    return rows;
}

}  // namespace crawl_test

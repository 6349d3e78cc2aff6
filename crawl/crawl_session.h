// CrawlClass: the one crawl session of the process. It keeps every page it
// knows in one of three ordered sets (pending, active, done), starts HTTP
// transfers up to the owner's connection limit, and is driven entirely by
// transfer completions: each completed page is harvested, moved to the done
// set, and one more pending page is started. When no transfer is active and
// no page is with the harvest worker any more the session finishes and
// tells its owner.
//
// The sets are keyed by the page's address text; pending pages are served
// nearest the start first, then in ascending address order, not in
// discovery order, so a crawl of n pages costs O(n log n).
//
// The network client (net::http_init) must be running on the loop before
// a crawl starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "crawl/crawl_owner.h"
#include "crawl/crawl_page.h"
#include "crawl/crawl_scope.h"
#include "crawl/harvest_worker.h"
#include "crawl/host_gate.h"
#include "crawl/page_harvest.h"
#include "crawl/pending_pages.h"

namespace crawl {

inline constexpr const char* kCrawlReportFile = "out/Crawl.xml";
inline constexpr const char* kLastSizeFile = "lastfile.siz";
inline constexpr const char* kLastPageFile = "lastfile.dat";
inline constexpr const char* kSessionModule = "CrawlClass";

inline constexpr int kDispatchPass = 20;
inline constexpr int32_t kPartialFetchBytes = 5000;

// The process-wide stop flag: while raised no pending page is started.
// Set by the user's Cancel (and by closing); cleared when a new crawl is
// started by the user interface.
void set_crawl_stop(bool stop);
bool crawl_stopped();

// Where the per-transfer status texts go ("Waiting for response..",
// "Cancelled.", "Failed."); unset: nowhere.
using ConnectionStatusHook = void (*)(net::HttpConnection* connection, const char* text);
void set_connection_status_hook(ConnectionStatusHook hook);

// "Critical Error [module-step]..." in the log and in a message box.
void report_critical_error(const char* module, int step);

class CrawlClass : public FollowTarget {
  public:
    static CrawlClass& instance();

    CrawlClass(const CrawlClass&) = delete;
    CrawlClass& operator=(const CrawlClass&) = delete;
    ~CrawlClass() override = default;

    bool Start_Crawl(CrawlOwner* owner, const std::string& start_text, int32_t scope_mode,
                     int32_t max_depth);
    bool Add_Link(const CrawlPage& page);
    bool Run_Crawl();
    bool Dispatch_Pending(int n);
    bool Start_Fetch(const CrawlPage& page) override;
    // The completion callback handed to every transfer; 2 asks the client
    // to follow a redirect.
    static int On_Fetch_Complete(net::HttpConnection* connection, void* user_data);
    bool Page_Completed(CrawlPage page, net::HttpConnection* connection);
    void Finish_Crawl();

    // The scope test applied to harvested links (see crawl/crawl_scope.h).
    bool In_Scope(const CrawlPage& link) const override;

    CrawlOwner* Owner() const { return owner_; }
    const std::string& Scope_Key() const { return scope_key_; }
    int32_t Scope_Mode() const { return scope_mode_; }
    int32_t Max_Depth() const { return max_depth_; }

    std::size_t Pending_Count() const { return pending_.size(); }
    std::size_t Active_Count() const { return active_.size(); }
    std::size_t Done_Count() const { return done_.size(); }
    // Done pages fetched again since Start_Crawl, met later closer to the
    // start.
    std::size_t Refetch_Count() const { return refetched_; }
    // Empties the three sets (their pages go back to the pool).
    void Clear_Sets();

  private:
    // Active and done pages are only ever looked up: hashed, since the
    // addresses of one site share long beginnings that an ordered set
    // compares again at every level.
    using PageSet = std::unordered_map<std::string, PoolPage>;

    CrawlClass();
    int fetch_complete(net::HttpConnection* connection);
    bool start_fetch(const CrawlPage& page, int& step);
    // Inserts the page under its address text; false (and the page gone)
    // when an equal page is there already. Pages without an address are
    // never equal to any: they get a key of their own.
    bool insert(PageSet& set, PoolPage page);
    bool insert(PendingPages& set, PoolPage page);
    // Whether a page found at depth may start now rather than wait: no
    // waiting page is nearer the start.
    bool may_start_before_pending(int32_t depth) const;
    // For a page about to be fetched at depth: false when it is active or
    // done and need not be fetched again (an active page takes the smaller
    // depth).
    bool settle_known_depth(const std::string& key, int32_t depth);
    void finish();
    // A transfer that ends failed reaches the owner's Page_Failed; while a
    // page is harvested, only after its harvest (see harvest_page).
    void report_failure(const CrawlPage& page);
    void harvest_page(const CrawlPage& page, std::string_view body, uint32_t bits,
                      int64_t whole_length);
    // Whether the owner lets its pages be harvested apart (see
    // CrawlOwner::Harvest_Apart).
    bool harvests_apart() const;
    // Hands the page of such an owner to the harvest worker when the worker
    // keeps up; false: harvest it here and now.
    bool hand_over(const CrawlPage& page, std::string_view body, uint32_t bits,
                   int64_t whole_length);
    // A page back from the worker: its links are dispatched as a page
    // harvested here would have them.
    void harvested(HarvestJob& job);
    void release_failures();
    // The crawl is over: nothing runs, and no page waits for its host.
    bool may_finish() const;
    // A page the gate turned away: done, and reported as skipped.
    void refuse(PoolPage page);
    void gate_opened();

    CrawlOwner* owner_ = nullptr;
    std::string start_text_;
    int32_t scope_mode_ = kScopeNone;
    std::string scope_key_;
    int32_t max_depth_ = 0;
    PendingPages pending_;
    PageSet active_;
    PageSet done_;
    uint64_t unnamed_ = 0;  // keys for pages without an address
    std::size_t refetched_ = 0;
    int harvesting_ = 0;
    bool serving_ = false;  // the pending walk is starting the page it took
    std::vector<CrawlPage> held_failures_;
    HostGate gate_;
    uint64_t crawl_serial_ = 0;     // pages back from an earlier crawl are dropped
    std::size_t harvests_out_ = 0;  // this crawl's pages with the worker
    std::unique_ptr<HarvestWorker> worker_;
    // The links of pages harvested here rather than by the worker, for an
    // owner that allows leaving out links met again.
    SeenLinks seen_here_;
    std::recursive_mutex lock_;
};

}  // namespace crawl

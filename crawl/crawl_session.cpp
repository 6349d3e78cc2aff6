#include "crawl/crawl_session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/crash_handler.h"
#include "core/exc.h"
#include "core/log.h"
#include "crawl/ignore_store.h"
#include "crawl/page_harvest.h"
#include "crawl/page_limit.h"
#include "net/http_client.h"
#include "net/http_response.h"
#include "platform/notifier.h"

namespace crawl {

namespace {

std::atomic<bool> stop_flag{false};
ConnectionStatusHook status_hook = nullptr;

// Counts a harvest in progress for as long as it runs (see report_failure).
struct Harvesting {
    explicit Harvesting(int& n) : count(n) { ++count; }
    Harvesting(const Harvesting&) = delete;
    Harvesting& operator=(const Harvesting&) = delete;
    ~Harvesting() { --count; }
    int& count;
};

// Step numbers of the critical error message for the operations that are
// not numbered by their steps.
constexpr int kStepStartCrawl = 10;
constexpr int kStepAddLink = 11;
constexpr int kStepRunCrawl = 12;
constexpr int kStepDispatch = 13;
constexpr int kStepPageCompleted = 14;
constexpr int kStepFinish = 15;
constexpr int kStepHarvested = 16;

constexpr int kMaxRedirects = 3;

void connection_status(net::HttpConnection* c, const char* text) {
    if (status_hook != nullptr && net::http_is_live(c) != nullptr) status_hook(c, text);
}

// Nothing reads the trace files; they are a developer's aid, written only
// while logging is on.
void write_trace_file(const char* name, const void* bytes, std::size_t n) {
    if (core::logging_off()) return;
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) return;
    if (n > 0) std::fwrite(bytes, 1, n, f);
    std::fclose(f);
}

// A key of its own for a page without an address: a leading zero byte
// sorts before every address text and meets none of them.
std::string unnamed_key(uint64_t n) {
    std::string key(1, '\0');
    key += std::to_string(n);
    return key;
}

// Just past the run of pending keys that share this key's scheme and host:
// the set is ordered by address text, so a host's pages sit together.
std::string past_host(const std::string& key) {
    const std::size_t scheme_end = key.find("://");
    const std::size_t slash =
        scheme_end == std::string::npos ? std::string::npos : key.find('/', scheme_end + 3);
    if (slash == std::string::npos) return key + '\0';
    std::string bound = key.substr(0, slash + 1);
    bound.back() = '/' + 1;
    return bound;
}

// The ignore store keeps out only the pages whose body would be read whole
// for their links. A HEAD probe or a partial fetch reads no such body, and
// the pages an owner starts its crawl with (a profile's request, the
// spider's start, a link to verify) are what the user asked for: one large
// answer must not refuse them for good (a query that never runs again, a
// link left "being checked").
bool store_may_refuse(const CrawlPage& page) {
    if ((page.link_flags & (kLinkProbeHead | kLinkFetchStart)) != 0) return false;
    return page.depth != 0 || (page.link_flags & kLinkAddedByOwner) == 0;
}

}  // namespace

void set_crawl_stop(bool stop) {
    stop_flag.store(stop);
}

bool crawl_stopped() {
    return stop_flag.load();
}

void set_connection_status_hook(ConnectionStatusHook hook) {
    status_hook = hook;
}

void report_critical_error(const char* module, int step) {
    char text[160];
    std::snprintf(text, sizeof text, "Critical Error [%s-%d]\nReport back to the developers.",
                  module, step);
    core::log_message("%s", text);
    platform::show_message("Critical Error", text);
}

CrawlClass& CrawlClass::instance() {
    static CrawlClass session;
    return session;
}

CrawlClass::CrawlClass() {
    // The page pool must outlive the session's sets.
    (void)pool_pages_in_use();
}

void CrawlClass::Clear_Sets() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    pending_.clear();
    active_.clear();
    done_.clear();
}

bool CrawlClass::insert(PageSet& set, PoolPage page) {
    std::string key = page->Address_Text();
    if (key.empty()) key = unnamed_key(++unnamed_);
    page->in_set = 1;
    return set.try_emplace(std::move(key), std::move(page)).second;
}

bool CrawlClass::insert(PendingPages& set, PoolPage page) {
    std::string key = page->Address_Text();
    if (key.empty()) key = unnamed_key(++unnamed_);
    page->in_set = 1;
    return set.add(std::move(key), std::move(page));
}

bool CrawlClass::may_start_before_pending(int32_t depth) const {
    return pending_.empty() || pending_.begin()->first >= depth;
}

// Pages are met first along whatever path the transfers happen to finish
// in, not along the shortest one. A page met again closer to the start
// takes the smaller depth: while its transfer runs its links are harvested
// at that depth; once done, it is fetched again when its links can now
// reach pages the maximum depth had cut off. Depths only shrink, so a page
// is fetched at most once per depth.
bool CrawlClass::settle_known_depth(const std::string& key, int32_t depth) {
    if (key.empty()) return true;
    // Most links of a crawl name pages already done: asked first. A page is
    // in one set at a time.
    if (auto done = done_.find(key); done != done_.end()) {
        if (depth >= done->second->depth || depth >= max_depth_) return false;
        done_.erase(done);
        ++refetched_;
        return true;
    }
    if (auto running = active_.find(key); running != active_.end()) {
        running->second->depth = std::min(running->second->depth, depth);
        return false;
    }
    return true;
}

bool CrawlClass::Start_Crawl(CrawlOwner* owner, const std::string& start_text, int32_t scope_mode,
                             int32_t max_depth) {
    try {
        core::FaultGuard guard;
        std::lock_guard<std::recursive_mutex> hold(lock_);
        read_page_clock();
        open_ignore_store();
        if (!pending_.empty() || !active_.empty() || !done_.empty()) Clear_Sets();
        owner_ = owner;
        start_text_ = start_text;
        scope_mode_ = scope_mode;
        scope_key_ = scope_key(scope_mode, start_text);
        held_failures_.clear();
        ++crawl_serial_;
        harvests_out_ = 0;
        seen_here_ = SeenLinks{};
        max_depth_ = max_depth;
        refetched_ = 0;
        gate_.begin(owner != nullptr ? owner->Host_Policy() : HostPolicy{},
                    owner != nullptr ? owner->Max_Connections() : 1, [this] { gate_opened(); });
        return true;
    } catch (...) {
        report_critical_error(kSessionModule, kStepStartCrawl);
        return false;
    }
}

bool CrawlClass::Add_Link(const CrawlPage& page) {
    try {
        core::FaultGuard guard;
        PoolPage copy = make_pool_page(page);
        copy->link_flags |= kLinkAddedByOwner;
        copy->connection = nullptr;
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return insert(pending_, std::move(copy));
    } catch (...) {
        report_critical_error(kSessionModule, kStepAddLink);
        return false;
    }
}

bool CrawlClass::Run_Crawl() {
    try {
        core::FaultGuard guard;
        std::size_t counter = 0;
        while (Dispatch_Pending(kDispatchPass) && counter <= pending_.size()) ++counter;
        if (may_finish()) Finish_Crawl();
        return counter > 0;
    } catch (...) {
        report_critical_error(kSessionModule, kStepRunCrawl);
        return false;
    }
}

bool CrawlClass::Dispatch_Pending(int n) {
    try {
        core::FaultGuard guard;
        if (crawl_stopped() || owner_ == nullptr) return false;
        std::lock_guard<std::recursive_mutex> hold(lock_);
        int starts = 0;
        auto it = pending_.begin();
        while (it != pending_.end() && starts < n) {
            // At the connection limit every page would only go back to the
            // pending set: stop the walk instead of churning the whole set.
            if (active_.size() >= static_cast<std::size_t>(owner_->Max_Connections())) break;
            const int32_t depth = it->first;
            std::string key(it->second);
            if (gate_.enabled()) {
                const Admission admission = gate_.admit(key);
                if (admission == Admission::kWait) {
                    // The host's other pages at this depth wait too; other
                    // hosts go on.
                    it = pending_.from(depth, past_host(key));
                    continue;
                }
                if (admission == Admission::kRefused) {
                    PoolPage refused = pending_.take(it);
                    refused->in_set = 0;
                    refuse(std::move(refused));
                    if (owner_ == nullptr) break;
                    it = pending_.after(depth, key);
                    continue;
                }
            }
            PoolPage taken = pending_.take(it);
            taken->in_set = 0;
            CrawlPage copy(*taken);
            taken.reset();
            serving_ = true;
            if (Start_Fetch(copy)) ++starts;
            serving_ = false;
            // A transfer may complete inside its own start and change the
            // sets, so the walk goes on from the place, not from an iterator.
            if (owner_ == nullptr) break;
            it = pending_.after(depth, key);
        }
        return starts > 0;
    } catch (...) {
        report_critical_error(kSessionModule, kStepDispatch);
        return false;
    }
}

bool CrawlClass::Start_Fetch(const CrawlPage& page) {
    int step = 0;
    try {
        core::FaultGuard guard;
        return start_fetch(page, step);
    } catch (...) {
        report_critical_error(kSessionModule, step);
        return false;
    }
}

bool CrawlClass::start_fetch(const CrawlPage& page, int& step) {
    // Only the page the pending walk chose is served; links harvested
    // meanwhile wait their turn.
    const bool served = std::exchange(serving_, false);
    step = 1;
    if (page.depth > max_depth_) {
        // Only a page the crawl does not hold at a lower depth is cut off.
        std::lock_guard<std::recursive_mutex> hold(lock_);
        const std::string key = page.Address_Text();
        if (owner_ != nullptr && !key.empty() && !active_.contains(key) && !done_.contains(key) &&
            !pending_.contains(key)) {
            owner_->Page_Skipped(page, SkipReason::kDepth);
        }
        return false;
    }
    step = 2;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Most links of a page name pages the crawl knows already: the page is
    // copied only once it is known to be new.
    const std::string key = page.Address_Text();
    bool duplicate = !settle_known_depth(key, page.depth);
    step = 3;
    if (!duplicate && store_may_refuse(page)) {
        if (const std::optional<int32_t> size = ignored_size(key)) {
            core::log_message("Ignored File because of size restrictions\nUrl<%s>\nSize<%d>\n",
                              key.c_str(), *size);
            if (owner_ != nullptr) owner_->Page_Skipped(page, SkipReason::kTooLarge);
            duplicate = true;
        }
    }
    step = 4;
    if (duplicate) return false;
    PoolPage copy = make_pool_page(page);
    step = 5;
    const Admission admission = gate_.enabled() ? gate_.admit(key) : Admission::kGo;
    if (admission == Admission::kRefused) {
        refuse(std::move(copy));
        return false;
    }
    if (admission == Admission::kGo && owner_ != nullptr &&
        active_.size() < static_cast<std::size_t>(owner_->Max_Connections()) &&
        (served || may_start_before_pending(copy->depth))) {
        const std::string text = copy->Request_Text();
        const std::string label(copy->name.View());
        const uint32_t flags = copy->link_flags;
        copy->connection = nullptr;
        std::string set_key = key.empty() ? unnamed_key(++unnamed_) : key;
        copy->in_set = 1;
        active_.try_emplace(set_key, std::move(copy));
        net::http_set_agent("Netscape");
        // Counted before the start: the transfer may end inside it.
        gate_.started(set_key);
        net::HttpConnection* c = nullptr;
        if ((flags & kLinkFetchStart) != 0) {
            c = net::http_fetch(text.c_str(), label.c_str(), kPartialFetchBytes, nullptr,
                                &CrawlClass::On_Fetch_Complete);
        } else if ((flags & kLinkProbeHead) != 0) {
            c = net::http_head(text.c_str(), label.c_str(), 0, nullptr,
                               &CrawlClass::On_Fetch_Complete);
        } else {
            c = net::http_fetch(text.c_str(), label.c_str(), 0, nullptr,
                                &CrawlClass::On_Fetch_Complete);
            // A page larger than the limit is judged from its start: each
            // connection holds at most one page's worth.
            if (c != nullptr) c->body_limit = page_limit();
        }
        // The transfer may have completed inside its start: the page is then
        // no longer active.
        auto it = active_.find(set_key);
        if (c == nullptr) {
            // No transfer could be started (no socket, an address the client
            // does not serve): the page is done as a failure, or it would stay
            // active and the session would never finish.
            if (it != active_.end()) {
                gate_.ended(set_key);
                PoolPage failed = std::move(it->second);
                active_.erase(it);
                CrawlPage report(*failed);
                insert(done_, std::move(failed));
                report_failure(report);
            }
            return false;
        }
        if (it != active_.end() && it->second->connection == nullptr) {
            it->second->connection = c;
            connection_status(c, "Waiting for response..");
        }
        return true;
    }
    step = 6;
    if (!key.empty() && pending_.lower_depth(key, copy->depth)) return false;
    insert(pending_, std::move(copy));
    return false;
}

int CrawlClass::On_Fetch_Complete(net::HttpConnection* connection, void* /*user_data*/) {
    try {
        core::FaultGuard guard;
        return instance().fetch_complete(connection);
    } catch (...) {
        platform::show_message("Callback", "Que mal!");
        return 0;
    }
}

int CrawlClass::fetch_complete(net::HttpConnection* c) {
    if (c != nullptr) {
        const int32_t received = c->received;
        write_trace_file(kLastSizeFile, &received, 4);
    } else {
        write_trace_file(kLastSizeFile, "null", 4);
    }
    if (c == nullptr) return 0;
    read_page_clock();
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto it = active_.find(std::string(net::LinkUrl(c->url).raw_text(true).View()));
    if (it == active_.end() || (it->second->connection != nullptr && it->second->connection != c)) {
        it = active_.begin();
        while (it != active_.end() && it->second->connection != c) ++it;
    }
    const bool found = it != active_.end();
    if ((c->flags & net::HF_MOVED) != 0) {
        if (!found) return 0;
        ++it->second->redirects;
        if (it->second->redirects < kMaxRedirects) {
            // Only an answer that names where to go can be followed; any
            // other would end the transfer with the page still active.
            const bool followable =
                !c->response.empty() &&
                net::redirect_target(
                    std::string_view(c->response.data(), static_cast<std::size_t>(c->stored)),
                    c->url)
                    .has_value();
            if (followable) {
                if (it->second->connection == nullptr) it->second->connection = c;
                return 2;
            }
        }
        c->flags |= net::HF_FAILED;
    }
    if (!found) return 0;
    if (it->second->connection == nullptr) it->second->connection = c;
    const std::string key = it->first;
    const bool processed = Page_Completed(CrawlPage(*it->second), c);
    release_failures();  // also those a failed harvest left
    it = active_.find(key);
    if (it != active_.end()) {
        PoolPage page = std::move(it->second);
        active_.erase(it);
        page->connection = nullptr;
        page->in_set = 0;
        insert(done_, std::move(page));
        gate_.ended(key);
    }
    Dispatch_Pending(1);
    if (may_finish()) Finish_Crawl();
    return processed ? 1 : 0;
}

bool CrawlClass::Page_Completed(CrawlPage page, net::HttpConnection* c) {
    try {
        core::FaultGuard guard;
        if (owner_ == nullptr || c == nullptr) return false;
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if ((c->flags & net::HF_CANCELLED) != 0) {
            report_failure(page);
            connection_status(c, "Cancelled.");
            return true;
        }
        if ((c->flags & net::HF_FAILED) != 0) {
            report_failure(page);
            connection_status(c, "Failed.");
            return false;
        }
        page.url.set(c->url);
        const uint32_t bits = owner_->Page_Arrived(page);
        if (owner_ == nullptr) return false;
        const std::string_view body = c->body();
        if (page.url.classify() == net::kLinkPage && c->headers_complete) {
            write_trace_file(kLastPageFile, body.data(), body.size());
            harvest_page(page, body, bits, c->declared_length);
            return true;
        }
        return false;
    } catch (...) {
        report_critical_error(kSessionModule, kStepPageCompleted);
        return false;
    }
}

void CrawlClass::Finish_Crawl() {
    try {
        core::FaultGuard guard;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            close_ignore_store();
            gate_.end();
            if (worker_) worker_->forget_links();
            seen_here_ = SeenLinks{};
        }
        if (!core::logging_off()) {
            ::mkdir("out", 0755);  // an existing directory or a failure is ignored
            core::log_empty_file(kCrawlReportFile);
        }
        CrawlOwner* owner = owner_;
        owner_ = nullptr;
        if (owner != nullptr) owner->Crawl_Finished();
    } catch (...) {
        report_critical_error(kSessionModule, kStepFinish);
    }
}

// Links found on a page may fail to start in the middle of its harvest (an
// address the client does not serve ends at once). Reported then, the
// failure would reach the owner while the page is still being read: a
// search forgets the page's gate when a link found on it fails, and every
// later result of the page would be lost. Such failures wait for the end of
// the harvest.
void CrawlClass::report_failure(const CrawlPage& page) {
    if (harvesting_ > 0) {
        held_failures_.push_back(page);
    } else if (owner_ != nullptr) {
        owner_->Page_Failed(page);
    }
}

void CrawlClass::harvest_page(const CrawlPage& page, std::string_view body, uint32_t bits,
                              int64_t whole_length) {
    const bool apart = harvests_apart();
    if (apart && hand_over(page, body, bits, whole_length)) return;
    Harvesting mark(harvesting_);
    harvest_body(page, body, owner_, bits, this, whole_length, apart ? &seen_here_ : nullptr);
}

bool CrawlClass::harvests_apart() const {
    return owner_ != nullptr && owner_->Harvest_Apart() && !owner_->Wants_Link_Context();
}

bool CrawlClass::hand_over(const CrawlPage& page, std::string_view body, uint32_t bits,
                           int64_t whole_length) {
    // A page too large to harvest is turned away here, where it is reported.
    if (std::max(static_cast<int64_t>(body.size()), whole_length) > page_limit()) return false;
    if (harvests_out_ >= kMaxHarvestsInFlight) return false;
    platform::MessageLoop* loop = net::http_loop();
    if (loop == nullptr) return false;
    if (!worker_)
        worker_ = std::make_unique<HarvestWorker>([this](HarvestJob& job) { harvested(job); });
    if (harvests_out_ == 0 && !worker_->watch(*loop)) return false;
    auto job = std::make_unique<HarvestJob>();
    job->crawl = crawl_serial_;
    job->page = page;
    // The worker has no business with the transfer, which ends meanwhile.
    job->page.connection = nullptr;
    job->body.assign(body);
    job->bits = bits;
    worker_->submit(std::move(job));
    ++harvests_out_;
    return true;
}

void CrawlClass::harvested(HarvestJob& job) {
    try {
        core::FaultGuard guard;
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (job.crawl != crawl_serial_) return;
        --harvests_out_;
        if (owner_ == nullptr) return;
        if (job.harvested) {
            Harvesting mark(harvesting_);
            Dispatch_Links(owner_, job.stream, job.bits, this);
        }
        release_failures();
        Dispatch_Pending(kDispatchPass);
        if (owner_ != nullptr && may_finish()) Finish_Crawl();
    } catch (...) {
        report_critical_error(kSessionModule, kStepHarvested);
    }
}

void CrawlClass::release_failures() {
    if (harvesting_ > 0) return;
    std::vector<CrawlPage> held;
    held.swap(held_failures_);
    for (const CrawlPage& page : held) {
        if (owner_ != nullptr) owner_->Page_Failed(page);
    }
}

bool CrawlClass::may_finish() const {
    return active_.empty() && (crawl_stopped() || (!gate_.busy() && harvests_out_ == 0));
}

void CrawlClass::refuse(PoolPage page) {
    const std::string key = page->Address_Text();
    core::log_message("Skipped, robots.txt disallows it\nUrl<%s>\n", key.c_str());
    const CrawlPage report(*page);
    insert(done_, std::move(page));
    if (owner_ != nullptr) owner_->Page_Skipped(report, SkipReason::kRobots);
}

void CrawlClass::gate_opened() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (owner_ == nullptr) return;
    Dispatch_Pending(kDispatchPass);
    if (owner_ != nullptr && may_finish()) Finish_Crawl();
}

bool CrawlClass::In_Scope(const CrawlPage& link) const {
    return link_in_scope(scope_mode_, scope_key_, link.url);
}

}  // namespace crawl

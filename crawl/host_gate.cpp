/*
 * Decides per host whether a page may start, grouping addresses by host_key into Host records that
 * hold the robots state, active transfers and last request time. Robots files are fetched through
 * net::http_fetch with a rising fetch number as user data; the static callback routes each answer
 * through live_gate to robots_answer, which fills the rules and posts a wake. Pauses arm one timer
 * for the earliest due time. begin must precede admit, and each started should be matched by one
 * ended.
 */
#include "crawl/host_gate.h"

#include <algorithm>

#include "core/log.h"
#include "core/text.h"
#include "net/client_codes.h"
#include "net/completion_policy.h"
#include "net/http_client.h"
#include "net/http_response.h"

namespace crawl {

namespace {

constexpr uintptr_t kPauseTimer = 1;
constexpr uint32_t kWakeMessage = 0x0401;

// Room for the header block beside the body's limit.
constexpr int32_t kRobotsHeaderRoom = 16 * 1024;

// The gate of the crawl under way: robots answers carry only their fetch's
// number, so an answer from an ended crawl finds nothing.
HostGate* live_gate = nullptr;

platform::MessageLoop& loop() {
    platform::MessageLoop* running = net::http_loop();
    return running != nullptr ? *running : platform::MessageLoop::instance();
}

// Index of the first '/', '?' or '#' at or after from, or the text's length when there is none.
std::size_t authority_end(std::string_view address, std::size_t from) {
    const std::size_t end = core::find_any(address, "/?#", from);
    return end == std::string_view::npos ? address.size() : end;
}

}  // namespace

std::string host_key(std::string_view address) {
    const std::size_t scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
    const std::size_t from = scheme_end + 3;
    std::string key(address.substr(0, authority_end(address, from)));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Only the scheme and "://" remain: the address names no host.
    if (key.size() == from) return {};
    // A port that is the scheme's own names the same host.
    const std::string_view scheme(key.data(), scheme_end);
    const std::string_view tail = scheme == "https" ? ":443" : ":80";
    if (key.size() > tail.size() && key.ends_with(tail)) key.resize(key.size() - tail.size());
    return key;
}

std::string_view address_path(std::string_view address) {
    const std::size_t scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos) return "/";
    std::string_view path = address.substr(authority_end(address, scheme_end + 3));
    path = path.substr(0, path.find('#'));
    return path.empty() ? std::string_view("/") : path;
}

RobotsRules robots_from_answer(int status, bool timed_out, std::string_view body,
                               std::string_view agent_token) {
    RobotsRules rules;
    // A 429 is a server too busy to answer, not a file that is missing.
    if (timed_out || status < 200 || status >= 500 || status == 429) {
        rules.verdict = RobotsVerdict::kDisallowAll;
    } else if (status < 300) {
        // What passes the limit is not read, nor the line it cuts in two.
        if (body.size() > static_cast<std::size_t>(kRobotsReadLimit)) {
            body = body.substr(0, static_cast<std::size_t>(kRobotsReadLimit));
            const std::size_t last_end = body.find_last_of("\r\n");
            // With no CR or LF inside the limit, the body is read as empty.
            body = body.substr(0, last_end == std::string_view::npos ? 0 : last_end);
        }
        rules = parse_robots(body, agent_token);
    } else {
        // 4xx, and redirects past the last one followed: no file to obey.
        rules.verdict = RobotsVerdict::kAllowAll;
    }
    return rules;
}

void HostGate::begin(const HostPolicy& policy, int fetch_limit, std::function<void()> wake) {
    // Clears the previous crawl's hosts, fetches and timer first.
    end();
    policy_ = policy;
    // With no rule to apply, admit answers kGo at once, and started and ended record nothing.
    enabled_ = policy.robots || policy.delay_ms > 0 || policy.per_host > 0;
    // At least 1, since with 0 the fetch-limit test would hold for every unknown host and keep it
    // waiting forever.
    fetch_limit_ = std::max(fetch_limit, 1);
    wake_ = std::move(wake);
    live_gate = this;
}

void HostGate::end() {
    // The timer is killed on the loop it was set on, which need not be the loop running now.
    if (timer_armed_ && timer_loop_ != nullptr) timer_loop_->kill_timer(this, kPauseTimer);
    timer_armed_ = false;
    enabled_ = false;
    hosts_.clear();
    fetches_.clear();
    wake_ = nullptr;
    if (live_gate == this) live_gate = nullptr;
}

int HostGate::delay_of(const Host& host) const {
    // The policy's pause overrides the host's own delay; a host whose robots file is not known yet
    // has none.
    if (policy_.delay_ms > 0) return policy_.delay_ms;
    if (host.robots == Host::Robots::kKnown) return std::max(host.rules.crawl_delay_ms, 0);
    return 0;
}

Admission HostGate::admit(std::string_view address) {
    if (!enabled_) return Admission::kGo;
    const std::string key = host_key(address);
    if (key.empty()) return Admission::kGo;
    Host& host = hosts_[key];
    if (policy_.robots) {
        if (host.robots == Host::Robots::kUnknown) {
            // At the limit no fetch starts and no timer is armed; the wake posted when a running
            // fetch is answered lets the page try again.
            if (fetches_.size() >= static_cast<std::size_t>(fetch_limit_)) return Admission::kWait;
            fetch_robots(key, host);
        }
        // fetch_robots can leave the rules already known (no connection, or an answer inside the
        // start), so the state is tested again.
        if (host.robots == Host::Robots::kFetching) return Admission::kWait;
        if (!robots_allows(host.rules, address_path(address))) return Admission::kRefused;
    }
    if (policy_.per_host > 0 && host.active >= policy_.per_host) return Admission::kWait;
    const int delay = delay_of(host);
    // A host never started needs no pause; a robots fetch counts as a start.
    if (delay > 0 && host.started_once) {
        const Clock::time_point due = host.last_start + std::chrono::milliseconds(delay);
        if (Clock::now() < due) {
            arm(due);
            return Admission::kWait;
        }
    }
    return Admission::kGo;
}

void HostGate::started(std::string_view address) {
    if (!enabled_) return;
    const std::string key = host_key(address);
    if (key.empty()) return;
    Host& host = hosts_[key];
    ++host.active;
    host.started_once = true;
    host.last_start = Clock::now();
}

void HostGate::ended(std::string_view address) {
    if (!enabled_) return;
    auto it = hosts_.find(host_key(address));
    // Unknown hosts and hosts with no active transfer are left alone, so an unmatched ended cannot
    // drive the count negative.
    if (it == hosts_.end() || it->second.active == 0) return;
    --it->second.active;
}

void HostGate::fetch_robots(const std::string& key, Host& host) {
    host.robots = Host::Robots::kFetching;
    // The robots request is a request to the host: the pause counts from it.
    host.started_once = true;
    host.last_start = Clock::now();
    // end does not reset next_fetch_, so numbers keep rising across crawls and an answer to an
    // ended crawl's fetch finds no entry.
    const uint64_t number = ++next_fetch_;
    fetches_.emplace(number, key);
    const std::string url = key + "/robots.txt";
    net::http_set_agent("Netscape");
    // The answer may come inside the start; the number finds its host then.
    net::HttpConnection* c =
        net::http_fetch(url.c_str(), "robots.txt", kRobotsReadLimit + kRobotsHeaderRoom,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(number)),  // NOLINT
                        &HostGate::on_robots_answer);
    // erase returns 0 when the answer already came inside http_fetch and robots_answer set the
    // rules; only an unanswered failed start takes the status-0 verdict, which forbids the host.
    if (c == nullptr && fetches_.erase(number) > 0) {
        // Not even a socket: the host is unreachable for this crawl.
        host.rules = robots_from_answer(0, false, {}, policy_.agent_token);
        host.robots = Host::Robots::kKnown;
    }
}

int HostGate::on_robots_answer(net::HttpConnection* connection, void* user_data) {
    if (live_gate == nullptr) return 0;
    return live_gate->robots_answer(
        connection, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(user_data)));  // NOLINT
}

int HostGate::robots_answer(net::HttpConnection* c, uint64_t fetch) {
    auto found = fetches_.find(fetch);
    if (c == nullptr || found == fetches_.end()) return 0;
    const bool cancelled = (c->flags & net::HF_CANCELLED) != 0;
    // A redirect is followed only while restarts remain and the stored response yields a target;
    // the fetch entry is kept so the next answer finds it.
    if (!cancelled && (c->flags & net::HF_MOVED) != 0 && c->redirect_count < net::kMaxRestarts &&
        !c->response.empty() &&
        net::redirect_target(
            std::string_view(c->response.data(), static_cast<std::size_t>(c->stored)), c->url)
            .has_value()) {
        return net::kFollowRedirect;
    }
    // Copied before the erase, which would leave found->second dangling.
    const std::string key = found->second;
    fetches_.erase(found);
    Host& host = hosts_[key];
    // A cancelled fetch, or one whose headers never completed, counts as no answer.
    const int status = cancelled || !c->headers_complete ? 0 : c->status;
    host.rules = robots_from_answer(status, (c->flags & net::HF_TIMEOUT) != 0, c->body(),
                                    policy_.agent_token);
    host.robots = Host::Robots::kKnown;
    core::log_message("robots.txt of %s: status %d, %zu rules\n", key.c_str(), status,
                      host.rules.rules.size());
    // Posted rather than calling wake_ here, so the crawl resumes from a message and not inside
    // the client's callback.
    post_wake();
    return 0;
}

void HostGate::arm(Clock::time_point due) {
    // One timer serves every host and stays set for the earliest due time; later due times are
    // armed again when the wake makes admit retry.
    if (timer_armed_ && timer_due_ <= due) return;
    // Rounded up and at least 1 ms, so the timer never fires early: a due time 2.3 ms ahead gives
    // 3.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    timer_armed_ = true;
    timer_due_ = due;
    timer_loop_ = &loop();
    timer_loop_->set_timer(this, kPauseTimer, static_cast<int>(std::max<int64_t>(wait, 1)));
}

void HostGate::post_wake() {
    loop().post(this, kWakeMessage);
}

void HostGate::on_message(uint32_t id, uintptr_t wparam, intptr_t /*lparam*/) {
    if (id == platform::kTimerMessage && wparam == kPauseTimer) {
        if (timer_loop_ != nullptr) timer_loop_->kill_timer(this, kPauseTimer);
        timer_armed_ = false;
    } else if (id != kWakeMessage) {
        return;
    }
    // Both the end of a pause and a robots answer wake the crawl.
    if (wake_) wake_();
}

}  // namespace crawl

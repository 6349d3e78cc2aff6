// The per-host gate of a crawl: whether a page of a host may start now,
// must wait (the host's robots.txt is still on its way, its transfers are
// at the limit, or the pause since its last request is not over), or is
// refused by the host's robots.txt. Each host's robots.txt is fetched once
// per crawl, through the same client and proxy as pages. Waiting never
// blocks: the gate wakes its crawl by a message when an answer arrives or a
// pause ends, and hosts that need not wait keep going.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "crawl/crawl_owner.h"
#include "crawl/robots_rules.h"
#include "platform/message_loop.h"

namespace net {
struct HttpConnection;
}

namespace crawl {

// The most of a robots.txt that is read (the least a reader must take).
inline constexpr int64_t kRobotsReadLimit = int64_t{500} * 1024;

enum class Admission : uint8_t { kGo, kWait, kRefused };

// Scheme, host and port of an address text in lower case ("http://h:81"),
// the default port left out; empty when it names no host.
std::string host_key(std::string_view address);
// The path and query of an address text ("/" when it has none).
std::string_view address_path(std::string_view address);

// What a robots.txt answer tells about its host: the status decides, the
// body (cut to kRobotsReadLimit at its last whole line) is read only for
// 2xx. No answer at all (status 0), a time-out, a 429 or a 5xx forbids the
// host; any other 4xx, or a redirect past the last one followed, allows it
// all.
RobotsRules robots_from_answer(int status, bool timed_out, std::string_view body,
                               std::string_view agent_token);

class HostGate : public platform::MessageHandler {
  public:
    using Clock = std::chrono::steady_clock;

    // A new crawl under the policy: every host is unknown again. Wake is
    // called (from a message, never inside another call) whenever a page
    // that had to wait may be admitted. Robots fetches at once are held
    // to fetch_limit.
    void begin(const HostPolicy& policy, int fetch_limit, std::function<void()> wake);
    // Forgets every host; answers still on their way are ignored.
    void end();
    bool enabled() const { return enabled_; }

    Admission admit(std::string_view address);
    // A transfer to the address's host started, or ended.
    void started(std::string_view address);
    void ended(std::string_view address);
    // A robots answer or the end of a pause is awaited.
    bool busy() const { return !fetches_.empty() || timer_armed_; }

    void on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) override;

  private:
    struct Host {
        enum class Robots : uint8_t { kUnknown, kFetching, kKnown } robots = Robots::kUnknown;
        RobotsRules rules;
        int active = 0;
        bool started_once = false;
        Clock::time_point last_start{};
    };

    static int on_robots_answer(net::HttpConnection* connection, void* user_data);
    int robots_answer(net::HttpConnection* connection, uint64_t fetch);
    void fetch_robots(const std::string& key, Host& host);
    int delay_of(const Host& host) const;
    void arm(Clock::time_point due);
    void post_wake();

    bool enabled_ = false;
    HostPolicy policy_;
    int fetch_limit_ = 1;
    std::function<void()> wake_;
    std::unordered_map<std::string, Host> hosts_;
    std::map<uint64_t, std::string> fetches_;  // robots fetches under way, by number
    uint64_t next_fetch_ = 0;
    bool timer_armed_ = false;
    Clock::time_point timer_due_{};
    platform::MessageLoop* timer_loop_ = nullptr;
};

}  // namespace crawl

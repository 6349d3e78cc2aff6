/*
 * Turns the stored preferences into the values the jobs use, each accessor reading the preference
 * at call time and clamping it. Two overrides, held in function-local statics, take precedence
 * over the preferences. The connection count wins when positive; the host pace fields win when not
 * negative (robots, delay) or positive (per host).
 */
#include "app/preference_values.h"

#include <algorithm>

#include "project/settings_tables.h"

namespace app {

namespace {

constexpr int32_t kMaxPageLimitKb = 16384;
constexpr int32_t kDefaultDeadlineSeconds = 120;
constexpr int32_t kMaxDeadlineSeconds = 3600;

constexpr int32_t kLongestHostDelayMs = 600000;

int& connection_override() {
    static int connections = 0;
    return connections;
}

HostPace& host_pace_override() {
    static HostPace pace;
    return pace;
}

}  // namespace

int connection_limit() {
    const int entered =
        connection_override() > 0 ? connection_override() : project::preferences().connections;
    return project::clamp_connections(entered);
}

int link_list_limit() {
    return std::max(1, project::preferences().link_list_limit);
}

int watchdog_period() {
    return project::clamp_timeout(project::preferences().timeout_ms);
}

int64_t download_cap() {
    const int32_t megabytes = std::max<int32_t>(project::preferences().download_limit_mb, 1);
    // Shifting by 20 multiplies by 1,048,576 in 64 bits, so even the largest int32 megabyte count
    // cannot overflow; zero or negative entries become 1 MB.
    return int64_t{megabytes} << 20;
}

int64_t page_limit() {
    const int32_t kilobytes =
        std::clamp<int32_t>(project::preferences().page_limit_kb, 1, kMaxPageLimitKb);
    // Kilobytes shifted by 10: the largest, 16384, gives 16,777,216 bytes.
    return int64_t{kilobytes} << 10;
}

int fetch_deadline_ms() {
    const int32_t seconds = project::preferences().fetch_deadline_s;
    // Zero or a negative entry gives 120,000 ms; 5000 seconds is cut to 3,600,000 ms.
    if (seconds < 1) return kDefaultDeadlineSeconds * 1000;
    return std::min(seconds, kMaxDeadlineSeconds) * 1000;
}

bool keep_alive() {
    return project::preferences().keepalive != 0;
}

void set_connection_override(int connections) {
    connection_override() = connections;
}

void set_host_pace_override(const HostPace& pace) {
    host_pace_override() = pace;
}

bool robots_obeyed() {
    const int chosen = host_pace_override().robots;
    // An override of 0 turns robots.txt off even when the preference obeys it; only a negative
    // override defers to the preference.
    return chosen >= 0 ? chosen != 0 : project::preferences().robots != 0;
}

int host_delay_ms() {
    const int chosen = host_pace_override().delay_ms;
    return std::clamp<int32_t>(chosen >= 0 ? chosen : project::preferences().host_delay_ms, 0,
                               kLongestHostDelayMs);
}

int per_host_limit() {
    const int chosen = host_pace_override().per_host;
    return project::clamp_connections(chosen > 0 ? chosen : project::preferences().per_host);
}

}  // namespace app

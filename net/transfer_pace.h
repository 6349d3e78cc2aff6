// How long a transfer may take. A page fetch or a probe has an overall
// deadline, counted from its start through every redirect: a server that
// drips a byte now and then keeps the watchdog quiet for ever, and a page
// that never ends is no page. A download may be large and take its time, so
// it must instead keep above a lowest speed, measured over a window of time.
// Pure: the client passes the time, so that the rules are tested without
// waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace net {

using PaceClock = std::chrono::steady_clock;

inline constexpr int kDefaultDeadlineMs = 120000;
// A download that brings fewer than 1024 bytes a second over a whole minute
// would take over an hour for one song: it is given up.
inline constexpr int64_t kDefaultLowestSpeed = 1024;  // bytes per second
inline constexpr int kDefaultSpeedWindowMs = 60000;

struct PaceRules {
    int deadline_ms = kDefaultDeadlineMs;         // of a page fetch or probe
    int64_t lowest_speed = kDefaultLowestSpeed;   // of a download, bytes per second
    int speed_window_ms = kDefaultSpeedWindowMs;  // over which the speed is measured
};

struct TransferPace {
    PaceClock::time_point started{};       // of the transaction
    PaceClock::time_point window_start{};  // of the current speed window
    int64_t window_bytes = 0;
};

enum class PaceVerdict : uint8_t {
    Fine,
    PastDeadline,  // a page fetch or probe ran past its deadline
    TooSlow,       // a download stayed below the lowest speed for a whole window
};

// A transaction starts: the deadline and the first window count from now.
void pace_begin(TransferPace& p, PaceClock::time_point now);
// A new attempt (a redirect, a retry) measures its speed afresh; the
// deadline runs on.
void pace_new_attempt(TransferPace& p, PaceClock::time_point now);
void pace_count(TransferPace& p, int64_t bytes);
// Once a window has passed, it is judged and the next one begins.
PaceVerdict pace_check(TransferPace& p, const PaceRules& rules, bool download,
                       PaceClock::time_point now);
// The failure text the owner and the user see.
std::string pace_failure_text(PaceVerdict verdict, const PaceRules& rules);

// Time left before the deadline, at least 1 ms (the https service's own
// time-out is set from it).
int64_t pace_deadline_left_ms(const TransferPace& p, const PaceRules& rules,
                              PaceClock::time_point now);

}  // namespace net

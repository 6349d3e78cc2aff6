/*
 * Keeps a transfer's timing as plain values in TransferPace, with the time passed in by the caller
 * to each function that reads or sets it. pace_begin marks the transaction's start and opens the
 * first speed window, and pace_count adds bytes to that window. pace_check judges a page fetch by
 * its total time and a download by the bytes of a finished window, starting a new window only when
 * one passes well enough. pace_deadline_left_ms turns the same start into a time-out.
 */
#include "net/transfer_pace.h"

#include <algorithm>
#include <cstdio>

namespace net {

namespace {

int64_t elapsed_ms(PaceClock::time_point from, PaceClock::time_point now) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - from).count();
}

// Seconds as a person reads them: "120", "0.5".
std::string seconds_text(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", ms / 1000.0);
    return text;
}

}  // namespace

void pace_begin(TransferPace& p, PaceClock::time_point now) {
    p.started = now;
    pace_new_attempt(p, now);
}

void pace_new_attempt(TransferPace& p, PaceClock::time_point now) {
    p.window_start = now;
    p.window_bytes = 0;
}

void pace_count(TransferPace& p, int64_t bytes) {
    p.window_bytes += bytes;
}

PaceVerdict pace_check(TransferPace& p, const PaceRules& rules, bool download,
                       PaceClock::time_point now) {
    if (!download) {
        return rules.deadline_ms > 0 && elapsed_ms(p.started, now) >= rules.deadline_ms
                   ? PaceVerdict::PastDeadline
                   : PaceVerdict::Fine;
    }
    // A zero or negative speed or window turns the download check off.
    if (rules.lowest_speed <= 0 || rules.speed_window_ms <= 0) return PaceVerdict::Fine;
    const int64_t window = elapsed_ms(p.window_start, now);
    if (window < rules.speed_window_ms) return PaceVerdict::Fine;
    // The bytes the window needed at the lowest speed, over the time it
    // really lasted (a check may come late).
    if (p.window_bytes * 1000 < rules.lowest_speed * window) return PaceVerdict::TooSlow;
    pace_new_attempt(p, now);
    return PaceVerdict::Fine;
}

std::string pace_failure_text(PaceVerdict verdict, const PaceRules& rules) {
    switch (verdict) {
        case PaceVerdict::PastDeadline:
            return "The transfer took longer than " + seconds_text(rules.deadline_ms) + " seconds";
        case PaceVerdict::TooSlow:
            return "Download slower than " + std::to_string(rules.lowest_speed) + " bytes/s for " +
                   seconds_text(rules.speed_window_ms) + " seconds";
        case PaceVerdict::Fine:
            break;
    }
    return {};
}

int64_t pace_deadline_left_ms(const TransferPace& p, const PaceRules& rules,
                              PaceClock::time_point now) {
    // Clamped so a spent deadline still gives a positive time-out: with 120000 ms allowed and
    // 125000 ms gone, the result is 1.
    return std::max<int64_t>(1, rules.deadline_ms - elapsed_ms(p.started, now));
}

}  // namespace net

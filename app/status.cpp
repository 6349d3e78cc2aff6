/*
 * Keeps one process-wide status state (row texts, search counters and the busy mark) and mirrors
 * every change to the front end. Owners raise the counters through search_counters() and then call
 * refresh_counters. set_status writes one row, or every row up to the connection limit, and
 * refreshes the counters as well. reset_status brings back the state before the first job.
 */
#include "app/status.h"

#include <algorithm>

#include "app/preference_values.h"
#include "net/http_client.h"

namespace app {

namespace {

struct StatusState {
    std::array<std::string, kStatusSlots> rows;
    SearchCounters counters;
    int busy_place = 0;
    int busy_step = 1;
};

// Created on first use and shared by every function here, so texts and counters persist from job
// to job until reset_status.
StatusState& state() {
    static StatusState s;
    return s;
}

void show_row(std::size_t slot, const std::string& text) {
    // Slots from 20 up are dropped silently, which also bounds set_status when the connection
    // limit is higher than the number of slots.
    if (slot >= kStatusSlots) return;
    state().rows[slot] = text;
    front_end().connection_row(slot, text);
}

}  // namespace

SearchCounters& search_counters() {
    return state().counters;
}

CounterView counter_view() {
    const SearchCounters& c = search_counters();
    int64_t skipped = 0;
    for (const int64_t n : c.skipped) skipped += n;
    // Files and the pending count (examined minus visited, e.g. 10 - 4 = 6) never go below zero;
    // the last value is the sum over every skip reason.
    return {std::max<int64_t>(c.files, 0),
            c.visited,
            std::max<int64_t>(c.examined - c.visited, 0),
            c.bad,
            c.bytes,
            skipped};
}

std::string skipped_summary(const SearchCounters& counters) {
    std::string out;
    // Reasons appear in the order of their enumeration, not by size of count.
    for (int k = 0; k < crawl::kSkipReasons; ++k) {
        const int64_t n = counters.skipped[skipped_index(static_cast<SkipReason>(k))];
        if (n == 0) continue;
        if (!out.empty()) out += ", ";
        out += crawl::skip_reason_name(static_cast<crawl::SkipReason>(k));
        out += ' ';
        out += std::to_string(n);
    }
    return out;
}

void refresh_counters() {
    front_end().counters(counter_view());
}

const std::array<std::string, kStatusSlots>& status_slots() {
    return state().rows;
}

void set_status(const net::HttpConnection* connection, const std::string& text) {
    front_end().status_text(text);
    if (const net::HttpConnection* c = net::http_is_live(connection)) {
        show_row(c->number, text);
    } else {
        // Without a live connection the text fills rows 0 up to the limit minus one: a limit of 8
        // writes rows 0 to 7.
        const auto rows = static_cast<std::size_t>(connection_limit());
        for (std::size_t i = 0; i < rows; ++i) show_row(i, text);
    }
    refresh_counters();
}

void clear_status_texts() {
    for (std::size_t i = 0; i < kStatusSlots; ++i) show_row(i, "");
    front_end().status_text("");
}

std::string busy_indicator() {
    std::string field(kBusyWidth, ' ');
    // busy_place stays within 0..18 because busy_tick reverses the step before it would leave that
    // range.
    field[static_cast<std::size_t>(state().busy_place)] = kBusyMark;
    return field;
}

void busy_tick() {
    StatusState& s = state();
    // Example: at place 18 with step 1 the next place would be 19, so the step turns to -1 and the
    // mark goes to 17.
    if (s.busy_place + s.busy_step < 0 || s.busy_place + s.busy_step >= kBusyWidth) {
        s.busy_step = -s.busy_step;
    }
    s.busy_place += s.busy_step;
    front_end().busy(busy_indicator());
}

void reset_status() {
    // Value-initialising the state restores empty texts, zero counters, place 0 and step 1.
    state() = {};
}

}  // namespace app

// What the status window and the status bars show while a job runs: the
// five counters, the texts of the connection rows and the busy indicator.
// Everything shown goes to the front end; the texts are remembered here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/front_end.h"
#include "crawl/crawl_owner.h"

namespace net {
struct HttpConnection;
}

namespace app {

// What the owners count while a job runs.
struct SearchCounters {
    int64_t examined = 0;  // links examined
    int64_t visited = 0;   // pages arrived
    int64_t bad = 0;       // pages failed
    int64_t bytes = 0;     // bytes received
    int64_t files = 0;     // files found
    // Pages met and not fetched, by why (crawl::SkipReason).
    std::array<int64_t, crawl::kSkipReasons> skipped{};
};
using crawl::SkipReason;
// The place of a reason among the skipped counts.
inline constexpr std::size_t skipped_index(SkipReason reason) {
    return static_cast<std::size_t>(reason);
}
// "robots 2, scope 14" for the reasons with a count; empty when none has.
std::string skipped_summary(const SearchCounters& counters);
SearchCounters& search_counters();
CounterView counter_view();
// Shows the counters.
void refresh_counters();

inline constexpr std::size_t kStatusSlots = 20;
inline constexpr int kBusyWidth = 19;
inline constexpr char kBusyMark = 0x7F;

// Shows a status text; with a connection in that connection's row, without
// one in rows 1 up to the connection limit. Texts are remembered per row.
void set_status(const net::HttpConnection* connection, const std::string& text);
const std::array<std::string, kStatusSlots>& status_slots();
// Empties every row and the status bar.
void clear_status_texts();

// The busy indicator: 19 places, one marked; the mark moves by one place
// per tick and turns back at either end.
std::string busy_indicator();
void busy_tick();

// Back to the state before the first job: no texts, the mark at the left.
void reset_status();

}  // namespace app

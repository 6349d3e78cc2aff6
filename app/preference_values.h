// The preferences as the jobs read them: each through one accessor that
// brings the entered value into its allowed range, so no two places read a
// preference two ways.
#pragma once

#include <cstdint>

namespace app {

// Transfers at once: the running job's own number when it has one, else
// the preference, from 1 to 20.
int connection_limit();
// The network watchdog's period in milliseconds: the preference, under 50
// taken as 2000, above 64000 as 64000.
int watchdog_period();

// The most bytes one download may write: the preference in megabytes, at
// least 1.
int64_t download_cap();

// The largest page harvested for links, in bytes: the preference in
// kilobytes, from 1 to 16384 (an answer kept in memory stops at 32 MB, so
// the page and its header block must fit below that).
int64_t page_limit();

// The longest a page fetch or probe may take, in milliseconds: the
// preference in seconds, below 1 taken as 120, above 3600 as 3600.
int fetch_deadline_ms();
// Whether the client keeps its connections (HTTP/1.1) or speaks HTTP/1.0,
// one request per connection.
bool keep_alive();

// The most entries the spider's link list keeps before it sheds the oldest
// ordinary ones: the preference maxlist, at least 1.
int link_list_limit();

// A number of transfers for the next jobs only (0: the preference again).
void set_connection_override(int connections);

// How the spider treats each host, for the job under way.
struct HostPace {
    int robots = -1;    // 1 obey robots.txt, 0 not; -1: the preference
    int delay_ms = -1;  // between two requests to one host; -1: the preference
    int per_host = 0;   // transfers at once to one host; 0: the preference
};
void set_host_pace_override(const HostPace& pace);
// Whether robots.txt is obeyed; the pause in milliseconds (0 to 600000);
// the transfers at once to one host (1 to 20).
bool robots_obeyed();
int host_delay_ms();
int per_host_limit();

}  // namespace app

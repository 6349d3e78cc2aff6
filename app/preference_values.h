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

// A number of transfers for the next jobs only (0: the preference again).
void set_connection_override(int connections);

}  // namespace app

#include "app/preference_values.h"

#include <algorithm>

#include "project/settings_tables.h"

namespace app {

namespace {

int& connection_override() {
    static int connections = 0;
    return connections;
}

}  // namespace

int connection_limit() {
    const int entered =
        connection_override() > 0 ? connection_override() : project::preferences().connections;
    return project::clamp_connections(entered);
}

int watchdog_period() {
    return project::clamp_timeout(project::preferences().timeout_ms);
}

int64_t download_cap() {
    const int32_t megabytes = std::max<int32_t>(project::preferences().download_limit_mb, 1);
    return int64_t{megabytes} << 20;
}

void set_connection_override(int connections) {
    connection_override() = connections;
}

}  // namespace app

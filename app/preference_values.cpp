#include "app/preference_values.h"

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
        connection_override() > 0 ? connection_override() : project::preferences().packcount;
    return project::clamp_packcount(entered);
}

void set_connection_override(int connections) {
    connection_override() = connections;
}

}  // namespace app

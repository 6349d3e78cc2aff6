// The engine profiles as a front end lists and ticks them.
#pragma once

#include <string>
#include <vector>

namespace app {

struct EngineRow {
    bool selected = false;
    std::string name;
    std::string request;  // the request template
    std::string home;     // the site's home page
};

// Every profile in list order.
std::vector<EngineRow> engine_rows();

// Selects exactly the profiles named. When a name is no profile's, nothing
// changes: false, with that name in unknown.
bool select_engines(const std::vector<std::string>& names, std::string& unknown);
void select_all_engines(bool selected);

}  // namespace app

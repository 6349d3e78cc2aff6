/*
 * Lets a front end list and tick the rule profiles: rows copy each profile's tick and texts, and a
 * selection checks every name before it changes any tick.
 */
#include "app/engine_selection.h"

#include <algorithm>

#include "rules/engine_profile.h"

namespace app {

std::vector<EngineRow> engine_rows() {
    std::vector<EngineRow> rows;
    for (const auto& p : rules::profile_list()) {
        rows.push_back({p->selected, p->name.Text(), p->request.Text(), p->home.Text()});
    }
    return rows;
}

bool select_engines(const std::vector<std::string>& names, std::string& unknown) {
    for (const std::string& name : names) {
        if (rules::find_profile(name.c_str()) == nullptr) {
            unknown = name;
            return false;
        }
    }
    // Profiles whose names are not in the list are unticked, so afterwards exactly the named ones
    // are selected.
    for (auto& p : rules::profile_list()) {
        p->selected = std::find(names.begin(), names.end(), p->name.Text()) != names.end();
    }
    return true;
}

void select_all_engines(bool selected) {
    for (auto& p : rules::profile_list()) p->selected = selected;
}

}  // namespace app

/*
 * Keeps the program-wide profile state in function-local statics: the owned profile list, the
 * custom.dat sections, the skip flag and the custom.dat switches. find_profile looks a profile up
 * by its exact name. release_profiles empties all of this state together, and
 * engine_selection_text reads the list in order.
 */
#include "rules/engine_profile.h"

#include <cstring>

namespace rules {

std::vector<std::unique_ptr<EngineProfile>>& profile_list() {
    static std::vector<std::unique_ptr<EngineProfile>> list;
    return list;
}

EngineProfile* find_profile(const char* name) {
    if (name == nullptr) return nullptr;
    for (auto& p : profile_list()) {
        // The comparison is case-sensitive, so "Web" and "web" are two profiles.
        if (std::strcmp(p->name.Text(), name) == 0) return p.get();
    }
    return nullptr;
}

void release_profiles() {
    // The sections hold raw pointers into the profile records, so they are cleared before the list
    // frees those records.
    custom_sections().clear();
    custom_file_skipped() = false;
    std::vector<std::unique_ptr<EngineProfile>> empty;
    profile_list().swap(empty);
    custom_file_switches() = {};
}

CustomFileSwitches& custom_file_switches() {
    static CustomFileSwitches switches;
    return switches;
}

std::vector<CustomSection>& custom_sections() {
    static std::vector<CustomSection> sections;
    return sections;
}

bool& custom_file_skipped() {
    static bool skipped = false;
    return skipped;
}

std::string engine_selection_text() {
    std::string text;
    for (const auto& p : profile_list()) text += p->selected ? 'X' : '0';
    return text;
}

}  // namespace rules

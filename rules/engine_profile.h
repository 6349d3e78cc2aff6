// Engine profiles: how to query one search site and walk its result pages.
// Read at start from "engines.dat" (shipped) and "custom.dat" (the user's),
// in that order, into one list; each profile's rules go into the rule table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/t_string.h"

namespace rules {

inline constexpr const char* kEnginesFile = "engines.dat";
inline constexpr const char* kCustomFile = "custom.dat";

// Marks a profile that save_custom_profiles writes to custom.dat.
inline constexpr uint16_t kOriginCustom = 0x43;  // "C"

// Older readers took a line in pieces of at most this many bytes and read the
// rest of a longer line as a line of its own. Lines are now read whole, but
// no name is ever longer than such a piece could carry, and custom.dat is
// written in lines of at most this length where the texts allow.
inline constexpr std::size_t kProfileLinePiece = 19968;
inline constexpr std::size_t kMaxProfileName = kProfileLinePiece - 5;  // after "NAME="

struct EngineProfile {
    core::t_string name;     // NAME=, the key (exact case), at most kMaxProfileName bytes
    core::t_string request;  // REQ=, the request template with $QUERY
    core::t_string home;     // HOME=
    core::t_string rules;    // the RULES= values of its last section, macros expanded
    uint16_t origin = 0;
    uint16_t search_status = 0;
    bool selected = false;
    int32_t id = 0;
};

// The profiles in load order. Records keep their address for the whole run.
std::vector<std::unique_ptr<EngineProfile>>& profile_list();
EngineProfile* find_profile(const char* name);
void release_profiles();

// Reads engines.dat then custom.dat. `engine_selection` is the saved
// selection, one "X" or "0" per profile in list order, as
// engine_selection_text writes it; absent: all selected. True when at least
// one profile was loaded. A missing engines.dat shows "Unable to Load File
// 'engines.dat'" and loads nothing.
bool load_engine_profiles(const std::optional<std::string>& engine_selection);

// Splits a rules text at "," and "+" outside brackets and creates each rule,
// writing the creation report.
void create_profile_rules(const core::t_string& name, const core::t_string& text);

// Rewrites custom.dat from what it gave when it was read (custom_sections),
// then any other profile of origin "C", so that reading it back gives the
// same profiles and rules. The rules texts are written as expanded, after a
// "#undef_all" line that ends the macros of engines.dat. False (and the
// message "W101: File Write Error: custom.dat") when the file could not be
// written.
bool save_custom_profiles();

// The trace switches as custom.dat set them, so that rewriting the file
// keeps a user's "#SEARCHLOG_ON" and "#SEARCHLOG_DUMPTEXT" lines.
struct CustomFileSwitches {
    bool trace_on = false;
    bool text_dump_on = false;
};
CustomFileSwitches& custom_file_switches();

// One section of custom.dat as read: the lines from a "NAME=" to the next,
// or the lines before its first "NAME=", which belong to the profile that
// was current at the end of engines.dat. A profile may have several; each
// put its own rules into the rule table.
struct CustomSection {
    EngineProfile* profile = nullptr;
    core::t_string rules;       // the section's rules text, macros expanded
    bool sets_request = false;  // it had a "REQ=" line
    bool sets_home = false;     // it had a "HOME=" line
};
// In file order; emptied with the profiles.
std::vector<CustomSection>& custom_sections();

// Set when the last load stopped before custom.dat (engines.dat missing):
// save_custom_profiles then leaves the file as it is (and answers false)
// rather than write it without the user's profiles.
bool& custom_file_skipped();

// A line of a profile file that ends every macro defined before it.
inline constexpr const char* kUndefineAll = "#undef_all";

// The selection text of the current list: "X" or "0" per profile.
std::string engine_selection_text();

// Macros of "#define NAME=value" lines: at most this many names.
inline constexpr int kMaxDefines = 50;

}  // namespace rules

// The Filter dialog's values: the eight file types, the other extensions
// and the ignore list of the project, as the dialog shows them and as OK
// stores them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace app {

// The eight file-type boxes, in the dialog's order.
enum FilterType : int { kMp3, kMp2, kMid, kWav, kVoc, kRa, kRam, kM3u, kFilterTypes };

struct FilterForm {
    std::array<bool, kFilterTypes> types{};
    std::string extensions;  // as shown: "*.ogg *.flac"
    std::string ignore;      // one entry a line, lines ending in "\n"
};

// The project's values as the dialog shows them.
FilterForm filter_form();

// OK: the flags, the extensions (every "*." back to ".") as MORE, the
// crawl's media types rebuilt from both, and the ignore text as IGNORE,
// which the crawl's next start takes as its ignore list.
void apply_filter_form(const FilterForm& form);

// MORE as shown: every "." with "*." in front, a blank between two
// extensions ("*.ogg *.flac").
std::string extensions_shown(std::string_view more);
// The field as MORE: every "*." reduced to "." and the blanks between
// extensions dropped (no extension holds one, and the table ends an
// extension only at "," or ".").
std::string extensions_stored(std::string_view field);

}  // namespace app

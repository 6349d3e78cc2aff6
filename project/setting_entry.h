// Settings files: a fixed table of entries binds each key to a variable;
// reading a file fills the variables, writing the table produces the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "project/window_placement.h"

namespace project {

enum class SettingKind : int32_t { Text = 0, Integer = 1, Placement = 3 };

using TextSetting = std::optional<std::string>;  // absent until a file sets it

// A text that is set and not empty.
inline bool has_text(const TextSetting& t) {
    return t.has_value() && !t->empty();
}

struct SettingEntry {
    std::variant<TextSetting*, int32_t*, WindowPlacement*> variable;
    const char* key;

    SettingKind kind() const;
};

using SettingTable = std::vector<SettingEntry>;

// Lines of settings files are at most this long; longer ones are read in pieces.
inline constexpr std::size_t kSettingsLine = 19999;

// Releases every Text variable, then reads the file (plain, or packed when
// `allow_packed`). The number of lines that matched a key; 0 when the file
// cannot be read.
int read_settings_file(const char* name, const SettingTable& table, bool allow_packed = false);

// Matches one line against the table: the first entry whose key (any case)
// is followed directly by "=" takes the value. True when one matched.
bool apply_setting_line(const std::string& line, const SettingTable& table);

// Writes the table in order ("key=value" lines; empty texts are left out)
// through a temporary file renamed over the old one, readable by its owner
// alone (it holds passwords). The number of entries written, or -1 when the
// file could not be written.
int write_settings_file(const char* name, const SettingTable& table);

// "key=value\n" for every entry that is written, in table order.
std::string settings_text(const SettingTable& table);

}  // namespace project

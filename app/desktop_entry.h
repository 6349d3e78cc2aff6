// Freedesktop desktop entries, as far as finding a program needs them: where
// an entry of that id lives, and the command of its Exec key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The words of a command line, with "..." and '...' quoting and backslash
// escapes as a shell reads them.
std::vector<std::string> command_words(std::string_view text);

// The words joined again, quoted where a word holds a blank or a quote.
std::string command_text(const std::vector<std::string>& words);

// The Exec key of the [Desktop Entry] group of the text, with its field
// codes (%u, %F, ...) removed and "%%" as "%"; nothing when there is none.
std::optional<std::string> desktop_entry_exec(std::string_view entry_text);

// The file of the entry with that id ("firefox-esr.desktop") in
// $XDG_DATA_HOME/applications and then each of $XDG_DATA_DIRS; a "-" of the
// id may stand for a folder ("kde4-konqueror.desktop").
std::optional<std::string> find_desktop_entry(const std::string& id);

}  // namespace app

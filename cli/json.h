// Helpers for the output of commands: JSON objects (--json), one per
// line, and tab-separated fields.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The text as a JSON string literal, quotes included. Bytes that are not
// valid UTF-8 are taken as Latin-1, the code page of pages and data files.
std::string json_string(std::string_view text);

// The text with its tabs and line breaks made spaces, so that a name taken
// from a page stays one field of one output line.
std::string one_line(std::string_view text);

}  // namespace cli

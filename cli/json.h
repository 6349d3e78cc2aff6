// Small helpers for the --json output: one object per line.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The text as a JSON string literal, quotes included. Bytes that are not
// valid UTF-8 are taken as Latin-1, the code page of pages and data files.
std::string json_string(std::string_view text);

}  // namespace cli

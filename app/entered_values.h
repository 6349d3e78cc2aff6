// Numbers as the dialogs take them in: a field's text read as a number
// (anything else is 0), then brought into the range the preference allows.
// The command line reads its numbers its own way; these are the forms'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// The whole number a field holds: an optional sign and digits, blanks
// around them allowed, a decimal fraction dropped ("1.9" is 1). Any other
// text is 0; a number beyond the 32-bit range stops at its end.
int32_t entered_number(std::string_view text);

// "Concurrent connections:": below 0 becomes 1, above 20 becomes 20 (0
// stays: the jobs read it as 1).
int32_t entered_connections(int32_t entered);
// "Connection Timeout:": under 50 becomes 2000, over 64000 becomes 64000.
int32_t entered_timeout(int32_t entered);
// "Maximum:" of the files database: whole megabytes of 1,000,000 bytes,
// below 0 taken as 0, stopping at the largest the preference holds.
int32_t megabytes_to_bytes(int32_t megabytes);

// A byte count in megabytes of 1,000,000 with two decimals: "1.50M".
std::string megabytes_text(int64_t bytes);
// A byte count as a field shows it for editing: whole megabytes ("1"),
// else with the decimals it needs ("1.5").
std::string megabytes_field(int64_t bytes);

}  // namespace app

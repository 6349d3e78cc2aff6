// Packing a text file (a language file) into the packed form the program
// reads.
#pragma once

#include <string>

namespace app {

enum class PackResult { kPacked, kCannotRead, kCannotWrite };

// Lines that end in a bare LF, as text editors here write them, get their
// CR: packed texts are split into lines at CR.
PackResult pack_text_file(const std::string& in, const std::string& out);

}  // namespace app

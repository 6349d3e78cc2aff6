// Packed files (settings, language) arrive with the product and from users.
#include <cstdint>
#include <string>

#include "project/language.h"
#include "project/packed_text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> text = project::unpack_text(bytes);
    if (text) {
        if (static_cast<int64_t>(text->size()) > project::kMaxUnpackedText) __builtin_trap();
        project::load_language_text(*text);
    }
    // Packing what we read and reading it back gives the same text.
    std::optional<std::string> back = project::unpack_text(project::pack_text(bytes));
    if (!back || *back != bytes) __builtin_trap();
    project::release_language();
    return 0;
}

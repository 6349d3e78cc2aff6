// The RTF converter reads help.rtf and about.rtf, which users edit: any
// bytes give a document, and the text is always valid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/rtf_text.h"

namespace {

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        if (c < 0x80) {
            more = 0;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
        } else {
            return false;
        }
        if (i + more >= s.size() && more > 0) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += more + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    const std::string html = app::rtf_to_html(rtf);
    const std::string text = app::rtf_to_plain_text(rtf);
    if (html.rfind("<html><body>", 0) != 0 || !valid_utf8(text) || !valid_utf8(html)) {
        __builtin_trap();
    }
    return 0;
}

#include "cli/json.h"

#include <cstdio>

namespace cli {

namespace {

// Length of a valid UTF-8 sequence starting at i, 0 when there is none.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length: F0–F4 gives 4, E0–EF gives 3, C2–DF gives 2. C0, C1 and
    // continuation bytes 80–BF give 0. F5–FF falls into the 3 branch and is rejected by the next
    // check.
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        // Each following byte must have the form 10xxxxxx.
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    }
    return n;
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (std::size_t n = utf8_length(text, i); n > 0) {
            out.append(text.substr(i, n));
            // Skips the sequence's continuation bytes; the loop's ++i steps past the last one.
            i += n - 1;
        } else {
            // A lone byte 0xE9 becomes 0xC3 0xA9, since 0xC0|(0xE9>>6) is 0xC3 and
            // 0x80|(0xE9&0x3F) is 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += '"';
    return out;
}

std::string one_line(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

}  // namespace cli

#include "html/form_encoding.h"

namespace html {

namespace {

bool keeps_as_is(unsigned char c, bool value) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') {
        return true;
    }
    return !value && (c == '=' || c == '&' || c == ';');
}

std::string encoded(std::string_view text, bool value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (keeps_as_is(c, value)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

int hex_digit_value(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

std::string url_encoded(std::string_view text) {
    return encoded(text, false);
}

std::string url_encoded_value(std::string_view text) {
    return encoded(text, true);
}

void url_encode(core::t_string& text) {
    if (!text.Is_Set()) return;
    text.Assign(url_encoded(text.View()));
}

std::string url_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '+') {
            out += ' ';
        } else if (ch != '%') {
            out += ch;
        } else if (i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
                   hex_digit_value(text[i + 2]) >= 0) {
            int value = hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]);
            if (value != 0) out += static_cast<char>(value);
            i += 2;
        }
        // Any other "%" is dropped; the characters after it are copied on the
        // next turns of the loop.
    }
    return out;
}

void url_decode(core::t_string& text) {
    if (!text.Is_Set()) return;
    text.Assign(url_decoded(text.View()));
}

}  // namespace html

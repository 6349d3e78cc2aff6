/*
 * Percent-escaping for queries and form values, built on one encoder whose flags decide whether
 * "=", "&" and ";" pass and whether escapes already there and "#" pass. url_decoded undoes every
 * escape; query_decoded undoes only those whose bytes cannot change the query's fields, so
 * query_encoded can send its result again unchanged.
 */
#include "html/form_encoding.h"

namespace html {

namespace {

// value is set for a single query value, whose "=", "&" and ";" must then be escaped too.
bool keeps_as_is(unsigned char c, bool value) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') {
        return true;
    }
    return !value && (c == '=' || c == '&' || c == ';');
}

// Testing i + 2 < size first keeps both digit reads inside the text, so "%4" at the end is no
// escape.
bool escape_at(std::string_view text, std::size_t i) {
    return text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
           hex_digit_value(text[i + 2]) >= 0;
}

int escaped_byte(std::string_view text, std::size_t i) {
    return hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]);
}

// Bytes a decoded query cannot hold without changing its fields or its
// lines.
bool keeps_escaped(int byte) {
    return byte == '%' || byte == '&' || byte == '=' || byte == ';' || byte == '#' || byte < 0x20 ||
           byte == 0x7F;
}

std::string encoded(std::string_view text, bool value, bool keep_escapes = false) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        auto c = static_cast<unsigned char>(ch);
        // With keep_escapes the "%" of an escape passes here and its two digits then pass as
        // letters or digits, so "a b%26" becomes "a+b%26".
        const bool kept = keep_escapes && (ch == '#' || escape_at(text, i));
        if (kept || keeps_as_is(c, value)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // The high half of the byte picks the first digit: "/" (0x2F) becomes "%2F".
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

// An unset text is left as it is.
void url_encode(core::t_string& text) {
    if (!text.Is_Set()) return;
    text.Assign(url_encoded(text.View()));
}

std::string url_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // After an escape the index moves 2 on and the loop's ++i passes the "%", so "a%41+" decodes
    // to "aA ".
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '+') {
            out += ' ';
        } else if (ch != '%') {
            out += ch;
        } else if (escape_at(text, i)) {
            int value = escaped_byte(text, i);
            if (value != 0) out += static_cast<char>(value);
            i += 2;
        }
        // Any other "%" is dropped; the characters after it are copied on the
        // next turns of the loop.
    }
    return out;
}

std::string query_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '+') {
            out += ' ';
        } else if (ch == '%' && !escape_at(text, i)) {
            // A lone "%" is kept as the escape of itself, so that the
            // stored form reads back the same after it is sent.
            out += "%25";
        } else if (!escape_at(text, i)) {
            const auto byte = static_cast<unsigned char>(ch);
            if (byte < 0x20 || byte == 0x7F) {
                // Stored as its escape, the form it is sent in.
                static constexpr char kHex[] = "0123456789ABCDEF";
                out += '%';
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            } else {
                out += ch;
            }
        } else if (keeps_escaped(escaped_byte(text, i))) {
            out += text.substr(i, 3);
            i += 2;
        } else {
            // Any other escape becomes its byte: "%41" an "A", "%2B" a "+", which query_encoded
            // escapes again.
            out += static_cast<char>(escaped_byte(text, i));
            i += 2;
        }
    }
    return out;
}

// Every "%" in a text from query_decoded begins an escape, so nothing in it is escaped twice.
std::string query_encoded(std::string_view text) {
    return encoded(text, false, true);
}

void url_decode(core::t_string& text) {
    if (!text.Is_Set()) return;
    text.Assign(url_decoded(text.View()));
}

}  // namespace html

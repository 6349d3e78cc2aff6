/*
 * Turns markup into plain text and plain text into markup: tags are stripped to spaces and
 * references decoded in place, the five markup characters are escaped for output, and code points
 * are written as UTF-8.
 */
#include "html/markup_text.h"

#include <cstring>
#include <string>

#include "core/text.h"
#include "html/entities.h"

namespace html {

char* text_strip_tags(char* text) {
    if (text == nullptr) return nullptr;
    char* read = text;
    char* write = text;
    while (*read != 0) {
        if (*read != '<') {
            *write++ = *read++;
            continue;
        }
        // Each tag, from "<" to the ">" that core::text_find_unquoted finds, becomes one space, so
        // "a<b>c" reads "a c"; the write pointer never passes the read pointer, which keeps the
        // in-place copy sound.
        const char* close = core::text_find_unquoted(read, '>');
        if (close == nullptr) {
            // The rest stays as it is; memmove since it may overlap.
            std::size_t rest = std::strlen(read);
            std::memmove(write, read, rest);
            write += rest;
            break;
        }
        *write++ = ' ';
        read += (close - read) + 1;
    }
    *write = 0;
    // References are decoded only after the tags are gone, so the "<" that "&lt;" yields is never
    // stripped.
    return entity_decode(text);
}

core::t_string& text_strip_tags(core::t_string& text) {
    if (text.Data() == nullptr) return text;
    std::string plain(text.View());
    text_strip_tags(plain.data());
    // plain keeps its old size after the in-place strip; the shortened text ends at the zero
    // written into its buffer, hence c_str.
    text.Assign(plain.c_str());
    return text;
}

void append_markup_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
                break;
        }
    }
}

std::string markup_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_markup_escaped(out, text);
    return out;
}

void append_utf8(std::string& out, uint32_t cp) {
    // A value that is no code point becomes U+FFFD, written as EF BF BD; U+20AC takes three bytes,
    // E2 82 AC.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace html

#include "html/entities.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "html/markup_text.h"

namespace html {

namespace {

struct Entity {
    std::string_view name;  // between "&" and ";"
    unsigned char byte;
    bool match_case;
};

// In the order they are tried; the first match wins.
constexpr std::array<Entity, 99> kEntities = {{
    // Markup characters and the no-break space.
    {"quot", 0x22, false},
    {"amp", 0x26, false},
    {"lt", 0x3C, false},
    {"gt", 0x3E, false},
    {"nbsp", 0x20, false},
    // Upper-case letters.
    {"Agrave", 0xC0, true},
    {"Aacute", 0xC1, true},
    {"Acirc", 0xC2, true},
    {"Atilde", 0xC3, true},
    {"Auml", 0xC4, true},
    {"Aring", 0xC5, true},
    {"AElig", 0xC6, true},
    {"Ccedil", 0xC7, true},
    {"Egrave", 0xC8, true},
    {"Eacute", 0xC9, true},
    {"Ecirc", 0xCA, true},
    {"Euml", 0xCB, true},
    {"Igrave", 0xCC, true},
    {"Iacute", 0xCD, true},
    {"Icirc", 0xCE, true},
    {"Iuml", 0xCF, true},
    {"ETH", 0xD0, true},
    {"Ntilde", 0xD1, true},
    {"Ograve", 0xD2, true},
    {"Oacute", 0xD3, true},
    {"Ocirc", 0xD4, true},
    {"Otilde", 0xD5, true},
    {"Ouml", 0xD6, true},
    {"Oslash", 0xD8, true},
    {"Ugrave", 0xD9, true},
    {"Uacute", 0xDA, true},
    {"Ucirc", 0xDB, true},
    {"Uuml", 0xDC, true},
    {"Yacute", 0xDD, true},
    {"THORN", 0xDE, true},
    // Symbols (no section sign), then the lower-case letters.
    {"iexcl", 0xA1, false},
    {"cent", 0xA2, false},
    {"pound", 0xA3, false},
    {"curren", 0xA4, false},
    {"yen", 0xA5, false},
    {"brvbar", 0xA6, false},
    {"uml", 0xA8, false},
    {"copy", 0xA9, false},
    {"ordf", 0xAA, false},
    {"laquo", 0xAB, false},
    {"not", 0xAC, false},
    {"shy", 0xAD, false},
    {"reg", 0xAE, false},
    {"macr", 0xAF, false},
    {"deg", 0xB0, false},
    {"plusmn", 0xB1, false},
    {"sup2", 0xB2, false},
    {"sup3", 0xB3, false},
    {"acute", 0xB4, false},
    {"micro", 0xB5, false},
    {"para", 0xB6, false},
    {"middot", 0xB7, false},
    {"cedil", 0xB8, false},
    {"sup1", 0xB9, false},
    {"ordm", 0xBA, false},
    {"raquo", 0xBB, false},
    {"frac14", 0xBC, false},
    {"frac12", 0xBD, false},
    {"frac34", 0xBE, false},
    {"iquest", 0xBF, false},
    {"times", 0xD7, false},
    {"szlig", 0xDF, false},
    {"agrave", 0xE0, false},
    {"aacute", 0xE1, false},
    {"acirc", 0xE2, false},
    {"atilde", 0xE3, false},
    {"auml", 0xE4, false},
    {"aring", 0xE5, false},
    {"aelig", 0xE6, false},
    {"ccedil", 0xE7, false},
    {"egrave", 0xE8, false},
    {"eacute", 0xE9, false},
    {"ecirc", 0xEA, false},
    {"euml", 0xEB, false},
    {"igrave", 0xEC, false},
    {"iacute", 0xED, false},
    {"icirc", 0xEE, false},
    {"iuml", 0xEF, false},
    {"eth", 0xF0, false},
    {"ntilde", 0xF1, false},
    {"ograve", 0xF2, false},
    {"oacute", 0xF3, false},
    {"ocirc", 0xF4, false},
    {"otilde", 0xF5, false},
    {"ouml", 0xF6, false},
    {"oslash", 0xF8, false},
    {"ugrave", 0xF9, false},
    {"uacute", 0xFA, false},
    {"ucirc", 0xFB, false},
    {"uuml", 0xFC, false},
    {"yacute", 0xFD, false},
    {"thorn", 0xFE, false},
    {"yuml", 0xFF, false},
    {"divide", 0xF7, false},
}};

constexpr std::size_t kLongestName = 6;

bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The byte of the reference at p (which points at "&"), and its length in
// the text; 0 when it is no reference we decode.
std::size_t match_reference(const char* p, unsigned char& byte) {
    if (p[1] == '#') {
        // Only the form "&#nnn;" with a value 1 to 255: two-digit, longer and
        // hexadecimal references stay as written.
        if (!is_digit(p[2]) || !is_digit(p[3]) || !is_digit(p[4]) || p[5] != ';') return 0;
        int value = (p[2] - '0') * 100 + (p[3] - '0') * 10 + (p[4] - '0');
        if (value == 0 || value > 255) return 0;
        byte = static_cast<unsigned char>(value);
        return 6;
    }
    // Every name is letters and digits, so the run up to ";" decides.
    std::size_t n = 0;
    while (n <= kLongestName && is_alnum(p[1 + n])) ++n;
    if (n == 0 || n > kLongestName || p[1 + n] != ';') return 0;
    std::string_view name(p + 1, n);
    for (const Entity& e : kEntities) {
        if (e.name.size() != n) continue;
        bool same = e.match_case ? e.name == name : strncasecmp(e.name.data(), name.data(), n) == 0;
        if (same) {
            byte = e.byte;
            return n + 2;
        }
    }
    return 0;
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    return (c >= 'a' && c <= 'f' ? c - 'a' : c - 'A') + 10;
}

constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr uint32_t kReplacement = 0xFFFD;

// A byte for a value of ISO 8859-1, UTF-8 for the rest (what a browser
// sends for it).
void append_code_point(std::string& out, uint32_t cp) {
    if (cp == 0 || cp > kLastCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp <= 0xFF) {
        out += static_cast<char>(cp);
    } else {
        append_utf8(out, cp);
    }
}

// A numeric reference at text[at] ("&#..."): its length, 0 when no digit
// follows. Digits past the largest code point only keep the value there.
std::size_t numeric_reference(std::string_view text, std::size_t at, uint32_t& cp) {
    std::size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t first = i;
    uint32_t value = 0;
    while (i < text.size() && (hex ? is_hex_digit(text[i]) : is_digit(text[i]))) {
        const uint32_t digit =
            hex ? static_cast<uint32_t>(hex_value(text[i])) : static_cast<uint32_t>(text[i] - '0');
        value = std::min<uint32_t>(value * (hex ? 16 : 10) + digit, kLastCodePoint + 1);
        ++i;
    }
    if (i == first) return 0;
    if (i < text.size() && text[i] == ';') ++i;
    cp = value;
    return i - at;
}

// The longest name of the table that the text at text[at + 1] begins with,
// as written (case included); its entry, or null.
const Entity* name_prefix(std::string_view text, std::size_t at) {
    const Entity* best = nullptr;
    const std::string_view rest = text.substr(at + 1);
    for (const Entity& e : kEntities) {
        if (rest.starts_with(e.name) && (best == nullptr || e.name.size() > best->name.size())) {
            best = &e;
        }
    }
    return best;
}

}  // namespace

std::string reference_decoded(std::string_view text, ReferencePlace place) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '#') {
            uint32_t cp = 0;
            if (const std::size_t used = numeric_reference(text, i, cp); used != 0) {
                append_code_point(out, cp);
                i += used;
                continue;
            }
        }
        // With ";": the names of the table under its own rules of case.
        const std::size_t semicolon = text.substr(i + 1, kLongestName + 1).find(';');
        if (semicolon != std::string_view::npos) {
            const std::string named(text.substr(i, semicolon + 2));
            unsigned char byte = 0;
            if (match_reference(named.c_str(), byte) != 0) {
                out += static_cast<char>(byte);
                i += named.size();
                continue;
            }
            if (named == "&apos;") {
                out += '\'';
                i += named.size();
                continue;
            }
        }
        // Without ";": a name as written, unless an attribute value goes on
        // with what could be more of a parameter's name.
        if (const Entity* e = name_prefix(text, i)) {
            const std::size_t end = i + 1 + e->name.size();
            const bool more = end < text.size() && (text[end] == '=' || is_alnum(text[end]));
            if (place == ReferencePlace::kText || !more) {
                out += static_cast<char>(e->byte);
                i = end;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

char* entity_decode(char* text) {
    if (text == nullptr) return nullptr;
    // Past the last ";" no reference can end, so decoding stops there; finding
    // it once keeps a text full of "&" linear.
    const char* last_semicolon = std::strrchr(text, ';');
    if (last_semicolon == nullptr) return text;
    char* read = text;
    char* write = text;
    while (*read != 0) {
        if (*read != '&' || read > last_semicolon) {
            *write++ = *read++;
            continue;
        }
        unsigned char byte = 0;
        std::size_t used = match_reference(read, byte);
        if (used == 0) {
            *write++ = *read++;
        } else {
            *write++ = static_cast<char>(byte);
            read += used;
        }
    }
    *write = 0;
    return text;
}

core::t_string& entity_decode(core::t_string& text) {
    if (text.Data() == nullptr) return text;
    core::t_string decoded(text.View());
    entity_decode(decoded.Data());
    text.Assign(decoded.Text());
    return text;
}

}  // namespace html

/*
 * Tries each domain hint in order against a link segment, lowering only the segment's ASCII
 * letters, so the hints themselves must be written in lowercase to ever match.
 */
#include "net/domain_hints.h"

namespace net {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_at(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(text[at + i]) != word[i]) return false;
    }
    return true;
}

}  // namespace

bool has_domain_hint(std::string_view segment) {
    for (std::string_view hint : domain_hints) {
        if (hint.front() != '.') {
            if (same_at(segment, 0, hint)) return true;
            continue;
        }
        for (std::size_t at = 0; at + hint.size() <= segment.size(); ++at) {
            if (!same_at(segment, at, hint)) continue;
            std::size_t after = at + hint.size();
            // A whole label only: ".co" in "x.company.html" matches at 1 but is followed by "m",
            // so the scan moves on and finds nothing.
            if (after == segment.size() || segment[after] == '.' || segment[after] == ':') {
                return true;
            }
        }
    }
    return false;
}

}  // namespace net

#include "crawl/robots_rules.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "html/form_encoding.h"

namespace crawl {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Hostile files stay cheap to match: a pattern longer than any address we
// send matches nothing of use, and a group of more rules than this is not
// a site's policy but an attack on whoever reads it.
constexpr std::size_t kLongestPattern = 4096;
constexpr std::size_t kMostRules = 10000;
// A delay past this is a site asking not to be crawled at all; it is held
// here so that one host cannot stall a crawl for hours.
constexpr int32_t kLongestCrawlDelayMs = 60000;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool same_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Percent-encoding made comparable, as the RFC asks: escapes of unreserved
// characters decoded, other escapes in upper case, other bytes outside
// printable ASCII encoded. In a pattern "*" and "$" are its own; in a path
// they are data and compare as "%2A" and "%24", as a pattern spells them.
std::string normalised(std::string_view s, bool path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '%' && i + 2 < s.size() && html::hex_digit_value(s[i + 1]) >= 0 &&
            html::hex_digit_value(s[i + 2]) >= 0) {
            const auto byte = static_cast<unsigned char>(html::hex_digit_value(s[i + 1]) * 16 +
                                                         html::hex_digit_value(s[i + 2]));
            if (unreserved(byte)) {
                out += static_cast<char>(byte);
            } else {
                out += '%';
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            }
            i += 2;
        } else if (c <= 0x20 || c >= 0x7F || (path && (c == '*' || c == '$'))) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// "*" any run of bytes, a final "$" the end of the path; otherwise the
// pattern is a prefix. The classic two-place walk: at most one place to go
// back to (the last "*"), so the cost is bounded by the product of the two
// lengths and is linear for patterns with no "*".
bool pattern_matches(std::string_view pattern, std::string_view path) {
    bool anchored = false;
    if (!pattern.empty() && pattern.back() == '$') {
        anchored = true;
        pattern.remove_suffix(1);
    }
    std::size_t p = 0;
    std::size_t s = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_s = 0;
    while (true) {
        if (p == pattern.size() && (!anchored || s == path.size())) return true;
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_s = s;
            continue;
        }
        if (p < pattern.size() && s < path.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
            continue;
        }
        if (star == std::string_view::npos || star_s >= path.size()) return false;
        p = star + 1;
        s = ++star_s;
    }
}

struct Line {
    std::string_view key;
    std::string_view value;
};

// "key: value # comment"; a line without ":" has no key.
Line read_line(std::string_view line) {
    line = line.substr(0, line.find('#'));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    return {trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))};
}

// How well a user-agent line names us: the length of its value when that is
// a prefix of our token (ignoring case), 0 for "*", -1 when it names
// another crawler.
int agent_match(std::string_view value, std::string_view token) {
    if (value == "*") return 0;
    std::size_t end = 0;
    while (end < value.size() && (std::isalpha(static_cast<unsigned char>(value[end])) != 0 ||
                                  value[end] == '_' || value[end] == '-')) {
        ++end;
    }
    value = value.substr(0, end);
    if (value.empty() || value.size() > token.size()) return -1;
    return same_nocase(value, token.substr(0, value.size())) ? static_cast<int>(value.size()) : -1;
}

int32_t delay_ms(std::string_view value) {
    char* end = nullptr;
    const std::string text(value);
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(seconds) || seconds < 0) return -1;
    return static_cast<int32_t>(std::min(seconds * 1000.0, double(kLongestCrawlDelayMs)));
}

}  // namespace

std::string product_token(std::string_view user_agent) {
    user_agent = trimmed(user_agent);
    return std::string(user_agent.substr(0, user_agent.find_first_of("/ \t")));
}

RobotsRules parse_robots(std::string_view text, std::string_view token) {
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    // Each line's group: the best user-agent match of its group's lines.
    struct Group {
        int match = -1;
        std::vector<RobotsRule> rules;
        int32_t delay = -1;
    };
    Group best;
    Group current;
    bool in_agents = false;  // the lines just read were user-agent lines
    auto close_group = [&] {
        if (current.match < 0) return;
        if (current.match > best.match) {
            best = std::move(current);
        } else if (current.match == best.match) {
            // Groups for the same agent are one group.
            best.rules.insert(best.rules.end(), current.rules.begin(), current.rules.end());
            if (best.delay < 0) best.delay = current.delay;
        }
    };
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const Line line = read_line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.key.empty()) continue;
        if (same_nocase(line.key, "user-agent")) {
            if (!in_agents) {
                close_group();
                current = Group{};
            }
            in_agents = true;
            current.match = std::max(current.match, agent_match(line.value, token));
            continue;
        }
        in_agents = false;
        const bool allow = same_nocase(line.key, "allow");
        if (allow || same_nocase(line.key, "disallow")) {
            // An empty Disallow allows everything: no rule.
            if (!line.value.empty() && line.value.size() <= kLongestPattern &&
                current.rules.size() < kMostRules) {
                current.rules.push_back({normalised(line.value, false), allow});
            }
        } else if (same_nocase(line.key, "crawl-delay")) {
            if (current.delay < 0) current.delay = delay_ms(line.value);
        }
    }
    close_group();
    RobotsRules out;
    out.verdict = RobotsVerdict::kRules;
    if (best.match >= 0) {
        out.rules = std::move(best.rules);
        out.crawl_delay_ms = best.delay;
    }
    return out;
}

bool robots_allows(const RobotsRules& rules, std::string_view path) {
    if (rules.verdict == RobotsVerdict::kAllowAll) return true;
    if (path.empty()) path = "/";
    if (path == "/robots.txt") return true;
    if (rules.verdict == RobotsVerdict::kDisallowAll) return false;
    const std::string target = normalised(path, true);
    // The longest matching pattern decides; on a tie Allow wins.
    std::size_t longest = 0;
    bool allowed = true;
    bool any = false;
    for (const RobotsRule& rule : rules.rules) {
        if (!pattern_matches(rule.pattern, target)) continue;
        const std::size_t length = rule.pattern.size();
        if (!any || length > longest || (length == longest && rule.allow && !allowed)) {
            longest = length;
            allowed = rule.allow;
            any = true;
        }
    }
    return allowed;
}

}  // namespace crawl

// A site's robots.txt as RFC 9309 reads it: the group that applies to our
// product token (the longest user-agent line that is a prefix of it, else
// "*"), its Allow and Disallow rules with "*" and "$", the longest match
// deciding, and the Crawl-delay a site may ask for. The text is outside
// input: any bytes, any size the caller allows; reading is linear and
// matching never backtracks without bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crawl {

// What a fetch of robots.txt said.
enum class RobotsVerdict {
    kRules,       // an answer 2xx: its rules
    kAllowAll,    // 4xx, or no file: everything may be fetched
    kDisallowAll  // 5xx or unreachable: nothing, for this crawl
};

struct RobotsRule {
    std::string pattern;  // percent-encoding normalised, "*" and a final "$" kept
    bool allow = false;
};

struct RobotsRules {
    RobotsVerdict verdict = RobotsVerdict::kAllowAll;
    std::vector<RobotsRule> rules;
    int32_t crawl_delay_ms = -1;  // -1: none asked for
};

// The product token of a user agent text: its first word up to "/" or a
// blank ("Dravonel/1.2 (X11)" -> "Dravonel").
std::string product_token(std::string_view user_agent);

// The rules of the group that applies to product_token; a BOM, any line
// ends, comments and unknown lines are taken in stride.
RobotsRules parse_robots(std::string_view text, std::string_view product_token);

// Whether the rules let a crawler fetch the path (with its query) of an
// address; "/robots.txt" itself always may be.
bool robots_allows(const RobotsRules& rules, std::string_view path);

}  // namespace crawl

// Link types: what a link points at, judged from its address. The crawl
// engine and the rules decide from them what to follow and what to collect.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace net {

using link_type = int32_t;

inline constexpr link_type kLinkOther = 0;
inline constexpr link_type kLinkPage = 1;
inline constexpr link_type kLinkImage = 2;
inline constexpr link_type kLinkAudio = 3;
inline constexpr link_type kLinkVideo = 4;
inline constexpr link_type kLinkFile = 5;
inline constexpr link_type kLinkEmail = 6;
// Callers' tables may use the codes 1 to this.
inline constexpr link_type kLinkCallerLast = 7;

// An extension pattern with its dot (".mp3"). An upper-case X matches any
// digit, every other character matches without regard to case, and a
// pattern matches only the whole extension: ".rXX" matches ".r01".
struct LinkTypePattern {
    std::string_view pattern;
    link_type type;
};

bool extension_matches(std::string_view extension, std::string_view pattern);

// The type of the first pattern of a caller's table that matches; the table
// ends at its first entry whose type is outside 1 to 7 (or at its end).
// kLinkOther when none matches.
link_type match_caller_table(std::span<const LinkTypePattern> table, std::string_view extension);

// The built-in table, in the order it is tried.
std::span<const LinkTypePattern> builtin_link_types();
link_type match_builtin_table(std::string_view extension);

}  // namespace net

// The fixed set of tags the crawl engine tells apart, by numeric id. Names
// are compared without regard to case. The table is sorted once, on first
// use, and searched by bisection.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace html {

struct TagEntry {
    std::string_view name;  // upper case; the comment openers begin with "!"
    int32_t id;
};

// Ids the crawl engine acts on; the table holds 91 tags with ids 1 to 91.
inline constexpr int32_t kTagText = 0;  // a run of text between tags
inline constexpr int32_t kTagTR = 5;
inline constexpr int32_t kTagTABLE = 8;
inline constexpr int32_t kTagA = 10;
inline constexpr int32_t kTagUL = 14;
inline constexpr int32_t kTagOL = 15;
inline constexpr int32_t kTagIMG = 32;
inline constexpr int32_t kTagLI = 33;
inline constexpr int32_t kTagBASE = 49;
inline constexpr int32_t kTagDIR = 63;
inline constexpr int32_t kTagFRAME = 68;
inline constexpr int32_t kTagMENU = 77;
inline constexpr int32_t kTagComment = 95;  // "<!--" and longer runs of dashes

// The 94 entries and an entry of empty name and id 0 that is never matched,
// sorted by name without regard to case (the empty entry comes first).
std::span<const TagEntry> tag_table();

// The id of a tag name; -1 when the table has no such tag (the empty name
// included).
int32_t tag_lookup(std::string_view name);

}  // namespace html

/*
 * Maps tag names to the fixed ids of one list, without regard to case. Three views of that list
 * are built on first use and kept for the run: a copy sorted by case-free name, which tag_table
 * hands out; the names of one to eight bytes packed into sorted 64-bit keys, which tag_lookup
 * bisects; and the longer names, which it scans. C++ initializes each function-local static once,
 * even when first calls overlap.
 */
#include "html/tag_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace html {

namespace {

// kUnsorted lists exactly this many: 91 named tags, three comment openers sharing id 95, and the
// empty entry.
constexpr std::size_t kTags = 95;

constexpr std::array<TagEntry, kTags> kUnsorted = {{
    {"FORM", 1},      {"INPUT", 2},     {"TEXTAREA", 3},    {"TD", 4},        {"TR", 5},
    {"B", 6},         {"P", 7},         {"TABLE", 8},       {"TH", 9},        {"A", 10},
    {"BR", 11},       {"I", 12},        {"U", 13},          {"UL", 14},       {"OL", 15},
    {"CENTER", 16},   {"HTML", 17},     {"BODY", 18},       {"TBODY", 19},    {"FONT", 20},
    {"HR", 21},       {"DIV", 22},      {"SELECT", 23},     {"OPTION", 24},   {"NOBR", 25},
    {"HEAD", 26},     {"TITLE", 27},    {"META", 28},       {"STYLE", 29},    {"SCRIPT", 30},
    {"NOSCRIPT", 31}, {"IMG", 32},      {"LI", 33},         {"STRONG", 34},   {"PRE", 35},
    {"H1", 36},       {"H2", 37},       {"H3", 38},         {"H4", 39},       {"H5", 40},
    {"H6", 41},       {"THEAD", 42},    {"IFRAME", 43},     {"ABBR", 44},     {"ACRONYM", 45},
    {"ADDRESS", 46},  {"APPLET", 47},   {"AREA", 48},       {"BASE", 49},     {"BASEFONT", 50},
    {"BDO", 51},      {"BIG", 52},      {"BLOCKQUOTE", 53}, {"BUTTON", 54},   {"CAPTION", 55},
    {"CITE", 56},     {"CODE", 57},     {"COL", 58},        {"COLGROUP", 59}, {"DD", 60},
    {"DEL", 61},      {"DFN", 62},      {"DIR", 63},        {"DL", 64},       {"DT", 65},
    {"EM", 66},       {"FIELDSET", 67}, {"FRAME", 68},      {"FRAMESET", 69}, {"INS", 70},
    {"ISINDEX", 71},  {"KBD", 72},      {"LABEL", 73},      {"LEGEND", 74},   {"LINK", 75},
    {"MAP", 76},      {"MENU", 77},     {"OBJECT", 78},     {"OPTGROUP", 79}, {"PARAM", 80},
    {"Q", 81},        {"S", 82},        {"SAMP", 83},       {"SMALL", 84},    {"SPAN", 85},
    {"STRIKE", 86},   {"SUB", 87},      {"SUP", 88},        {"TFOOT", 89},    {"TT", 90},
    {"VAR", 91},      {"!--", 95},      {"!---", 95},       {"!----", 95},    {"", 0},
}};

// Ten, the length of BLOCKQUOTE, the only name past eight bytes.
constexpr std::size_t kLongestName = [] {
    std::size_t longest = 0;
    for (const TagEntry& e : kUnsorted) longest = std::max(longest, e.name.size());
    return longest;
}();

// Only ASCII a to z are raised; any other byte passes unchanged.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// <0, 0, >0 like strcmp, without regard to case.
int compare_nocase(std::string_view a, std::string_view b) {
    // Equal prefixes put the shorter name first, so "B" sorts before "BR" and the empty name
    // before all.
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(upper(a[i]));
        auto cb = static_cast<unsigned char>(upper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

const std::array<TagEntry, kTags>& sorted_table() {
    // Sorted on the first use of any tokenizer, once per run.
    static const std::array<TagEntry, kTags> table = [] {
        std::array<TagEntry, kTags> t = kUnsorted;
        std::stable_sort(t.begin(), t.end(), [](const TagEntry& a, const TagEntry& b) {
            return compare_nocase(a.name, b.name) < 0;
        });
        return t;
    }();
    return table;
}

// Names of up to eight bytes, packed into a number in their order (the
// first byte highest), so that numbers sort as the names do.
constexpr std::size_t kPackedName = 8;

struct PackedTag {
    uint64_t key;
    int32_t id;
};

// Example: "TD" packs to 0x5444 shifted left 48 bits, with its bytes on top and zeros below. A
// zero byte sorts under any name byte, so "B" stays below "BR" as in compare_nocase. Names must be
// at most eight bytes.
uint64_t packed(std::string_view upper_name) {
    uint64_t key = 0;
    for (char c : upper_name) key = (key << 8) | static_cast<unsigned char>(c);
    return key << (8 * (kPackedName - upper_name.size()));
}

const std::vector<PackedTag>& packed_table() {
    static const std::vector<PackedTag> table = [] {
        std::vector<PackedTag> t;
        for (const TagEntry& e : kUnsorted) {
            // Leaving out the empty entry keeps a key of zero out of the table.
            if (!e.name.empty() && e.name.size() <= kPackedName)
                t.push_back({packed(e.name), e.id});
        }
        std::sort(t.begin(), t.end(),
                  [](const PackedTag& a, const PackedTag& b) { return a.key < b.key; });
        return t;
    }();
    return table;
}

// With this list it holds BLOCKQUOTE alone, so the scan makes one comparison.
const std::vector<TagEntry>& long_names() {
    static const std::vector<TagEntry> names = [] {
        std::vector<TagEntry> n;
        for (const TagEntry& e : kUnsorted) {
            if (e.name.size() > kPackedName) n.push_back(e);
        }
        return n;
    }();
    return names;
}

}  // namespace

std::span<const TagEntry> tag_table() {
    return sorted_table();
}

int32_t tag_lookup(std::string_view name) {
    // Every tag of every page is looked up. A name of up to eight letters
    // is packed, in upper case as the table's names are, into one number
    // and searched among numbers; the one longer tag is compared as text.
    if (name.empty() || name.size() > kLongestName) return -1;
    // The key is built for every length but used only up to eight bytes; the loop still rejects a
    // zero byte in a longer name.
    uint64_t key = 0;
    for (char c : name) {
        if (c == 0) return -1;  // no tag holds one; it would pack like a shorter name
        key = (key << 8) | static_cast<unsigned char>(upper(c));
    }
    if (name.size() > kPackedName) {
        for (const TagEntry& e : long_names()) {
            if (compare_nocase(e.name, name) == 0) return e.id;
        }
        return -1;
    }
    // Pads with zeros as packed does, so "td" and "TD" share a key. "TABL" starts like "TABLE" but
    // differs in its fifth byte, so lower_bound finds no equal key and the answer is -1.
    key <<= 8 * (kPackedName - name.size());
    const auto& packed = packed_table();
    const auto found = std::lower_bound(packed.begin(), packed.end(), key,
                                        [](const PackedTag& t, uint64_t k) { return t.key < k; });
    return found != packed.end() && found->key == key ? found->id : -1;
}

}  // namespace html

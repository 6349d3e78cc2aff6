/*
 * Tests the tag table and its lookup. The table must hold 95 entries sorted by name, with an empty
 * entry of id 0 first, and every call must return the same storage. Lookup ignores case, maps
 * comment openers with one or more dashes to 95, and gives -1 for empty names, prefixes, longer
 * names, unknown names and names holding a zero byte.
 */
#include "html/tag_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Folds only ASCII A to Z; every other byte passes through unchanged.
std::string lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

TEST(TagTable, SortedOnceWithTheEmptyEntryFirst) {
    auto table = html::tag_table();
    ASSERT_EQ(table.size(), 95U);
    EXPECT_EQ(table.front().name, "");
    EXPECT_EQ(table.front().id, 0);
    for (std::size_t i = 1; i < table.size(); ++i) {
        // Strict less-than also proves that no name appears twice.
        EXPECT_LT(table[i - 1].name, table[i].name);
    }
    // The same data pointer on a second call shows the table is not rebuilt.
    EXPECT_EQ(html::tag_table().data(), table.data());
}

TEST(TagTable, EveryNameIsFoundInAnyCase) {
    for (const html::TagEntry& entry : html::tag_table()) {
        // The empty entry is skipped because looking up "" gives -1, not its id of 0.
        if (entry.name.empty()) continue;
        EXPECT_EQ(html::tag_lookup(entry.name), entry.id) << entry.name;
        EXPECT_EQ(html::tag_lookup(lower(entry.name)), entry.id) << entry.name;
    }
}

TEST(TagTable, Lookup) {
    const struct {
        std::string_view name;
        int id;
    } cases[] = {
        {"FORM", 1},
        {"a", 10},
        {"tBoDy", 19},
        {"IMG", 32},
        {"li", 33},
        {"H6", 41},
        {"FRAME", 68},
        {"VAR", 91},
        {"!--", 95},
        {"!---", 95},
        {"!----", 95},
        // The empty name, prefixes and longer names are no tags.
        {"", -1},
        {"!", -1},
        {"!-", -1},
        {"AB", -1},
        {"TABLES", -1},
        {"NAV", -1},
        {"H7", -1},
        {"ZZZZ", -1},
        {"BLOCKQUOTES", -1},
        {"blockQuote", 53},
        {"TEXTAREA", 3},
        {"TEXTAREAS", -1},
        // A zero byte is no letter of any tag, not the end of the name.
        {std::string_view("A\0", 2), -1},
        {std::string_view("TD\0\0\0\0\0\0", 8), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(html::tag_lookup(c.name), c.id) << c.name;
}

}  // namespace

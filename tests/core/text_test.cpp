/*
 * Tests the C-string helpers: in-place replacement within a buffer limit, case-insensitive search,
 * wildcard matching, trimming and splitting, bounded copies, numbered file names, path clean-up,
 * number and date formatting, and the heap helpers. Most cases call one helper and compare the
 * text it returns. Several also check the null, empty and too-small inputs each helper must
 * tolerate.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

TEST(Text, ReplaceEveryOccurrenceByCallingAgain) {
    char text[32] = "aXbXc";
    char* at = text;
    // The returned pointer is where the next search starts, and the size passed is the room left
    // from there to the end of text; a null return ends the loop.
    while ((at = core::text_replace(at, sizeof text - (at - text), "X", "YY")) != nullptr) {
    }
    EXPECT_STREQ(text, "aYYbYYc");
    // An empty or null search text, or a null buffer, yields null, which also ends such loops.
    EXPECT_EQ(core::text_replace(text, sizeof text, "", "z"), nullptr);
    EXPECT_EQ(core::text_replace(text, sizeof text, nullptr, "z"), nullptr);
    EXPECT_EQ(core::text_replace(nullptr, 0, "a", "z"), nullptr);
    // Absent replacement counts as empty; collapsing calls again from the start.
    char spaces[32] = "a    b";
    while (core::text_replace(spaces, sizeof spaces, "  ", " ") != nullptr) {
    }
    EXPECT_STREQ(spaces, "a b");
    char gone[8] = "abc";
    core::text_replace(gone, sizeof gone, "b", nullptr);
    EXPECT_STREQ(gone, "ac");
}

TEST(Text, ReplaceRefusesToOverrunTheBuffer) {
    char text[6] = "abc";
    // text holds 6 bytes, so turning "abc" into "a1234c" would need 7 with the terminator and is
    // refused, leaving text unchanged; "a123c" needs exactly 6 and fits.
    EXPECT_EQ(core::text_replace(text, sizeof text, "b", "1234"), nullptr);
    EXPECT_STREQ(text, "abc");
    EXPECT_NE(core::text_replace(text, sizeof text, "b", "123"), nullptr);
    EXPECT_STREQ(text, "a123c");
    char mixed[16] = "Some MP3 here";
    // Matching ignores case, but the replacement is written exactly as given.
    EXPECT_NE(core::text_replace_nocase(mixed, sizeof mixed, "mp3", "ogg"), nullptr);
    EXPECT_STREQ(mixed, "Some ogg here");
}

TEST(Text, FindNocase) {
    const char* text = "Hello World";
    EXPECT_EQ(core::text_find_nocase(text, "WORLD"), text + 6);
    // An empty needle finds nothing rather than matching at the start.
    EXPECT_EQ(core::text_find_nocase(text, ""), nullptr);
    EXPECT_EQ(core::text_find_nocase(text, "worlds"), nullptr);
    EXPECT_EQ(core::text_find_nocase(static_cast<const char*>(nullptr), "a"), nullptr);
    // Long texts of near-matches end in reasonable time and without reading past the end.
    std::string hay(150000, 'a');
    // Nearly every position matches the first two characters and then fails on the third.
    EXPECT_EQ(core::text_find_nocase(hay.c_str(), "aab"), nullptr);
}

TEST(Text, WildcardMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // "?" needs exactly one character and "*" any run, including none; letters match regardless of
    // case, and the pattern must cover the whole text, so "*abc" fails on "abcx".
    const Case cases[] = {
        {"Track01.MP3", "*.mp3", true},
        {"abc", "a?c", true},
        {"ab", "a?", true},
        {"abcx", "*abc", false},
        {"a", "a?", false},
        {"anything", "*", true},
        {"song.mp3", "s*g.*", true},
        {"", "", true},
        {"x", "", false},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"aXbYc", "a*b*c", true},
        {"ab", "a*?", true},
        {"a", "a*?", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::text_wildcard_match(c.text, c.pattern), c.match)
            << c.text << " ~ " << c.pattern;
    }
}

TEST(Text, TrimUpperSplitCount) {
    // Spaces, carriage returns and line feeds are removed from both ends; an all-blank string
    // trims to empty.
    char text[] = "  \r\n some words \n\r ";
    EXPECT_STREQ(core::text_trim(text), "some words");
    char right[] = "x  \n";
    EXPECT_STREQ(core::text_trim_right(right), "x");
    char blank[] = " \r\n";
    EXPECT_STREQ(core::text_trim(blank), "");
    char up[] = "mixed Case 9";
    EXPECT_STREQ(core::text_upper(up), "MIXED CASE 9");
    char dollars[] = "a$b$c";
    // Each "$" is overwritten with a terminator in place, so the parts are read at offsets 0, 2
    // and 4.
    core::text_split_dollar(dollars);
    EXPECT_STREQ(dollars, "a");
    EXPECT_STREQ(dollars + 2, "b");
    EXPECT_STREQ(dollars + 4, "c");
    // Adjacent separators each count, and a null text counts zero.
    EXPECT_EQ(core::text_count_char("a,b,,c", ','), 3);
    EXPECT_EQ(core::text_count_char(nullptr, ','), 0);
}

TEST(Text, QuotesAndMarkup) {
    const char* tag = "a href=\"x>y\" title='p>q'>rest";
    // The ">" characters inside double- and single-quoted values are passed over, so the first
    // unquoted one is the one before "rest".
    EXPECT_STREQ(core::text_find_unquoted(tag, '>'), ">rest");
    const char* broken = "a \"never closed\n>after";
    // An unclosed quote ends at the line break, after which ">" counts again.
    EXPECT_STREQ(core::text_find_unquoted(broken, '>'), ">after");
    EXPECT_EQ(core::text_find_unquoted("\"only > quoted\"", '>'), nullptr);
    // Leading whitespace and complete tags are skipped; a tag with no closing ">" is left in
    // place.
    EXPECT_STREQ(core::text_skip_markup("  <b> <i>\r\ntext<b>"), "text<b>");
    EXPECT_STREQ(core::text_skip_markup(" <b unclosed"), "<b unclosed");
}

TEST(Text, ListContainsNocase) {
    // The list is comma-separated, and each non-empty item is sought inside the text ignoring
    // case; empty items never match, so a list of only commas is false.
    EXPECT_TRUE(core::text_list_contains_nocase("Live at the BBC", "studio,bbc"));
    EXPECT_FALSE(core::text_list_contains_nocase("Live at the BBC", "studio,,demo"));
    EXPECT_FALSE(core::text_list_contains_nocase("anything", ""));
    EXPECT_FALSE(core::text_list_contains_nocase("anything", ",,"));
    EXPECT_TRUE(core::text_list_contains_nocase("anything", ",thin,"));
}

TEST(Text, CopiesAreCutToTheirBuffer) {
    char small[4];
    // The destination size caps the copy, so 4 bytes hold 3 characters and the terminator; a
    // negative count or a null source gives an empty string.
    EXPECT_STREQ(core::text_copy_n(small, sizeof small, "abcdef", 10), "abc");
    EXPECT_STREQ(core::text_copy_n(small, sizeof small, "abcdef", 2), "ab");
    EXPECT_STREQ(core::text_copy_n(small, sizeof small, "abcdef", -1), "");
    EXPECT_STREQ(core::text_copy_n(small, sizeof small, nullptr, 2), "");
    char buf[32];
    // Copying stops at the separator, or takes the whole text when there is none; the _n form also
    // stops after n characters.
    EXPECT_STREQ(core::text_copy_until(buf, sizeof buf, "key=value", '='), "key");
    EXPECT_STREQ(core::text_copy_until(buf, sizeof buf, "no separator", '='), "no separator");
    EXPECT_STREQ(core::text_copy_until_n(buf, sizeof buf, "key=value", '=', 2), "ke");
    // A word ends at a space or at a line break.
    EXPECT_STREQ(core::text_copy_word(buf, sizeof buf, "first second"), "first");
    EXPECT_STREQ(core::text_copy_word(buf, sizeof buf, "line\r\nnext"), "line");
    char joined[8] = "ab";
    // "ab" in an 8-byte buffer leaves room for only 5 more characters, so the append stops at "g"
    // before reaching ";".
    EXPECT_STREQ(core::text_append_until(joined, sizeof joined, "cdefghij;k", ';'), "abcdefg");
}

TEST(Text, NumberedNames) {
    struct Case {
        const char* name;
        int n;
        const char* expected;
    };
    // The number goes before the last dot and replaces a "(n)" already there; "odd(" has no
    // closing parenthesis, so it is kept and another number added.
    const Case cases[] = {
        {"song.mp3", 2, "song(2).mp3"}, {"song(1).mp3", 3, "song(3).mp3"},
        {"readme", 4, "readme(4)"},     {"a.b.c", 1, "a.b(1).c"},
        {"odd(.txt", 5, "odd((5).txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::text_numbered_name(c.name, c.n), c.expected);
}

TEST(Text, Paths) {
    EXPECT_STREQ(core::text_url_file_name("http://h/a/b.mp3"), "b.mp3");
    EXPECT_EQ(core::text_url_file_name("nofile"), nullptr);
    struct Case {
        const char* in;
        const char* out;
    };
    // Backslashes become slashes, repeated slashes collapse, "." parts vanish and ".." removes the
    // part before it; at the root ".." is dropped, while a leading relative ".." and a trailing
    // slash are kept.
    const Case cases[] = {
        {"out\\Crawl.xml", "out/Crawl.xml"},
        {"a//b///c", "a/b/c"},
        {"a/b/../c", "a/c"},
        {"./a/./b", "a/b"},
        {"/x/../../y", "/y"},
        {"../up", "../up"},
        {"a/", "a/"},
    };
    for (const Case& c : cases) EXPECT_EQ(core::path_normalise(c.in), c.out) << c.in;
    EXPECT_EQ(core::path_join("Download", "song.mp3"), "Download/song.mp3");
    // The joined path is normalised, so the doubled slash and the ".." in the second part
    // disappear; a null part leaves just the other.
    EXPECT_EQ(core::path_join("Download/", "/sub/../song.mp3"), "Download/song.mp3");
    EXPECT_EQ(core::path_join(nullptr, "b"), "b");
    EXPECT_EQ(core::path_join("a", nullptr), "a");
}

TEST(Text, NumbersAndDates) {
    EXPECT_EQ(core::int_to_text(-42), "-42");
    EXPECT_EQ(core::int_to_text(0), "0");
    // Time zero is printed as all zeros rather than as a real date.
    EXPECT_EQ(core::date_to_text(0, true), "00/00/00 00:00:00");
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 13;
    when.tm_min = 5;
    when.tm_sec = 9;
    // With tm_isdst at -1, mktime works out daylight saving itself, so the local time read back is
    // 13:05:09.
    when.tm_isdst = -1;
    std::time_t t = std::mktime(&when);
    // true gives month/day/year and false gives day/month/year, both with two-digit years.
    EXPECT_EQ(core::date_to_text(t, true), "03/07/24 13:05:09");
    EXPECT_EQ(core::date_to_text(t, false), "07/03/24 13:05:09");
}

TEST(Text, HeapTexts) {
    char* copy = core::text_dup("abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc");
    // mem_release reports whether it had a block to free, so null gives false.
    EXPECT_TRUE(core::mem_release(copy));
    EXPECT_FALSE(core::mem_release(nullptr));
    EXPECT_EQ(core::text_dup(nullptr), nullptr);
    // A null block is allocated afresh.
    void* block = core::mem_resize(nullptr, 10);
    ASSERT_NE(block, nullptr);
    std::memset(block, 'x', 11);
    block = core::mem_resize(block, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<char*>(block)[10], 'x');
    // Resizing to zero returns null.
    EXPECT_EQ(core::mem_resize(block, 0), nullptr);
}

}  // namespace

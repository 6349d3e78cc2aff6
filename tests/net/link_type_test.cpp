/*
 * Checks the extension matching that link classification rests on. `extension_matches` compares
 * case-insensitively, and each "X" in a pattern takes exactly one digit. `match_builtin_table`
 * maps an extension to a link type from a built-in table of 46 entries. `match_caller_table` reads
 * a caller's table only up to the first entry whose type is out of range.
 */
#include "net/link_type.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// An "X" is neither a literal nor a letter: ".rxx" and ".rX1" fail against ".rXX". Lengths must
// agree, so ".r1" and ".r001" fail. The empty pair matches.
TEST(LinkType, PatternMatch) {
    const struct {
        const char* extension;
        const char* pattern;
        bool match;
    } cases[] = {
        {".mp3", ".mp3", true},   {".MP3", ".mp3", true}, {".Mp3", ".MP3", true},
        {".r01", ".rXX", true},   {".R99", ".rXX", true}, {".rxx", ".rXX", false},
        {".rX1", ".rXX", false},  {".r1", ".rXX", false}, {".r001", ".rXX", false},
        {".exe", ".exe", true},   {".eXe", ".exe", true}, {".mp", ".mp3", false},
        {".mp3x", ".mp3", false}, {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::extension_matches(c.extension, c.pattern), c.match)
            << c.extension << " ~ " << c.pattern;
    }
}

// Extensions missing from the table, such as ".ogg" and ".php", come back as kLinkOther.
TEST(LinkType, BuiltinTable) {
    const struct {
        const char* extension;
        net::link_type type;
    } cases[] = {
        {".html", net::kLinkPage},  {".smx", net::kLinkPage},  {".XML", net::kLinkPage},
        {".jpeg", net::kLinkImage}, {".png", net::kLinkImage}, {".mp3", net::kLinkAudio},
        {".ra", net::kLinkAudio},   {".wma", net::kLinkAudio}, {".mpg", net::kLinkVideo},
        {".flx", net::kLinkVideo},  {".r01", net::kLinkFile},  {".rar", net::kLinkFile},
        {".0", net::kLinkFile},     {".doc", net::kLinkFile},  {".ogg", net::kLinkOther},
        {".php", net::kLinkOther},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::match_builtin_table(c.extension), c.type) << c.extension;
    EXPECT_EQ(net::builtin_link_types().size(), 46U);
}

// The {"", 0} entry ends the table, so ".zip" after it is never seen and falls to kLinkOther. Type
// 7 still counts as in range, while a first entry of type 8 ends the table at once and hides ".b".
TEST(LinkType, CallerTableEndsAtATypeOutOfRange) {
    const std::array<net::LinkTypePattern, 4> table = {{
        {".mp3", 7},
        {".ogg", net::kLinkAudio},
        {"", 0},
        {".zip", net::kLinkImage},
    }};
    EXPECT_EQ(net::match_caller_table(table, ".mp3"), 7);
    EXPECT_EQ(net::match_caller_table(table, ".OGG"), net::kLinkAudio);
    EXPECT_EQ(net::match_caller_table(table, ".zip"), net::kLinkOther);
    const std::array<net::LinkTypePattern, 2> eight = {{{".a", 8}, {".b", 1}}};
    EXPECT_EQ(net::match_caller_table(eight, ".b"), net::kLinkOther);
}

}  // namespace

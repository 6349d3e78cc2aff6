/*
 * Tests core::ctext, a growable C string. The tests cover its empty state before any text, and
 * assigning or appending text whole, counted, or up to a stop character. They also cover replace,
 * which grows the string first, printf-style format, recomputing the length after direct writes
 * through data(), and moving.
 */
#include "core/ctext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CText, FreshAndAbsent) {
    // A default ctext has no block, yet text() still gives "" and length 0. create(10) reserves a
    // capacity of 10 with empty text.
    core::ctext t;
    EXPECT_FALSE(t.is_set());
    EXPECT_STREQ(t.text(), "");
    EXPECT_EQ(t.length(), 0);
    ASSERT_TRUE(t.create(10));
    EXPECT_EQ(t.capacity(), 10);
    EXPECT_EQ(t.length(), 0);
    EXPECT_STREQ(t.text(), "");
}

TEST(CText, AssignNZeroEmptiesThenAppendGrows) {
    core::ctext t;
    t.assign("hello");
    EXPECT_EQ(t.length(), 5);
    // A count of zero empties the text rather than leaving it unchanged, unlike a null pointer
    // below.
    t.assign_n("hello", 0);
    EXPECT_STREQ(t.text(), "");
    EXPECT_EQ(t.length(), 0);
    t.append("x");
    EXPECT_STREQ(t.text(), "x");
    EXPECT_EQ(t.length(), 1);
    t.assign(nullptr);  // absent: unchanged
    EXPECT_STREQ(t.text(), "x");
}

TEST(CText, PiecesUntilACharacter) {
    core::ctext t;
    // The copy stops before the stop character, takes the whole string when the character is
    // absent, and the optional third argument caps it at 3 characters.
    t.assign_until("Host: example\r\n", '\r');
    EXPECT_STREQ(t.text(), "Host: example");
    t.assign_until("no stop", '\r');
    EXPECT_STREQ(t.text(), "no stop");
    t.assign_until("abcdef", 'z', 3);
    EXPECT_STREQ(t.text(), "abc");
    t.append_until("def;ghi", ';');
    EXPECT_STREQ(t.text(), "abcdef");
    t.append_n("ghijk", 2);
    EXPECT_STREQ(t.text(), "abcdefgh");
    // Appending its own text must survive growth of the buffer: 8 plus 8 is 16 characters.
    t.append(t.text());  // its own text
    EXPECT_STREQ(t.text(), "abcdefghabcdefgh");
    EXPECT_EQ(t.length(), 16);
}

TEST(CText, ReplaceGrowsFirst) {
    core::ctext t;
    t.assign("GET $PATH HTTP/1.0");
    ASSERT_TRUE(t.replace("$PATH", "/a/rather/long/path/that/needs/more/room"));
    EXPECT_STREQ(t.text(), "GET /a/rather/long/path/that/needs/more/room HTTP/1.0");
    EXPECT_EQ(t.length(), static_cast<int32_t>(std::strlen(t.text())));
    EXPECT_FALSE(t.replace("$MISSING", "x"));
}

TEST(CText, FormatAndSync) {
    core::ctext t;
    // format returns the length written, "host:80" being 7. The 5000-character argument plus "!"
    // gives 5001, so the buffer grows as needed.
    EXPECT_EQ(t.format("%s:%d", "host", 80), 7);
    EXPECT_STREQ(t.text(), "host:80");
    std::string big(5000, 'q');
    EXPECT_EQ(t.format("%s!", big.c_str()), 5001);
    EXPECT_EQ(std::string(t.text()), big + "!");
    // Writing through data() leaves the stored length stale; sync_length recounts it up to the
    // terminator, giving 3.
    t.data()[3] = 0;
    t.sync_length();
    EXPECT_EQ(t.length(), 3);
}

TEST(CText, MoveKeepsTheBlock) {
    core::ctext a;
    a.assign("moved");
    core::ctext b(std::move(a));
    EXPECT_STREQ(b.text(), "moved");
    EXPECT_FALSE(a.is_set());  // NOLINT(bugprone-use-after-move)
}

}  // namespace

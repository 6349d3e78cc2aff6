/*
 * Tests t_string and ByteBuffer, which hold a run of 0-terminated texts with a write position and
 * a read position. Size counts every byte including terminators, and Text shows only the first
 * text. Append adds a new text after the last terminator, and Read_Text walks the texts in order.
 * Short texts sit in inline storage and longer ones on the heap, growing by a step. The tests also
 * cover clamped Sub_String, Insert, Erase and Resize; little-endian ints and framed blocks;
 * damaged streams; writes of a buffer's own bytes while it reallocates; and Format with its buffer
 * and live count.
 */
#include "core/t_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

using core::ByteBuffer;
using core::t_string;

namespace {

TEST(TString, EmptyAssignUsesInlineStorage) {
    t_string s;
    EXPECT_FALSE(s.Is_Set());
    EXPECT_STREQ(s.Text(), "");
    s.Assign("");
    EXPECT_TRUE(s.Uses_Inline());
    // Even the empty text takes one byte, its terminator, so Size and Write_Pos are 1.
    EXPECT_EQ(s.Size(), 1);
    EXPECT_EQ(s.Write_Pos(), 1);
    EXPECT_STREQ(s.Text(), "");
}

TEST(TString, ShortTextsStayInlineAndLongOnesMoveToTheHeap) {
    t_string s;
    s.Assign("ab");
    EXPECT_TRUE(s.Uses_Inline());
    s.Assign("abc");  // 4 bytes with the terminator: no longer fits
    EXPECT_FALSE(s.Uses_Inline());
    EXPECT_STREQ(s.Text(), "abc");
    // The heap block holds the 4 needed bytes plus a 256-byte growth step.
    EXPECT_EQ(s.Capacity(), 4 + 256);
}

TEST(TString, AppendedTextsFormAStream) {
    t_string s;
    s.Append("abc");
    s.Append("de");
    // Each Append keeps its terminator, so "abc\0de\0" is 7 bytes and Text stops at the first 0.
    EXPECT_EQ(s.Size(), 7);
    EXPECT_EQ(s.Write_Pos(), 7);
    EXPECT_STREQ(s.Text(), "abc");
    EXPECT_STREQ(s.Read_Text(), "abc");
    EXPECT_STREQ(s.Read_Text(), "de");
    // Past the end the stream yields empty texts and stays at its end.
    EXPECT_STREQ(s.Read_Text(), "");
    EXPECT_EQ(s.Read_Pos(), s.Size());
}

TEST(TString, ConcatJoinsTheVisibleTexts) {
    t_string a("abc");
    t_string c = t_string::Concat(a, "de");
    EXPECT_STREQ(c.Text(), "abcde");
    // Only a's visible text is joined: 5 characters and a terminator.
    EXPECT_EQ(c.Size(), 6);
    EXPECT_STREQ(t_string::Concat(t_string(), "x").Text(), "x");
}

TEST(TString, AppendCharBuildsATextCharacterByCharacter) {
    t_string s;
    s.Append_Char('x');
    EXPECT_STREQ(s.Text(), "x");
    // Append_Char extends the current text instead of starting a new one, so "x" and its
    // terminator make 2.
    EXPECT_EQ(s.Write_Pos(), 2);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        s.Append_Char(static_cast<char>('a' + i % 26));
        expected += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(std::string(s.Text()), "x" + expected);
}

TEST(TString, SubString) {
    struct Case {
        int from, to;
        bool result;
        const char* text;
    };
    // The end index is exclusive and both ends are clamped: -5..2 gives "ab", and 1..100 stops at
    // "f". An empty or reversed range returns false, a start past the end returns true with an
    // empty text, and dest loses "old" either way.
    const Case cases[] = {
        {1, 100, true, "bcdef"},      {3, 3, false, ""},    {-5, 2, true, "ab"}, {4, 2, false, ""},
        {0, INT_MAX, true, "abcdef"}, {100, 200, true, ""},
    };
    t_string source("abcdef");
    for (const Case& c : cases) {
        t_string dest("old");
        EXPECT_EQ(source.Sub_String(dest, c.from, c.to), c.result) << c.from << ".." << c.to;
        EXPECT_STREQ(dest.Text(), c.text) << c.from << ".." << c.to;
    }
}

TEST(TString, InsertAndEraseKeepTheTextTerminated) {
    t_string s("hello world");
    s.Insert(5, ",");
    EXPECT_STREQ(s.Text(), "hello, world");
    // A negative position for Insert is clamped to 0.
    s.Insert(-3, ">");
    EXPECT_STREQ(s.Text(), ">hello, world");
    s.Erase(0, 1);
    EXPECT_STREQ(s.Text(), "hello, world");
    EXPECT_EQ(s.Write_Pos(), 13);
    s.Erase(5, 1000);
    EXPECT_STREQ(s.Text(), "hello");
    // Erasing past the end stops at the text's end: "hello" plus its terminator gives 6.
    EXPECT_EQ(s.Write_Pos(), 6);
    // Unlike Insert, an erase from -1 or from beyond the end changes nothing.
    s.Erase(-1, 2);
    s.Erase(99, 2);
    EXPECT_STREQ(s.Text(), "hello");
    s.Append("!");  // continues right after the visible text
    EXPECT_STREQ(s.Text(), "hello");
    EXPECT_EQ(std::string(s.Data() + 6), "!");
}

TEST(TString, StreamOfIntsAndBlocks) {
    ByteBuffer stream(0, 512);
    stream.Write_Int(-2);
    stream.Write_Int(0x01020304);
    t_string inner;
    inner.Append("one");
    inner.Append("two");
    inner.Write_Block(stream);
    stream.Write_Int(7);

    // Each int is 4 bytes. The block adds one byte before its 4-byte length and one after inner's
    // 8 bytes, "one\0two\0".
    EXPECT_EQ(stream.Size(), 4 + 4 + (1 + 4 + 8 + 1) + 4);
    EXPECT_EQ(static_cast<unsigned char>(stream.Data()[4]), 0x04);  // little-endian
    EXPECT_EQ(stream.Read_Int(), -2);
    EXPECT_EQ(stream.Read_Int(), 0x01020304);
    ByteBuffer back;
    ASSERT_TRUE(back.Read_Block(stream));
    EXPECT_STREQ(back.Read_Text(), "one");
    EXPECT_STREQ(back.Read_Text(), "two");
    EXPECT_EQ(stream.Read_Int(), 7);
    // At the end: no block, and the target is left empty.
    EXPECT_FALSE(back.Read_Block(stream));
    EXPECT_STREQ(back.Text(), "");
    EXPECT_EQ(back.Size(), 0);
    EXPECT_EQ(stream.Read_Int(), 0);
}

TEST(TString, DamagedStreamsNeverReadOutside) {
    // A block whose length runs past the stream, a negative length, a stream
    // cut inside an int, a last text without terminator.
    const std::string damaged[] = {
        std::string("E\xff\xff\x00\x00", 5) + "abc",
        std::string("E\xfe\xff\xff\xff", 5) + "abcE",
        std::string("E\x02", 2),
        std::string("X\x02\x00\x00\x00zzE", 8),
    };
    for (const std::string& bytes : damaged) {
        ByteBuffer stream;
        stream.Write_Bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        ByteBuffer out;
        // Each damaged block is refused and leaves out with no bytes, as at the end of a stream.
        EXPECT_FALSE(out.Read_Block(stream));
        EXPECT_EQ(out.Size(), 0);
    }
    ByteBuffer raw;
    raw.Write_Bytes("abc", 3);  // no terminator inside the size
    // Read_Text stops at Size even without a terminator, so the read position lands on 3 and the
    // next int reads as 0.
    EXPECT_STREQ(raw.Read_Text(), "abc");
    EXPECT_EQ(raw.Read_Pos(), 3);
    EXPECT_EQ(raw.Read_Int(), 0);
}

TEST(TString, CopyTakesTheTextButCopyFromTakesEveryByte) {
    t_string s;
    s.Append("abc");
    s.Append("de");
    t_string copy(s);
    // The copy constructor takes the visible text "abc" with its terminator, 4 bytes. Copy_From
    // takes all 7 and the write position, so the second text can still be read.
    EXPECT_EQ(copy.Size(), 4);
    ByteBuffer whole;
    whole.Copy_From(s);
    EXPECT_EQ(whole.Size(), 7);
    EXPECT_EQ(whole.Write_Pos(), 7);
    whole.Read_Text();
    EXPECT_STREQ(whole.Read_Text(), "de");
}

TEST(TString, MovesKeepInlineTexts) {
    t_string a("ab");
    ASSERT_TRUE(a.Uses_Inline());
    t_string b(std::move(a));
    EXPECT_STREQ(b.Text(), "ab");
    // The moved-to string keeps the inline storage instead of going to the heap.
    EXPECT_TRUE(b.Uses_Inline());
    t_string c("a longer text on the heap");
    c = std::move(b);
    EXPECT_STREQ(c.Text(), "ab");
}

TEST(TString, SelfAssignmentAndAssigningOwnPieces) {
    t_string s("hello world");
    s = s;  // NOLINT(clang-diagnostic-self-assign-overloaded)
    EXPECT_STREQ(s.Text(), "hello world");
    // The results must equal what a separate copy of the source would give, though source and
    // target share storage.
    s.Assign(s.Text() + 6);
    EXPECT_STREQ(s.Text(), "world");
    s.Insert(0, s.Text());
    EXPECT_STREQ(s.Text(), "worldworld");
}

// Writing a buffer's own bytes back into it while it grows. The buffer
// holds "abcdefgh", 0, "ab", 0 with growth step 0, so the write grows the
// storage and moves the block: the source must be read before the move
// (under AddressSanitizer a read after it is a use of freed memory).
TEST(TString, OwnBytesWrittenBackWhileTheBufferGrows) {
    struct Case {
        const char* what;
        void (*write)(ByteBuffer& b);
        std::string_view expected;
    };
    using namespace std::string_view_literals;
    // View and Text see only "abcdefgh". Write_Bytes copies bytes as given and adds no terminator,
    // while Append and Assign end with one.
    const Case cases[] = {
        {"Append of the text", [](ByteBuffer& b) { b.Append(b.View()); },
         "abcdefgh\0ab\0abcdefgh\0"sv},
        {"Append of a piece as a C text", [](ByteBuffer& b) { b.Append(b.Text() + 5); },
         "abcdefgh\0ab\0fgh\0"sv},
        {"Append of bytes across a 0",
         [](ByteBuffer& b) { b.Append(std::string_view(b.Data() + 6, 5)); },
         "abcdefgh\0ab\0gh\0ab\0"sv},
        {"Write_Bytes of every byte", [](ByteBuffer& b) { b.Write_Bytes(b.Data(), b.Size()); },
         "abcdefgh\0ab\0abcdefgh\0ab\0"sv},
        {"Write_Bytes of the hidden terminator",
         [](ByteBuffer& b) { b.Write_Bytes(b.Data() + b.Size(), 1); }, "abcdefgh\0ab\0\0"sv},
        // Shrinks rather than grows, but must keep the bytes after the 0.
        {"Assign of bytes across a 0",
         [](ByteBuffer& b) { b.Assign(std::string_view(b.Data() + 6, 5)); }, "gh\0ab\0"sv},
    };
    for (const Case& c : cases) {
        ByteBuffer b(0, 0);
        b.Append("abcdefgh");
        b.Append("ab");
        // Growth step 0 makes the capacity exactly the 12 bytes "abcdefgh\0ab\0", so every write
        // in the table must reallocate.
        ASSERT_EQ(b.Capacity(), b.Size());
        c.write(b);
        EXPECT_EQ(std::string_view(b.Data(), static_cast<std::size_t>(b.Size())), c.expected)
            << c.what;
    }
}

TEST(TString, FormatAndLiveCount) {
    const int32_t live = t_string::Live_Count();
    {
        t_string a = t_string::Format("%s-%d", 0, "n", 42);
        EXPECT_STREQ(a.Text(), "n-42");
        // With 1 as the second argument the text is taken as it is, so "%s" stays unexpanded.
        t_string literal = t_string::Format("100%s", 1);
        EXPECT_STREQ(literal.Text(), "100%s");
        t_string none = t_string::Format(nullptr, 0);
        EXPECT_STREQ(none.Text(), "");
        // Three Format results are alive here, so the count is three above its value at entry.
        EXPECT_EQ(t_string::Live_Count(), live + 3);

        // A text far larger than the first buffer: grows in 1024-byte steps.
        std::string big(5000, 'z');
        t_string b = t_string::Format("[%s]", 0, big.c_str());
        EXPECT_EQ(std::string(b.Text()), "[" + big + "]");
        EXPECT_EQ(t_string::Format_Buffer_Size() % 1024, 0);
        EXPECT_GT(t_string::Format_Buffer_Size(), 5012);
    }
    EXPECT_EQ(t_string::Live_Count(), live);
    // The format buffer is checked for release only when no t_string was alive before the test
    // began.
    if (live == 0) {
        EXPECT_EQ(t_string::Format_Buffer_Size(), 0);
    }
}

TEST(TString, ResizeIgnoresNegativeAndShrinksOnlyWhenAsked) {
    t_string s("abcdef");
    s.Resize(-4);
    // A negative size is ignored, and a smaller size without the second argument keeps all 7
    // bytes.
    EXPECT_EQ(s.Size(), 7);
    s.Resize(3);
    EXPECT_EQ(s.Size(), 7);
    s.Resize(3, true);
    EXPECT_EQ(s.Size(), 3);
    EXPECT_EQ(s.Length(), 3);  // the hidden terminator ends the text
}

}  // namespace

#include "html/form_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormEncoding, HexDigitValue) {
    const struct {
        char ch;
        int value;
    } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10},  {'F', 15},   {'g', -1},
                 {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'\0', -1}, {'\xE9', -1}};
    for (const auto& c : cases) EXPECT_EQ(html::hex_digit_value(c.ch), c.value) << c.ch;
}

TEST(FormEncoding, Encode) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"q=a b/d", "q=a+b%2Fd"},
        // The structure of a whole query survives.
        {"a.b=c&d;e", "a.b=c&d;e"},
        {"+%~?#", "%2B%25%7E%3F%23"},
        {"caf\xE9", "caf%E9"},
        {"\x01\x7F\xFF", "%01%7F%FF"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(html::url_encoded(c.text), c.encoded) << c.text;
        core::t_string text(c.text);
        html::url_encode(text);
        EXPECT_STREQ(text.Text(), c.encoded);
    }
}

TEST(FormEncoding, EncodeOneValue) {
    // One value of a query keeps nothing that would end it.
    EXPECT_EQ(html::url_encoded_value("Simon & Garfunkel=a;b.c#1+2/"),
              "Simon+%26+Garfunkel%3Da%3Bb.c%231%2B2%2F");
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(html::url_decoded(html::url_encoded_value(all)), all);
}

TEST(FormEncoding, Decode) {
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"q=a+b%2Fd", "q=a b/d"},
        {"%2f%2F", "//"},
        {"%e9", "\xE9"},
        // A "%" without two hexadecimal digits is dropped, the rest copied.
        {"%", ""},
        {"a%", "a"},
        {"a%4", "a4"},
        {"%4g", "4g"},
        {"%g4", "g4"},
        {"%%41", "A"},
        {"100%", "100"},
        // Byte 0 cannot live in a text: the escape goes, the rest stays.
        {"a=%00&b=1", "a=&b=1"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(html::url_decoded(c.text), c.decoded) << c.text;
        core::t_string text(c.text);
        html::url_decode(text);
        EXPECT_STREQ(text.Text(), c.decoded);
    }
}

TEST(FormEncoding, DecodeUndoesEncodeForEveryByte) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(html::url_decoded(html::url_encoded(all)), all);
}

TEST(FormEncoding, DecodingReadsNothingPastTheText) {
    // A view that ends right after "%4": the byte beyond it must not count.
    const char buffer[] = "x%41";
    EXPECT_EQ(html::url_decoded(std::string_view(buffer, 3)), "x4");
}

TEST(FormEncoding, UnsetStringStaysUnset) {
    core::t_string text;
    html::url_encode(text);
    html::url_decode(text);
    EXPECT_FALSE(text.Is_Set());
}

}  // namespace

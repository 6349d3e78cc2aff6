#include "html/markup_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string stripped(std::string text) {
    html::text_strip_tags(text.data());
    return {text.c_str()};
}

TEST(MarkupText, StripTags) {
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {"<b>bold</b> &amp; x", " bold  & x"},
        {"a<br>b", "a b"},
        // A ">" inside a quoted attribute does not end the tag.
        {"<a title=\"x>y\">t</a>", " t "},
        // A "<" without a closing ">" ends the stripping; entities still go.
        {"x<y>z<w &amp; v", "x z<w & v"},
        {"a < b", "a < b"},
        // Decoding comes after stripping: decoded brackets stay.
        {"&lt;b&gt;", "<b>"},
        {"<>", " "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(stripped(c.text), c.plain) << c.text;
}

TEST(MarkupText, StringForm) {
    core::t_string text("<i>Song</i>");
    EXPECT_STREQ(html::text_strip_tags(text).Text(), " Song ");
    EXPECT_EQ(text.Size(), 7);
}

TEST(MarkupText, LongInputsStayLinear) {
    std::string opens(150000, '<');
    EXPECT_EQ(stripped(opens), opens);
    EXPECT_EQ(stripped(opens + ">"), " ");
    // Each "<'>" pair is one tag: its quote hides the first ">".
    std::string quoted;
    for (int i = 0; i < 50000; ++i) quoted += "<'>";
    EXPECT_EQ(stripped(quoted), std::string(25000, ' '));
    // A quote that never closes hides every ">" after it.
    EXPECT_EQ(stripped("<'" + opens + ">"), "<'" + opens + ">");
}

}  // namespace

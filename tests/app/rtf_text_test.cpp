// The RTF converter: what the help file and About box use comes out as rich
// text, what lies outside the subset never shows as code, and hostile input
// is read without failing.
#include "app/rtf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RtfTextTest, TheSubsetBecomesText) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1 Hello\\par World}", "Hello\nWorld\n"},
        {"{\\rtf1 a{\\b bold} c\\par}", "abold c\n"},
        {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier;}}{\\colortbl;\\red1\\green2\\blue3;}"
         "Text\\par}",
         "Text\n"},
        {"{\\rtf1 caf\\'e9 \\'80\\par}", "caf\xC3\xA9 \xE2\x82\xAC\n"},
        {"{\\rtf1 \\u8364?\\u-3?x\\par}", "\xE2\x82\xAC\xEF\xBF\xBDx\n"},
        {"{\\rtf1\\uc2 \\u233 XXy\\par}", "\xC3\xA9y\n"},
        {"{\\rtf1 \\u-10179?\\u-8704?\\par}", "\xF0\x9F\x98\x80\n"},  // a surrogate pair
        {"{\\rtf1 \\{braces\\} and \\\\ back\\par}", "{braces} and \\ back\n"},
        {"{\\rtf1 {\\*\\unknown skipped}{\\stylesheet{x;}}{\\info{\\title t}}shown\\par}",
         "shown\n"},
        {"{\\rtf1 \\bullet\\tab a\\line b\\emdash c\\par}",
         "\xE2\x80\xA2\ta\nb\xE2\x80\x94"
         "c\n"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"#5\"}{\\fldrslt five}}\\par}", "five\n"},
        {"{\\rtf1 \\unknownword12 text \\bin3 {}}after\\par}", "text after\n"},
        {"{\\rtf1 last line without par}", "last line without par\n"},
    };
    // In the \bin3 case the three bytes {}} after it are taken as data, so those braces neither
    // open nor close groups and after is still read. Text not ended by \par still gets its closing
    // newline.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(app::rtf_to_plain_text(c.rtf), c.text);
    }
}

TEST(RtfTextTest, FormatsAndLinksReachTheHtml) {
    // \sb and \li are in twips, at fifteen to a pixel (300 to 20px, 600 to 40px), and \fs is in
    // half-points (30 to 15pt). Colour table entry 1, with red 31, green 78 and blue 121, becomes
    // #1f4e79.
    const std::string html = app::rtf_to_html(
        "{\\rtf1\\deff0{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 Mono'<x>;}}"
        "{\\colortbl;\\red31\\green78\\blue121;}"
        "\\pard\\qc\\sb300\\li600 {\\b\\i\\ul\\fs30\\cf1 Title}\\par"
        "\\pard {\\f1 <code> & \"q\"}"
        "{\\field{\\*\\fldinst HYPERLINK \"#24\"}{\\fldrslt Search}}"
        "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/?a=1&b=2\"}{\\fldrslt web}}\\par}");
    EXPECT_NE(html.find("text-align:center;"), std::string::npos);
    EXPECT_NE(html.find("margin-top:20px;"), std::string::npos);
    EXPECT_NE(html.find("margin-left:40px;"), std::string::npos);
    EXPECT_NE(
        html.find("font-weight:700;font-style:italic;text-decoration:underline;color:#1f4e79;"),
        std::string::npos);
    EXPECT_NE(html.find("font-size:15pt;"), std::string::npos);
    EXPECT_NE(html.find("font-family:'DejaVu Sans';"), std::string::npos);
    EXPECT_NE(html.find("font-family:'Monox';"), std::string::npos);  // quotes and brackets gone
    // Text and link targets are HTML-escaped, so the & in the web address becomes &amp; inside
    // href as well.
    EXPECT_NE(html.find("&lt;code&gt; &amp; &quot;q&quot;"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"#24\">"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"https://example.org/?a=1&amp;b=2\">"), std::string::npos);
    // Neither a code tag from the text nor any backslash of the RTF survives into the output.
    EXPECT_EQ(html.find("<code>"), std::string::npos);
    EXPECT_EQ(html.find('\\'), std::string::npos);
}

TEST(RtfTextTest, HostileInputIsReadWithoutFailing) {
    struct Case {
        const char* what;
        std::string rtf;
        std::string text;
    };
    // Every input still gives plain text and a non-empty HTML string. An unclosed group yields its
    // text with a trailing newline, and surplus closing braces are ignored so that text after them
    // is read. Overlong numbers and control words are swallowed, a huge \bin takes the rest of the
    // input, and zero bytes are dropped. The zero-bytes string is built with an explicit length of
    // 14, so the embedded zero stays in it.
    const Case cases[] = {
        {"unbalanced open", "{\\rtf1 {{{{ open\\par", " open\n"},
        {"unbalanced close", "}}}}{\\rtf1 x}}}}\\par y", "x\ny\n"},
        {"huge numbers",
         "{\\rtf1\\fs99999999999999999999 \\f-99999999999999 \\cf4294967297 "
         "\\u99999999999 \\li-99999999999999 big\\par}",
         "big\n"},
        {"huge \\bin", "{\\rtf1 a\\bin99999999999999 never shown}", "a\n"},
        {"unfinished escapes", "{\\rtf1 a\\'4", "a\n"},
        {"a lone backslash", "\\", ""},
        {"nothing", "", ""},
        {"zero bytes", std::string("{\\rtf1 a\0b\\par}", 14), "ab\n"},
        {"a long control word", "{\\rtf1 \\" + std::string(100000, 'a') + " x\\par}", "x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::rtf_to_plain_text(c.rtf), c.text);
        EXPECT_FALSE(app::rtf_to_html(c.rtf).empty());
    }
}

TEST(RtfTextTest, OneHundredThousandNestedGroupsNeedNoRecursion) {
    // 100000 opening braces come before the bold word and as many closing ones after it, so the
    // group depth far exceeds what one call per level would allow.
    const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "\\b deep\\par" +
                             std::string(100000, '}') + "after\\par}";
    EXPECT_EQ(app::rtf_to_plain_text(deep), "deep\nafter\n");
    const std::string html = app::rtf_to_html(deep);
    // The bold of the deep groups ends with them.
    EXPECT_NE(html.find("font-weight:700;\">deep"), std::string::npos);
    EXPECT_EQ(html.find("font-weight:700;\">after"), std::string::npos);
    // Only opened, never closed.
    EXPECT_EQ(app::rtf_to_plain_text("{\\rtf1 " + std::string(100000, '{') + "x"), "x\n");
}

}  // namespace

#include "html/html_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/tag_table.h"

namespace {

using html::HtmlTokenizer;

struct Token {
    int id;
    bool closing;
    std::string text;
    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Token& t) {
    return out << "{" << t.id << "," << t.closing << ",\"" << t.text << "\"}";
}

// The callers' loop: act on the token, step, until the end.
std::vector<Token> walk(std::string_view page) {
    HtmlTokenizer tok(page);
    std::vector<Token> tokens;
    core::t_string text;
    while (!tok.at_end()) {
        tok.token_text(text);
        tokens.push_back({tok.tag_id(), tok.is_closing(), std::string(text.View())});
        tok.next();
    }
    return tokens;
}

TEST(HtmlTokenizer, Walks) {
    const struct {
        std::string_view page;
        std::vector<Token> tokens;
    } cases[] = {
        {"<B>bold</B> x",
         {{6, false, "<B"}, {0, false, "bold"}, {6, true, "</B"}, {0, false, " x"}}},
        // A comment is skipped whole, brackets inside it included.
        {"<!-- a > b --><P>", {{95, false, "<!-- a "}, {7, false, "<P"}}},
        {"<!----><!------ <x> --><p>",
         {{95, false, "<!----"}, {95, false, "<!------ "}, {7, false, "<p"}}},
        // A ">" inside text splits it and is dropped; runs of ">" go together.
        {"a>b>>>c", {{0, false, "a"}, {0, false, "b"}, {0, false, "c"}}},
        {"<A HREF=\"x\">t</a>", {{10, false, "<A HREF=\"x\""}, {0, false, "t"}, {10, true, "</a"}}},
        // Whitespace in text stays as it is; tag names may hold digits.
        {"<h1> \n\tT </H1>", {{36, false, "<h1"}, {0, false, " \n\tT "}, {36, true, "</H1"}}},
        // The content of scripts is tokenized like any other text.
        {"<script>if(a<b)x</script>",
         {{30, false, "<script"}, {0, false, "if(a"}, {6, false, "<b)x"}, {30, true, "</script"}}},
        // A "<" at the very end reads as the token before it did.
        {"abc<", {{0, false, "abc"}, {0, false, "<"}}},
        {"<b>x</", {{6, false, "<b"}, {0, false, "x"}, {0, true, "</"}}},
        // The page ends at its first zero byte.
        {std::string_view("<b>x\0<a href=y>", 15), {{6, false, "<b"}, {0, false, "x"}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(walk(c.page), c.tokens) << c.page;
}

TEST(HtmlTokenizer, IdentifyResults) {
    HtmlTokenizer tok;
    EXPECT_FALSE(tok.set_text(""));
    EXPECT_TRUE(tok.at_end());
    EXPECT_TRUE(tok.next());  // at the end it stays there
    EXPECT_TRUE(tok.at_end());
    core::t_string text("kept");
    EXPECT_FALSE(tok.token_text(text));
    EXPECT_STREQ(text.Text(), "");

    EXPECT_TRUE(tok.set_text("x<b>y"));
    EXPECT_TRUE(tok.next());
    EXPECT_EQ(tok.tag_id(), 6);
    // A space after "<" gives an empty name, which is no tag.
    EXPECT_FALSE(tok.set_text("< B>"));
    EXPECT_FALSE(tok.set_text("<!DOCTYPE html><HTML>"));
    EXPECT_EQ(tok.tag_id(), 0);
    EXPECT_TRUE(tok.next());
    EXPECT_EQ(tok.tag_id(), 17);
    // A tag cut off by the end of the page is not identified.
    EXPECT_FALSE(tok.set_text("<B"));
    EXPECT_FALSE(tok.set_text("<!--"));
}

TEST(HtmlTokenizer, UnknownTagKeepsThePreviousId) {
    HtmlTokenizer tok("<TABLE><NAV class=x>");
    EXPECT_EQ(tok.tag_id(), 8);
    EXPECT_FALSE(tok.next());
    EXPECT_EQ(tok.tag_id(), 8);
    EXPECT_FALSE(tok.is_closing());
    core::t_string text;
    EXPECT_TRUE(tok.token_text(text));
    EXPECT_STREQ(text.Text(), "<NAV class=x");
    // A new page starts without a previous token.
    EXPECT_FALSE(tok.set_text("<NAV>"));
    EXPECT_EQ(tok.tag_id(), 0);
}

TEST(HtmlTokenizer, Attribute) {
    const struct {
        const char* tag;
        const char* name;
        bool found;
        const char* value;
    } cases[] = {
        {"<a href=Song.mp3>", "HREF", true, "Song.mp3"},
        {"<A HREF = 'x y'>", "href", true, "x y"},
        {"<A HREF= x>", "HREF", true, ""},
        {"<a href=>", "href", true, ""},
        {"<a href=\"\">", "href", true, ""},
        {"<A\nHREF\t=\r\n\"x\">", "href", true, "x"},
        {"<a href=x\ty>", "href", true, "x"},
        {"<a href=x/y.mp3>", "href", true, "x/y.mp3"},
        {"<A HREF=x HREF=y>", "href", true, "x"},
        {"<a href=x\"y>", "href", false, ""},
        {"<a href>", "href", false, ""},
        {"<a href >", "href", false, ""},
        {"<a name=x>", "href", false, ""},
        {"<a href=x>", "", false, ""},
        // A quoted value ends at its own quote, so an apostrophe stays.
        {"<img src=\"salt.jpg\" alt=\"Don't Stop\">", "alt", true, "Don't Stop"},
        {"<img src='a \"b\" c.jpg'>", "src", true, "a \"b\" c.jpg"},
        // A quote that never closes runs to the end of the tag text.
        {"<a href=\"x y>", "href", true, "x y"},
        // A quoted value runs to its own quote, brackets and all.
        {"<a href=\"a>b\">", "href", true, "a>b"},
        {"<img alt='x < y' src=\"if(a>b)\">", "src", true, "if(a>b)"},
        // The name is found only where it stands as an attribute name.
        {"<a title='href' href=z>", "href", true, "z"},
        {"<a title=\"x href=bad\" href=good>", "href", true, "good"},
        {"<img data-src=a.jpg src=b.jpg>", "src", true, "b.jpg"},
        {"<img src=salt.jpg>", "alt", false, ""},
        {"<a hrefx=1 href=2>", "href", true, "2"},
        {"<a title=\"t\"href=u>", "href", true, "u"},
        {"<a 'junk' href=v>", "href", true, "v"},
        {"<a =w href=v>", "href", true, "v"},
        {"<img/src=x.gif>", "src", true, "x.gif"},
        {"</a href=x>", "href", true, "x"},
        // A stray quote where a name belongs is a name of its own, as in
        // browsers: it does not swallow the attributes after it.
        {"<a class=\"item-block\" \"=\"\" href=\"/next.html\">", "href", true, "/next.html"},
        {"<a class=\"x\"\" href=\"y\">", "href", true, "y"},
        {"<a \" href='z'>", "href", true, "z"},
        // Character references in values are decoded as browsers decode them.
        {"<a href=\"?genre=folk&amp;page=2\">", "href", true, "?genre=folk&page=2"},
        {"<img alt='Rock &amp; Roll'>", "alt", true, "Rock & Roll"},
        {"<a href=x&#38;y&#x26;z>", "href", true, "x&y&z"},
        {"<a href=\"?a=1&copy=2\">", "href", true, "?a=1&copy=2"},
    };
    for (const auto& c : cases) {
        HtmlTokenizer tok(c.tag);
        core::t_string value("stale");
        EXPECT_EQ(tok.attribute(c.name, value), c.found) << c.tag;
        EXPECT_STREQ(value.Text(), c.value) << c.tag;
    }
}

TEST(HtmlTokenizer, TextHasNoAttributes) {
    HtmlTokenizer tok("see href=x here");
    core::t_string value;
    EXPECT_FALSE(tok.attribute("href", value));
}

TEST(HtmlTokenizer, SeekComesBackToTheSameToken) {
    HtmlTokenizer tok("<a href=x>one<b>two</b></a>tail");
    core::t_string text;
    EXPECT_TRUE(tok.next());
    int32_t mark = tok.position();
    ASSERT_TRUE(tok.token_text(text));
    EXPECT_STREQ(text.Text(), "one");
    while (!tok.at_end() && !(tok.tag_id() == html::kTagA && tok.is_closing())) tok.next();
    EXPECT_EQ(tok.position(), 23);
    EXPECT_TRUE(tok.seek(mark));
    EXPECT_EQ(tok.tag_id(), 0);
    EXPECT_TRUE(tok.token_text(text));
    EXPECT_STREQ(text.Text(), "one");
    EXPECT_TRUE(tok.seek(0));
    EXPECT_EQ(tok.tag_id(), html::kTagA);
    EXPECT_FALSE(tok.is_closing());

    int32_t length = 31;
    EXPECT_FALSE(tok.seek(-1));
    EXPECT_FALSE(tok.seek(length));
    EXPECT_EQ(tok.position(), 0);
    EXPECT_TRUE(tok.seek(length - 1));
    EXPECT_TRUE(tok.token_text(text));
    EXPECT_STREQ(text.Text(), "l");
    tok.next();
    EXPECT_TRUE(tok.at_end());
}

TEST(HtmlTokenizer, UnterminatedComment) {
    EXPECT_EQ(walk("x<!-- <a href=y.mp3> never closed"),
              (std::vector<Token>{{0, false, "x"}, {95, false, "<!-- "}}));
    EXPECT_EQ(walk("<!-- --"), (std::vector<Token>{{95, false, "<!-- --"}}));
}

// What harvesting does with the tokens: every anchor's HREF and every
// image's or frame's SRC.
std::vector<std::string> harvest(std::string_view page) {
    HtmlTokenizer tok(page);
    std::vector<std::string> links;
    core::t_string value;
    while (!tok.at_end()) {
        if (!tok.is_closing()) {
            int32_t id = tok.tag_id();
            if (id == html::kTagA && tok.attribute("HREF", value)) links.emplace_back(value.View());
            if ((id == html::kTagIMG || id == html::kTagFRAME) && tok.attribute("SRC", value)) {
                links.emplace_back(value.View());
            }
        }
        tok.next();
    }
    return links;
}

TEST(HtmlTokenizer, HarvestingIsNotFooledByUnknownTags) {
    const struct {
        const char* page;
        std::vector<std::string> links;
    } cases[] = {
        // An unknown tag after an anchor, image or frame reports that id
        // again, but its attributes are not read as theirs.
        {"<A HREF=a.html>x</A><NAV HREF=evil.html>", {"a.html"}},
        {"<a href=a.html><nav href=evil.html>x</a>", {"a.html"}},
        {"<IMG SRC=a.jpg><VIDEO SRC=b.mp4><SOURCE SRC=c.mp3>", {"a.jpg"}},
        {"<FRAME SRC=f.html><EMBED SRC=e.mid>", {"f.html"}},
        // Nor does an unknown tag after a comment read as a comment, which
        // would skip the page up to the next "-->".
        {"<!-- top --><nav><a href=x.mp3>t</a></nav><!-- end -->", {"x.mp3"}},
        {"<!-- top --><header><img src=logo.gif></header><!-- -->", {"logo.gif"}},
    };
    for (const auto& c : cases) EXPECT_EQ(harvest(c.page), c.links) << c.page;
}

TEST(HtmlTokenizer, LongHostileInputsStayLinear) {
    // Quadratic work on any of these would take minutes.
    for (char c : {'<', '>', '&', '/', '!', 'a'}) {
        std::string page(150000, c);
        HtmlTokenizer tok(page);
        int steps = 0;
        while (!tok.at_end()) {
            tok.next();
            ++steps;
        }
        EXPECT_LE(steps, 150000) << c;
    }
    std::string comments;
    for (int i = 0; i < 37500; ++i) comments += "<!--";
    EXPECT_EQ(walk(comments).size(), 1U);
    std::string tag = "<a " + std::string(150000, 'x') + " href=y>";
    HtmlTokenizer tok(tag);
    core::t_string value;
    EXPECT_TRUE(tok.attribute("href", value));
    EXPECT_STREQ(value.Text(), "y");
    std::string open_quote = "<a title=\"" + std::string(150000, 'x');
    tok.set_text(open_quote);
    EXPECT_FALSE(tok.attribute("href", value));
}

}  // namespace

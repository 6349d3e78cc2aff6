/*
 * Tests how a search template receives its query and how keyword expressions are split, normalised
 * and matched. compose_search_request replaces each $QUERY in the template with the
 * percent-encoded query, and blanks become an encoded plus. split_keywords turns AND, NOT and OR
 * words into "+", "-" and plain terms. keyword_match checks such a term list against page text.
 */
#include "rules/search_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SearchRequest, QueryGoesIntoTheTemplate) {
    struct Case {
        const char* templ;
        const char* query;
        const char* alt1;
        const char* alt2;
        const char* expected;
    };
    // Traces: in "mp3 song" the blank becomes "+", which is then encoded as %2B, giving
    // mp3%2Bsong. A non-empty alt2 "x" adds " OR x", giving query%2BOR%2Bx, while an empty alt1
    // adds nothing. A template without $QUERY comes back unchanged. A query that is itself
    // "$QUERY" comes out as %24QUERY and is not substituted again.
    const Case cases[] = {
        {"http://h/?q=$QUERY&n=$QUERY", "abc", "", "", "http://h/?q=abc&n=abc"},
        {"http://h/?q=$QUERY", "mp3 song", "", "", "http://h/?q=mp3%2Bsong"},
        {"http://h/?q=$QUERY", "query", "", "x", "http://h/?q=query%2BOR%2Bx"},
        // The search text stays one value: nothing in it ends the value.
        {"http://h/?q=$QUERY", "a/b?c=d.e&f;g", "", "", "http://h/?q=a%2Fb%3Fc%3Dd.e%26f%3Bg"},
        {"http://h/?q=$QUERY&n=1", "Simon & Garfunkel", "", "",
         "http://h/?q=Simon%2B%26%2BGarfunkel&n=1"},
        {"http://h/?q=$QUERY", "#1 C++", "", "", "http://h/?q=%231%2BC%2B%2B"},
        {"http://h/static", "ignored", "", "", "http://h/static"},
        {"http://h/?q=$QUERY", "$QUERY", "", "", "http://h/?q=%24QUERY"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::compose_search_request(c.templ, std::string(c.query), std::string(c.alt1),
                                                std::string(c.alt2)),
                  c.expected)
            << c.templ << " / " << c.query;
    }
    // With no query at all, $QUERY is replaced by nothing.
    EXPECT_EQ(rules::compose_search_request("q=$QUERY", std::nullopt, std::nullopt, std::nullopt),
              "q=");
}

TEST(SearchRequest, KeywordExpressions) {
    // Terms are joined with commas. A lower-case "and" still acts as AND, giving "+roll". The
    // empty term between two ORs is dropped.
    EXPECT_EQ(rules::normalise_keywords("rock and roll NOT live"), "rock,+roll,-live");
    EXPECT_EQ(rules::normalise_keywords("rock OR roll"), "rock,roll");
    EXPECT_EQ(rules::normalise_keywords("a OR  OR b"), "a,b");
    EXPECT_EQ(rules::split_keywords("a b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rules::split_keywords("a AND b"), (std::vector<std::string>{"a", "+b"}));
    // Leading CR, LF and blanks are skipped before the first term.
    EXPECT_EQ(rules::split_keywords("\r\n a NOT b OR c"),
              (std::vector<std::string>{"a", "-b", "c"}));
    // An empty string gives one empty term, not an empty list.
    EXPECT_EQ(rules::split_keywords(""), (std::vector<std::string>{""}));
    std::string many;
    for (int i = 0; i < 400; ++i) many += "w" + std::to_string(i) + " ";
    // Four hundred words are cut down to kMaxKeywordTerms terms.
    EXPECT_EQ(rules::split_keywords(many).size(), rules::kMaxKeywordTerms);
}

TEST(SearchRequest, KeywordMatch) {
    struct Case {
        const char* keywords;
        const char* text;
        bool match;
    };
    // Matching ignores case ("live" meets "Live") and looks past markup ("song*" meets "Songbook"
    // inside an a tag). "*" and "?" act as wildcards. An empty list matches anything. A "-" term
    // that is found rejects the text. A "+" term must be met by some word, in any order. Text
    // before the first "\r\n\r\n" is skipped.
    const Case cases[] = {
        {"", "anything", true},
        {"live", "Live at the <b>Roxy</b>", true},
        {"live", "studio take", false},
        {"rock NOT live", "rock live", false},
        {"rock NOT live", "rock studio", true},
        {"rock AND live", "rock in the studio", false},  // "+live" met by no word
        {"rock AND live", "live rock show", true},       // one word meets "+live"
        {"song*", "<a href=x>Songbook</a>", true},
        {"x?z", "xyz", true},
        {"header", "Server: header\r\n\r\nbody only", false},  // the header block is skipped
        {"body", "Server: header\r\n\r\nbody only", true},
        {"a AND b", "b a", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::keyword_match(rules::split_keywords(c.keywords), c.text), c.match)
            << c.keywords << " ~ " << c.text;
    }
    // A null text fails any non-empty term list, but an empty list matches even null.
    EXPECT_FALSE(rules::keyword_match(rules::split_keywords("a"), nullptr));
    EXPECT_TRUE(rules::keyword_match({}, nullptr));
    // Markup that never closes ends the walk without reading past the text.
    EXPECT_FALSE(rules::keyword_match(rules::split_keywords("x"), "<a href=\"never closed"));
}

}  // namespace

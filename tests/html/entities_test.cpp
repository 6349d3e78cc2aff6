#include "html/entities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string decoded(std::string text) {
    html::entity_decode(text.data());
    return {text.c_str()};
}

TEST(Entities, Decode) {
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"x &lt;b&gt; &AMP; y&#039;s", "x <b> & y's"},
        {"&quot;&nbsp;&NBSP;", "\"  "},
        // The upper-case letters match case; the other groups do not.
        {"&Eacute;", "\xC9"},
        {"&eacute;", "\xE9"},
        {"&EACUTE;", "\xE9"},
        {"&AElig;&AELIG;&aelig;", "\xC6\xE6\xE6"},
        {"&ETH;&Eth;&eth;", "\xD0\xF0\xF0"},
        {"&THORN;&Thorn;", "\xDE\xFE"},
        {"&Auml;&Yacute;&Oslash;", "\xC4\xDD\xD8"},
        {"&iexcl;&iquest;&COPY;&frac14;&sup2;&middot;", "\xA1\xBF\xA9\xBC\xB2\xB7"},
        {"&times;&szlig;&divide;&yuml;", "\xD7\xDF\xF7\xFF"},
        // The section sign has no name here.
        {"&sect;", "&sect;"},
        // Only "&#nnn;" with a value 1 to 255.
        {"&#65;", "&#65;"},
        {"&#065;", "A"},
        {"&#255;", "\xFF"},
        {"&#0065;", "&#0065;"},
        {"&#256;", "&#256;"},
        {"&#000;", "&#000;"},
        {"&#x41;", "&#x41;"},
        {"&#-65;", "&#-65;"},
        // No ";" after an "&": from there on the text stays.
        {"&lt; a & b &amp c", "< a & b &amp c"},
        {"&lt;&amp", "<&amp"},
        // A decoded "&" is not decoded again.
        {"&amp;lt;", "&lt;"},
        {"&#038;amp;", "&amp;"},
        // Names are whole: no prefix of a longer name, nothing without ";".
        {"&notin; &not;", "&notin; \xAC"},
        {"&& &; &#; &amp;", "&& &; &#; &"},
        {"&", "&"},
        {"&#06", "&#06"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.text), c.decoded) << c.text;
}

TEST(Entities, StringForm) {
    core::t_string text("a &lt; b");
    EXPECT_STREQ(html::entity_decode(text).Text(), "a < b");
    EXPECT_EQ(text.Size(), 6);
    core::t_string unset;
    html::entity_decode(unset);
    EXPECT_FALSE(unset.Is_Set());
    EXPECT_EQ(html::entity_decode(static_cast<char*>(nullptr)), nullptr);
}

TEST(Entities, ReferencesAsBrowsersReadThem) {
    using html::ReferencePlace;
    const struct {
        const char* text;
        ReferencePlace place;
        const char* decoded;
    } cases[] = {
        {"?genre=folk&amp;page=2", ReferencePlace::kAttribute, "?genre=folk&page=2"},
        {"Rock &amp; Roll &Eacute;&eacute;&EACUTE; &apos;x&apos;", ReferencePlace::kText,
         "Rock & Roll \xC9\xE9\xE9 'x'"},
        // Numeric references of any length, decimal or hexadecimal, with or
        // without ";"; past 255 the UTF-8 bytes, nothing that is no character.
        {"&#38;&#038;&#x26;&#X26&#65", ReferencePlace::kAttribute, "&&&&A"},
        {"&#8217;&#x20AC;&#128512;", ReferencePlace::kText,
         "\xE2\x80\x99\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"&#0;&#xD800;&#99999999999;", ReferencePlace::kText,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#; &#x; &#a", ReferencePlace::kText, "&#; &#x; &#a"},
        // A name without ";" counts in text, and in a value unless what
        // follows could be more of a parameter's name.
        {"a &amp b &copy2", ReferencePlace::kText,
         "a & b \xA9"
         "2"},
        {"?a=1&copy=2&ampx=3&amp y", ReferencePlace::kAttribute, "?a=1&copy=2&ampx=3& y"},
        {"&COPY &Copy;", ReferencePlace::kText, "&COPY \xA9"},
        {"&sect; &unknown; & &", ReferencePlace::kText, "&sect; &unknown; & &"},
        {"", ReferencePlace::kText, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(html::reference_decoded(c.text, c.place), c.decoded) << c.text;
    }
    std::string amps(150000, '&');
    EXPECT_EQ(html::reference_decoded(amps, ReferencePlace::kText), amps);
}

TEST(Entities, LongRunsOfAmpersandsStayLinear) {
    // Quadratic work here would take minutes.
    std::string amps(150000, '&');
    EXPECT_EQ(decoded(amps), amps);
    EXPECT_EQ(decoded(amps + ";"), amps + ";");
    std::string refs;
    for (int i = 0; i < 30000; ++i) refs += "&amp;";
    EXPECT_EQ(decoded(refs), std::string(30000, '&'));
}

}  // namespace

/*
 * Tests that evaluate single rules and whole stages against a link built by hand. The fixture
 * turns on every media type and clears the search keywords. link() fills a CrawlPage's context
 * with a parent page, an anchor, and text before and after. evaluate() puts one rule into an
 * emptied table through add_rule and runs evaluate_rule on it. Later tests add several rules, run
 * apply_stage, and compare the returned trace or SearchRules.log.
 */
#include "rules/rule_evaluation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "crawl/media_types.h"
#include "rules/rule_trace.h"
#include "rules/search_request.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;

// Fixture that resets the rule table, media types, trace switches and keywords around each test,
// because all of them are shared state.
class RuleEvaluationTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        rules::release_rule_table();
        // All eight flags are on, so eIsType knows both the .mp3 and the .wav links below.
        crawl::set_media_types(crawl::media_type_list(
            std::nullopt, crawl::MediaTypeFlags{true, true, true, true, true, true, true, true}));
        // Keywords are emptied so placeholders such as %query% expand to nothing unless a test
        // sets them.
        rules::search_keywords() = {};
    }
    void TearDown() override {
        rules::release_rule_table();
        rules::set_trace_on(false);
        rules::set_text_dump_on(false);
        crawl::set_media_types(std::nullopt);
        rules::search_keywords() = {};
        DataDirTest::TearDown();
    }

    // A link as harvesting makes it: found on a page below a result page.
    static crawl::CrawlPage link(const std::string& name, const std::string& url) {
        crawl::CrawlPage l;
        l.name = name.c_str();
        l.url.set(url);
        l.source.set("http://host/page.html");
        l.depth = 1;
        crawl::CrawlPage parent;
        parent.name = "Parent Page";
        parent.url.set("http://host/page.html");
        // The context records that the context conditions read: the parent page, the anchor,
        // "Results for you" before the link and "3:45 minutes" after it.
        crawl::append_page_record(l.link_context, crawl::kRecordPage, parent);
        crawl::CrawlPage anchor;
        anchor.name = "Anchor text";
        anchor.url.set("http://host/anchor/song.mp3");
        crawl::append_page_record(l.link_context, crawl::kRecordAnchor, anchor);
        crawl::append_text_record(l.link_context, crawl::kRecordBefore, "Results for you");
        crawl::append_text_record(l.link_context, crawl::kRecordAfter, "3:45 minutes");
        return l;
    }

    static uint8_t evaluate(const std::string& text, crawl::CrawlPage& l) {
        // The table is emptied first, so the index refers to the only rule in it.
        rules::release_rule_table();
        int index = rules::add_rule("P", text.c_str(), false);
        EXPECT_GE(index, 0) << text;
        // 99 is neither 0 nor 1, so a rule that failed to be added also fails the caller's
        // comparison.
        if (index < 0) return 99;
        return rules::evaluate_rule(rules::rule_table()[static_cast<std::size_t>(index)], l);
    }
};

TEST_F(RuleEvaluationTest, ConditionsAnswerAsTheirTableSays) {
    struct Row {
        std::string rule;
        std::string name;
        std::string url;
        int expected;
    };
    // Traced from the rows: eLinkIfContains looks in both the address and the name, and is
    // case-sensitive. eNameEquals ignores case but needs the whole name. An empty argument matches
    // for the text tests but gives 0 for eIsTraverseDepth. eIsTraverseDepth[1] matches the link's
    // depth 1.
    const std::vector<Row> rows = {
        {"eFollow:0:eTextPrecedes[Results]", "a", "http://host/a.html", 1},
        {"eFollow:0:eTextPrecedes[minutes]", "a", "http://host/a.html", 0},
        {"eFollow:!0:eTextPrecedes[Results]", "a", "http://host/a.html", 0},
        {"eFollow:0:eTextAfter[minutes]", "a", "http://host/a.html", 1},
        {"eFollow:0:eTextAfter[Results]", "a", "http://host/a.html", 0},
        {"eFollow:0:eLinkIfContains[/a.]", "x", "http://host/a.html", 1},
        {"eFollow:0:eLinkIfContains[Nam]", "Name", "http://host/a.html", 1},
        {"eFollow:0:eLinkIfContains[nam]", "Name", "http://host/a.html", 0},
        {"eFollow:0:eLinkIfContains[]", "", "http://host/a.html", 1},
        {"eFollow:0:eNameEquals[NEXT page]", "Next Page", "http://host/a.html", 1},
        {"eFollow:0:eNameEquals[Next]", "Next Page", "http://host/a.html", 0},
        {"eFollow:0:eNameEquals[]", "anything", "http://host/a.html", 1},
        {"eFollow:0:eNameContains[Page]", "Next Page", "http://host/a.html", 1},
        {"eFollow:0:eNameContains[page]", "Next Page", "http://host/a.html", 0},
        {"eFollow:0:eNameContains[]", "", "http://host/a.html", 1},
        {"eFollow:0:ePLinkContains[anchor/]", "a", "http://host/a.html", 1},
        {"eFollow:0:ePLinkContains[Anchor t]", "a", "http://host/a.html", 1},
        {"eFollow:0:ePLinkContains[nowhere]", "a", "http://host/a.html", 0},
        {"eFollow:0:eIsType[]", "a", "http://host/a.mp3", 1},
        {"eFollow:0:eIsType[]", "song.wav", "http://host/get?id=3", 1},
        {"eFollow:0:eIsType[]", "a", "http://host/a.html", 0},
        {"eFollow:0:eIsLink[]", "a", "http://host/a.html", 1},
        {"eFollow:0:eIsLink[]", "a", "http://host/a.mp3", 0},
        {"eFollow:!0:eIsLink[]", "a", "http://host/a.mp3", 1},
        {"eFollow:0:eIsTraverseDepth[1]", "a", "http://host/a.html", 1},
        {"eFollow:0:eIsTraverseDepth[2]", "a", "http://host/a.html", 0},
        {"eFollow:0:eIsTraverseDepth[]", "a", "http://host/a.html", 0},
        {"eFollow:0:eTrue[]", "a", "http://host/a.html", 1},
        {"eFollow:!0:eTrue[]", "a", "http://host/a.html", 0},
        {"eFollow:0:eFalse[]", "a", "http://host/a.html", 0},
        {"eFollow:!0:eFalse[]", "a", "http://host/a.html", 1},
        {"eFollow:0:eExternal[]", "a", "http://host/a.html", 0},
        {"eFollow:0:eTableDepth[]", "a", "http://host/a.html", 0},
        // Negation does not reach the flag conditions.
        {"eFollow:!0:eTableDepth[]", "a", "http://host/a.html", 0},
        {"eFollow:!0:eBulletList[]", "a", "http://host/a.html", 0},
        {"eFollow:!0:eExternal[]", "a", "http://host/a.html", 0},
        // Placeholders are expanded before the test.
        {"eFollow:0:eLinkIfContains[%name%]", "a.html", "http://host/a.html", 1},
        {"eFollow:0:eTextPrecedes[%query% for]", "a", "http://host/a.html", 1},
        {"eFollow:0:eLinkIfContains[%source%]", "a",
         "http://host/a.html?from=http://host/page.html", 1},
    };
    // With this query, "%query% for" becomes "Results for", which is the start of the before text.
    rules::search_keywords().query = "Results";
    for (const Row& r : rows) {
        crawl::CrawlPage l = link(r.name, r.url);
        EXPECT_EQ(evaluate(r.rule, l), r.expected) << r.rule << " on " << r.name << " " << r.url;
    }
}

TEST_F(RuleEvaluationTest, FlagConditionsReadTheirBits) {
    crawl::CrawlPage l = link("a", "http://host/a.html");
    // With these bits, eTableDepth gives 1 both plain and negated, and eExternal reads the
    // added-by-owner bit.
    l.link_flags = crawl::kLinkInTableRow | crawl::kLinkInListItem | crawl::kLinkAddedByOwner;
    for (const char* r : {"eFollow:!0:eTableDepth[]", "eFollow:0:eBulletList[]",
                          "eFollow:!0:eExternal[]", "eFollow:0:eTableDepth[]"}) {
        EXPECT_EQ(evaluate(r, l), 1) << r;
    }
}

TEST_F(RuleEvaluationTest, RewritingConditionsChangeTheLink) {
    crawl::CrawlPage l = link("click", "http://host/go?url=http://files/x.mp3&x=1");
    EXPECT_EQ(evaluate("eGotHttp:0:eLinkRedir[url=]", l), 1);
    EXPECT_EQ(l.Address_Text(), "http://files/x.mp3");
    // The address was already rewritten and no longer holds nothing= or url=, so the rule fails.
    EXPECT_EQ(evaluate("eGotHttp:0:eLinkRedir[nothere=]", l), 0);

    l = link("click", "http://host/a.html");
    // The name is taken from the parent page record.
    EXPECT_EQ(evaluate("eGotHttp:0:eNameFromParent[]", l), 1);
    EXPECT_EQ(std::string(l.name.View()), "Parent Page");
    // The address is taken from the anchor record.
    EXPECT_EQ(evaluate("eGotHttp:0:ePLinkUrl[]", l), 1);
    EXPECT_EQ(l.Address_Text(), "http://host/anchor/song.mp3");

    // A link with no context records gives 0 for every context condition, and its name stays
    // "kept".
    crawl::CrawlPage bare;
    bare.name = "kept";
    EXPECT_EQ(evaluate("eGotHttp:0:eNameFromParent[]", bare), 0);
    EXPECT_EQ(evaluate("eGotHttp:0:ePLinkUrl[]", bare), 0);
    EXPECT_EQ(evaluate("eGotHttp:0:ePLinkContains[]", bare), 0);
    EXPECT_EQ(evaluate("eGotHttp:0:eTextPrecedes[]", bare), 0);
    EXPECT_EQ(evaluate("eGotHttp:0:eIdentifyImage[]", bare), 0);

    struct Row {
        std::string name, url, expected_name;
    };
    // eFileNameToName always gives 1. It takes the file name from a media address and, if the name
    // is itself a media address, from that (real.wav). For a .html address it keeps the name.
    for (const Row& r : std::vector<Row>{
             {"Song title", "http://host/d/track.mp3", "track.mp3"},
             {"http://host/real.wav", "http://host/d/track.mp3", "real.wav"},
             {"Song title", "http://host/d/page.html", "Song title"},
         }) {
        crawl::CrawlPage f = link(r.name, r.url);
        EXPECT_EQ(evaluate("eExtract:0:eFileNameToName[]", f), 1);
        EXPECT_EQ(std::string(f.name.View()), r.expected_name) << r.url;
    }
}

TEST_F(RuleEvaluationTest, TextDumpShowsEachTextLookedAt) {
    rules::set_text_dump_on(true);
    crawl::CrawlPage l = link("a", "http://host/a.html");
    // eTextAfter reads the after text, so only "3:45 minutes" shows up in the dump.
    evaluate("eFollow:0:eTextAfter[nothing]", l);
    EXPECT_EQ(read_file("SearchRules.log"),
              "###########Pre Text START ##########\n3:45 minutes\n"
              "########### Pre Text END ##########\n");
}

// Rules of one profile and stage, in table order; "+" joins with the next.
void add_rules(const std::string& profile, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
        // A trailing "+" is removed and passed as the joined flag, which joins this rule to the
        // next with AND.
        const bool joined = !t.empty() && t.back() == '+';
        // ASSERT failing here returns from add_rules only, not from the test.
        ASSERT_GE(rules::add_rule(profile.c_str(), (joined ? t.substr(0, t.size() - 1) : t).c_str(),
                                  joined),
                  0)
            << t;
    }
}

TEST_F(RuleEvaluationTest, LevelsAndChains) {
    struct Row {
        std::vector<std::string> rules;
        std::string name, url;
        bool expected;
        std::string trace;
    };
    // Traced from the rows: "|" separates rules of one level, "&" links a joined pair, and each
    // level ends with a line feed. An accepted link gets one more line feed. An empty table gives
    // false with a lone line feed. A level 0 rule that is false ends the trace before level 1 is
    // tried.
    const std::vector<Row> rows = {
        {{}, "a", "http://host/a.html", false, "\n"},
        {{"eFollow:0:eIsType[]", "eFollow:0:eIsLink[]"},
         "Next page",
         "http://host/results?page=2",
         true,
         "False = eFollow:0:eIsType[] | True = eFollow:0:eIsLink[]\n\n"},
        {{"eFollow:0:eIsLink[]", "eFollow:1:eLinkIfContains[next]"},
         "a",
         "http://host/next.html",
         true,
         "True = eFollow:0:eIsLink[]\nTrue = eFollow:1:eLinkIfContains[next]\n\n"},
        {{"eFollow:0:eIsLink[]", "eFollow:1:eLinkIfContains[next]"},
         "a",
         "http://host/other.html",
         false,
         "True = eFollow:0:eIsLink[]\nFalse = eFollow:1:eLinkIfContains[next]\n"},
        {{"eFollow:0:eIsLink[]", "eFollow:1:eLinkIfContains[next]"},
         "a",
         "http://host/next.mp3",
         false,
         "False = eFollow:0:eIsLink[]\n"},
        {{"eFollow:0:eIsType[]+", "eFollow:0:eNameContains[live]"},
         "studio",
         "http://host/a.mp3",
         false,
         "True = eFollow:0:eIsType[] & False = eFollow:0:eNameContains[live]\n"},
        {{"eFollow:0:eIsType[]+", "eFollow:0:eNameContains[live]"},
         "live",
         "http://host/a.html",
         false,
         "False = eFollow:0:eIsType[]\n"},
        {{"eFollow:0:eIsType[]+", "eFollow:0:eNameContains[live]"},
         "live",
         "http://host/a.mp3",
         true,
         "True = eFollow:0:eIsType[] & True = eFollow:0:eNameContains[live]\n\n"},
        // A chain interrupted by a record of another level closes there.
        {{"eFollow:0:eIsType[]+", "eFollow:1:eTrue[]", "eFollow:0:eFalse[]"},
         "live",
         "http://host/a.mp3",
         true,
         "True = eFollow:0:eIsType[] | False = eFollow:0:eFalse[]\nTrue = eFollow:1:eTrue[]\n\n"},
        // A chain open at the end of the table closes there too.
        {{"eFollow:0:eIsType[]+"},
         "a",
         "http://host/a.mp3",
         true,
         "True = eFollow:0:eIsType[]\n\n"},
    };
    for (const Row& r : rows) {
        rules::release_rule_table();
        add_rules("P", r.rules);
        // A rule of another profile, always true, added after P's rules: it must never show in P's
        // trace or change its result.
        rules::add_rule("Other", "eFollow:0:eTrue[]", false);
        crawl::CrawlPage l = link(r.name, r.url);
        std::string trace;
        // -1 before the call, ahead of any level.
        int last_level = -1;
        EXPECT_EQ(rules::apply_stage(l, "P", rules::eFollow, trace, last_level), r.expected)
            << r.url << " " << r.trace;
        EXPECT_EQ(trace, r.trace) << r.url;
    }
}

TEST_F(RuleEvaluationTest, TraceEntryWhenTheSwitchIsOn) {
    add_rules("P", {"eFollow:0:eIsType[]", "eFollow:0:eIsLink[]", "eIgnore:0:eTrue[]"});
    crawl::CrawlPage l = link("Next page", "http://host/results?page=2");
    EXPECT_TRUE(rules::apply_stage(l, "P", rules::eFollow));
    // With the trace switch off, apply_stage writes nothing to the log.
    EXPECT_EQ(read_file("SearchRules.log"), "");
    rules::set_trace_on(true);
    EXPECT_TRUE(rules::apply_stage(l, "P", rules::eFollow));
    // A link that passes the eIgnore stage is logged as rejected, while passing eFollow is logged
    // as accepted.
    EXPECT_TRUE(rules::apply_stage(l, "P", rules::eIgnore));
    EXPECT_EQ(read_file("SearchRules.log"),
              "Depth<1> Name<Next page> Url<http://host/results?page=2>\n"
              "Accepted by eFollow at depth 1\n***************\n"
              "False = eFollow:0:eIsType[] | True = eFollow:0:eIsLink[]\n\n***************\n"
              "Depth<1> Name<Next page> Url<http://host/results?page=2>\n"
              "Rejected by eIgnore at depth 1\n***************\n"
              "True = eIgnore:0:eTrue[]\n\n***************\n");
}

}  // namespace

/*
 * Tests the rule-line parser and the shared rule table. parse_rule reads
 * "stage:level:condition[parameter]" into a SearchRule field by field. It stops at the first error
 * and writes "ERROR: " plus the message to kRuleLogFile. add_rule parses into the table and keeps
 * failed rows in place. The name lookups for stages and conditions are checked to invert each
 * other for every valid index. TearDown releases the table, so each test starts with an empty one.
 */
#include "rules/search_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;

class SearchRuleTest : public test_support::DataDirTest {
  protected:
    void TearDown() override {
        rules::release_rule_table();
        DataDirTest::TearDown();
    }
};

// One parse expectation: the fields the rule holds afterwards, including those set before a
// failure, and the logged error text.
struct Case {
    const char* text;
    bool ok;
    int stage;
    int level;
    int condition;
    bool negated;
    const char* parameter;
    const char* error;  // what follows "ERROR: " in SearchRules.log
};

// The level is one character: a hex digit ("a" gives 10, "F" gives 15), an optional "!" before it
// that negates, or nothing, which means 0. So "10" fails at the "0", with level already 1. Names
// match without regard to case, but nothing is trimmed, so a leading blank makes the name unknown.
// The parameter ends at the first "]" and keeps any "[" inside it. Anything after that bracket is
// reported as extra data, and so is a missing bracket (with an empty suffix).
const Case kCases[] = {
    {"eFollow:0:eLinkIfContains[/results/]", true, rules::eFollow, 0, rules::eLinkIfContains, false,
     "/results/", nullptr},
    {"eExtract:1:eNameContains[.mp3]", true, rules::eExtract, 1, rules::eNameContains, false,
     ".mp3", nullptr},
    {"eIgnore:!:eIsLink[]", true, rules::eIgnore, 0, rules::eIsLink, true, "", nullptr},
    {"eFollow:a:eIsTraverseDepth[2]", true, rules::eFollow, 10, rules::eIsTraverseDepth, false, "2",
     nullptr},
    {"eFOLLOW:0:EISLINK[]", true, rules::eFollow, 0, rules::eIsLink, false, "", nullptr},
    {"eFollow::eIsLink[]", true, rules::eFollow, 0, rules::eIsLink, false, "", nullptr},
    {"eFollow:!F:eIsLink[]", true, rules::eFollow, 15, rules::eIsLink, true, "", nullptr},
    {"eGotHttp:0:eTrue[x[y]", true, rules::eGotHttp, 0, rules::eTrue, false, "x[y", nullptr},
    {"eStart:0:eTextPrecedes[a,b+c]", true, rules::eStart, 0, rules::eTextPrecedes, false, "a,b+c",
     nullptr},
    {"eExtract:0:eNameContains[]", true, rules::eExtract, 0, rules::eNameContains, false, "",
     nullptr},
    {"eFollow:0:eIsLink[]x", false, rules::eFollow, 0, rules::eIsLink, false, "",
     "Found extra data at end:x"},
    {"eFollow:0:eIsLink[a]]", false, rules::eFollow, 0, rules::eIsLink, false, "",
     "Found extra data at end:]"},
    {"eFollow:0:eIsLink[open", false, rules::eFollow, 0, rules::eIsLink, false, "",
     "Found extra data at end:"},
    {"eFollow:0:eIsLink", false, rules::eFollow, 0, rules::kNoCondition, false, "",
     "Unexpected end of line."},
    {"eFollow:0:eIsLinks[]", false, rules::eFollow, 0, rules::kNoCondition, false, "",
     "eIsLinks. Unknown Rule."},
    {"eFolow:0:eIsLink[]", false, rules::kNoStage, 0, rules::kNoCondition, false, "",
     "eFolow.Unknown stage."},
    {"eFollow", false, rules::eFollow, 0, rules::kNoCondition, false, "",
     "Unexpected end of line."},
    {"eFollow:10:eIsLink[]", false, rules::eFollow, 1, rules::kNoCondition, false, "",
     ": expected."},
    {"eFollow:!", false, rules::eFollow, 0, rules::kNoCondition, true, "", ": expected."},
    {" eFollow:0:eIsLink[]", false, rules::kNoStage, 0, rules::kNoCondition, false, "",
     " eFollow.Unknown stage."},
    {"", false, rules::kNoStage, 0, rules::kNoCondition, false, "", ".Unknown stage."},
    {"eEnd:0: eTrue[]", false, rules::eEnd, 0, rules::kNoCondition, false, "",
     " eTrue. Unknown Rule."},
};

TEST_F(SearchRuleTest, ParsesEveryFormAndReportsEachError) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The log is emptied before each case, so only that case's error is compared.
        test_support::write_file(rules::kRuleLogFile, "");
        rules::SearchRule rule;
        EXPECT_EQ(rules::parse_rule(rule, "Engine", c.text, false), c.ok);
        EXPECT_EQ(rule.stage, c.stage);
        EXPECT_EQ(rule.level, c.level);
        EXPECT_EQ(rule.condition, c.condition);
        // Negation swaps the results: a plain rule yields 1 when true and 0 when false, a negated
        // one the reverse.
        EXPECT_EQ(rule.result_if_true, c.negated ? 0 : 1);
        EXPECT_EQ(rule.result_if_false, c.negated ? 1 : 0);
        // The rule text and engine name are stored even when the parse fails.
        EXPECT_STREQ(rule.rule_text.Text(), c.text);
        EXPECT_STREQ(rule.engine.Text(), "Engine");
        if (c.ok) {
            EXPECT_STREQ(rule.parameter.Text(), c.parameter);
            EXPECT_EQ(read_file(rules::kRuleLogFile), "");
        } else {
            EXPECT_EQ(read_file(rules::kRuleLogFile),
                      std::string("\n\nERROR: ") + c.error + "\n\n");
        }
    }
}

TEST_F(SearchRuleTest, FailedRulesStayInTheTableInCreationOrder) {
    // add_rule returns the new row's index, or -1 on failure. The failed row still takes index 1,
    // so the next rule gets 2. The third argument becomes and_next. For "eFollow:!1:eIsLinks[]",
    // the stage, the negation and level 1 are set before the unknown condition stops the parse.
    EXPECT_EQ(rules::add_rule("A", "eFollow:0:eIsLink[]", true), 0);
    EXPECT_EQ(rules::add_rule("A", "eFollow:!1:eIsLinks[]", false), -1);
    EXPECT_EQ(rules::add_rule("B", "eExtract:0:eNameContains[.mp3]", false), 2);
    const auto& table = rules::rule_table();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_TRUE(table[0].and_next);
    EXPECT_FALSE(table[1].and_next);
    // The failed rule keeps what was set before the failure.
    EXPECT_EQ(table[1].stage, rules::eFollow);
    EXPECT_EQ(table[1].level, 1);
    EXPECT_EQ(table[1].condition, rules::kNoCondition);
    EXPECT_EQ(table[1].result_if_false, 1);
    EXPECT_STREQ(table[1].engine.Text(), "A");
    EXPECT_STREQ(table[2].engine.Text(), "B");
    EXPECT_STREQ(table[2].parameter.Text(), ".mp3");
}

TEST_F(SearchRuleTest, NamesRoundTrip) {
    // Every index below kNoStage or kNoCondition round-trips through its name. Out-of-range
    // indices give "", and a null name gives kNoCondition.
    for (int s = 0; s < rules::kNoStage; ++s)
        EXPECT_EQ(rules::stage_from_name(rules::stage_name(s)), s);
    for (int c = 0; c < rules::kNoCondition; ++c) {
        EXPECT_EQ(rules::condition_from_name(rules::condition_name(c)), c);
    }
    EXPECT_STREQ(rules::stage_name(rules::kNoStage), "");
    EXPECT_STREQ(rules::condition_name(-1), "");
    EXPECT_EQ(rules::condition_from_name(nullptr), rules::kNoCondition);
}

TEST_F(SearchRuleTest, LoggingOffWritesNoErrors) {
    core::set_logging_off(true);
    // The failed check still returns false, but with logging off it never creates the log file.
    EXPECT_FALSE(rules::rule_check(false, "a", "b"));
    EXPECT_FALSE(test_support::file_exists(rules::kRuleLogFile));
    core::set_logging_off(false);
}

}  // namespace

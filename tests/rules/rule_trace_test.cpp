/*
 * Tests the rule-trace log that the rule engine writes to kRuleLogFile: stage entries framed by
 * rows of asterisks, text dumps framed by rows of hashes, and the switches that decide whether
 * either is written. Each test runs in a fresh data directory. The fixture turns both trace
 * switches off and logging back on after each test, so no test's settings reach the next.
 */
#include "rules/rule_trace.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "rules/search_rule.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;

class RuleTraceTest : public test_support::DataDirTest {
  protected:
    // The switches are reset before the base class restores the old working directory and deletes
    // the temporary one.
    void TearDown() override {
        rules::set_trace_on(false);
        rules::set_text_dump_on(false);
        core::set_logging_off(false);
        DataDirTest::TearDown();
    }
};

TEST_F(RuleTraceTest, StageEntries) {
    rules::set_trace_on(true);
    // The third argument is the depth in the header and the sixth is the depth after "at depth".
    // The accepted flag picks "Accepted by" or "Rejected by". The rule text is copied as given
    // between two asterisk rows, trailing newlines included.
    rules::trace_stage_entry(rules::eFollow, true, 1, "Next page", "http://host/results?page=2", 1,
                             "False = eFollow:0:eIsType[] | True = eFollow:0:eIsLink[]\n\n");
    rules::trace_stage_entry(rules::eIgnore, true, 2, "ad", "http://ads/", 0,
                             "True = eIgnore:0:eTrue[]\n");
    // Even a rule text of just "\n" gets both asterisk frames, so this block ends
    // "\n\n***************\n".
    rules::trace_stage_entry(rules::eIgnore, false, 2, "ok", "http://x/", 0, "\n");
    EXPECT_EQ(
        read_file(rules::kRuleLogFile),
        "Depth<1> Name<Next page> Url<http://host/results?page=2>\nAccepted by eFollow at depth 1\n"
        "***************\nFalse = eFollow:0:eIsType[] | True = "
        "eFollow:0:eIsLink[]\n\n***************\n"
        "Depth<2> Name<ad> Url<http://ads/>\nRejected by eIgnore at depth 0\n"
        "***************\nTrue = eIgnore:0:eTrue[]\n***************\n"
        "Depth<2> Name<ok> Url<http://x/>\nAccepted by eIgnore at depth 0\n"
        "***************\n\n***************\n");
}

TEST_F(RuleTraceTest, SwitchesGateTheEntries) {
    // Both switches are off here, so neither call creates the log file at all.
    rules::trace_stage_entry(rules::eFollow, true, 0, "n", "u", 0, "\n");
    rules::trace_text_dump("before");
    EXPECT_FALSE(test_support::file_exists(rules::kRuleLogFile));
    // Only the text-dump switch goes on, so the dump appears alone and the earlier stage entry is
    // never written.
    rules::set_text_dump_on(true);
    rules::trace_text_dump("before the link");
    EXPECT_EQ(read_file(rules::kRuleLogFile),
              "###########Pre Text START ##########\nbefore the link\n########### Pre Text END "
              "##########\n");
}

TEST_F(RuleTraceTest, SetupEmptiesTheFileOnlyWhenTheLogIsKept) {
    test_support::write_file(rules::kRuleLogFile, "last run");
    // With false, setup switches logging off and leaves the old log content as it was. With true,
    // it switches logging on and truncates the file to empty.
    rules::setup_rule_engine(false);
    EXPECT_TRUE(core::logging_off());
    EXPECT_EQ(read_file(rules::kRuleLogFile), "last run");
    // Logging is reset by hand so that the second call's effect on the flag can be seen.
    core::set_logging_off(false);
    rules::setup_rule_engine(true);
    EXPECT_FALSE(core::logging_off());
    EXPECT_EQ(read_file(rules::kRuleLogFile), "");
}

}  // namespace

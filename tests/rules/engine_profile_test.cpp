/*
 * Tests that read engines.dat and custom.dat into the profile list and the rule table. They cover
 * selection by position, merging an override into its shipped profile, macro expansion, the
 * creation report, very long lines, missing files and the rewrite of custom.dat. Each test writes
 * its files into the data directory of DataDirTest, loads through load_engine_profiles, and
 * inspects profile_list, find_profile and rule_table. TearDown releases profiles and rules and
 * turns both trace switches off, since a loaded file can turn them on.
 */
#include "rules/engine_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "rules/rule_trace.h"
#include "rules/search_rule.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;
using test_support::write_file;

// Fixture whose TearDown resets every piece of shared state a load can change.
class EngineProfileTest : public test_support::DataDirTest {
  protected:
    void TearDown() override {
        rules::release_profiles();
        rules::release_rule_table();
        rules::set_trace_on(false);
        rules::set_text_dump_on(false);
        DataDirTest::TearDown();
    }

    // Walks profile_list in order, e.g. "A+ B- " for A selected and B not.
    static std::string names_and_selection() {
        std::string out;
        for (const auto& p : rules::profile_list())
            out += std::string(p->name.Text()) + (p->selected ? "+ " : "- ");
        return out;
    }
};

// Four profiles, but only A has a request and rules; B, C and D are bare names.
const char* kFourProfiles =
    "NAME=A\nREQ=http://a/?q=$QUERY\nRULES=eFollow:0:eIsLink[]\n"
    "NAME=B\nNAME=C\nNAME=D\n";

TEST_F(EngineProfileTest, SelectionByPosition) {
    write_file("engines.dat", kFourProfiles);
    // "X0X" covers three of the four positions. D is left unselected, and the saved text pads it
    // out as "X0X0".
    ASSERT_TRUE(rules::load_engine_profiles(std::string("X0X")));
    EXPECT_EQ(names_and_selection(), "A+ B- C+ D- ");
    EXPECT_EQ(rules::engine_selection_text(), "X0X0");
    rules::release_profiles();
    // With no saved selection, every profile is selected.
    ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    EXPECT_EQ(names_and_selection(), "A+ B+ C+ D+ ");
    EXPECT_STREQ(rules::profile_list()[0]->request.Text(), "http://a/?q=$QUERY");
}

TEST_F(EngineProfileTest, SelectionSurvivesARestart) {
    // The override of B is the fourth NAME= line but no fourth profile.
    write_file("engines.dat", "NAME=A\nNAME=B\nNAME=C\n");
    // The list becomes A, B, C, Mine, Yours, five positions, which is why each selection string
    // has five characters.
    write_file("custom.dat", "NAME=B\nRULES=eFollow:0:eTrue[]\nNAME=Mine\nNAME=Yours\n");
    for (const std::string& chosen : std::vector<std::string>{"X0X0X", "0X0X0", "0000X", "XXXX0"}) {
        SCOPED_TRACE(chosen);
        ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
        // Sets the flags by position, just as a user's choice would, before reading them back as
        // text.
        for (std::size_t i = 0; i < chosen.size(); ++i)
            rules::profile_list()[i]->selected = chosen[i] == 'X';
        const std::string saved = rules::engine_selection_text();
        EXPECT_EQ(saved, chosen);
        // Both are released so the reload starts from nothing, as a fresh start would.
        rules::release_profiles();
        rules::release_rule_table();
        ASSERT_TRUE(rules::load_engine_profiles(saved));
        EXPECT_EQ(rules::engine_selection_text(), chosen);
        rules::release_profiles();
        rules::release_rule_table();
    }
}

TEST_F(EngineProfileTest, ProfileInBothFilesKeepsItsPlaceAndGetsBothRuleSets) {
    write_file("engines.dat",
               "; shipped\nNAME=One\nREQ=old\nHOME=home1\nRULES=eFollow:0:eIsLink[]\nNAME=Two\n");
    write_file("custom.dat",
               "TIME=12345\nNAME=Mine\nRULES=eExtract:0:eIsType[]\nNAME=One\nREQ=new\nRULES="
               "eIgnore:0:eFalse[]\n");
    // The selection goes by place in the list: the repeated name takes none.
    ASSERT_TRUE(rules::load_engine_profiles(std::string("X0X0")));
    EXPECT_EQ(names_and_selection(), "One+ Two- Mine+ ");
    rules::EngineProfile* one = rules::find_profile("One");
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one->request.Text(), "new");
    // custom.dat gave no HOME=, so the shipped home1 stays.
    EXPECT_STREQ(one->home.Text(), "home1");
    EXPECT_STREQ(one->rules.Text(), "eIgnore:0:eFalse[]");
    // An overridden profile is marked kOriginCustom, while the shipped-only Two keeps origin 0.
    EXPECT_EQ(one->origin, rules::kOriginCustom);
    EXPECT_EQ(rules::find_profile("Two")->origin, 0);
    int rules_of_one = 0;
    for (const auto& r : rules::rule_table())
        rules_of_one += std::string(r.engine.Text()) == "One" ? 1 : 0;
    EXPECT_EQ(rules_of_one, 2);
}

TEST_F(EngineProfileTest, LinesBeforeTheFirstNameOfCustomBelongToTheLastProfile) {
    // REQ= before the first NAME= in engines.dat is dropped, which is why Last's request is empty.
    write_file("engines.dat", "REQ=ignored\nNAME=Last\nRULES=eFollow:0:eTrue[],\n");
    write_file("custom.dat", "RULES=eFollow:1:eFalse[]\nHOME=h\n");
    ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    ASSERT_EQ(rules::profile_list().size(), 1u);
    EXPECT_STREQ(rules::profile_list()[0]->request.Text(), "");
    EXPECT_STREQ(rules::profile_list()[0]->home.Text(), "h");
    EXPECT_STREQ(rules::profile_list()[0]->rules.Text(), "eFollow:1:eFalse[]");
    // One rule from engines.dat and one from custom.dat.
    EXPECT_EQ(rules::rule_table().size(), 2u);
}

TEST_F(EngineProfileTest, MacrosApplyToLaterRulesInBothFiles) {
    std::string engines =
        "#define SITE=results\nNAME=E\nREQ=http://SITE/\nRULES=eFollow:0:eLinkIfContains[SITE],\n"
        "RULES=eFollow:0:eNameContains[SITESITE]\n";
    // With SITE these make 50 defines. FIFTYFIRST, the 51st, is dropped and stays as literal text.
    // The later SITE=changed still takes effect because SITE is already defined. The F rule shows
    // it.
    for (int i = 0; i < 49; ++i) engines += "#define M" + std::to_string(i) + "=v\n";
    engines += "#define FIFTYFIRST=dropped\n#define SITE=changed\n#define NOEQUALS\n";
    write_file("engines.dat", engines);
    write_file("custom.dat", "NAME=F\nRULES=eFollow:0:eLinkIfContains[SITE FIFTYFIRST]\n");
    ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    // REQ= keeps SITE: only rule text is expanded.
    EXPECT_STREQ(rules::find_profile("E")->request.Text(), "http://SITE/");
    // Every occurrence is replaced, so SITESITE turns into resultsresults.
    EXPECT_STREQ(rules::find_profile("E")->rules.Text(),
                 "eFollow:0:eLinkIfContains[results],eFollow:0:eNameContains[resultsresults]");
    EXPECT_STREQ(rules::find_profile("F")->rules.Text(),
                 "eFollow:0:eLinkIfContains[changed FIFTYFIRST]");
}

TEST_F(EngineProfileTest, CreationReport) {
    write_file(
        "engines.dat",
        "NAME=Good\nRULES=eFollow:0:eIsLink[],eExtract:0:eIsType[]+eExtract:0:eNameContains[.mp3]\n"
        "NAME=Empty\n"
        "NAME=Broken\nRULES=eFollow:0:eIsLink[],,eFollow:0:eTrue[]\n"
        "NAME=Mixed\nRULES=eFollow:0:eIsLink[]+eFollow:1:eTrue[],eFollow:0:eFalse[]\n"
        "NAME=Brackets\nRULES=eFollow:0:eLinkIfContains[a,b+c]\n");
    // Turns on the creation report that the load writes to kRuleLogFile.
    rules::setup_rule_engine(true);
    ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    const std::string sep = "=======================\n";
    // Commas split a profile's rules into lines and a plus stays inside its line. Brackets keep
    // their commas and plus signs. In Broken, ",," gives an empty piece, reported as an unknown
    // stage and then "Creation FAILED". Mixed joins rules of depth 0 and 1 with a plus and gets
    // the AND error with no OK.
    EXPECT_EQ(
        read_file(rules::kRuleLogFile),
        sep +
            "Processing rules for: Good\neFollow:0:eIsLink[]\n"
            "eExtract:0:eIsType[]+eExtract:0:eNameContains[.mp3]\nOK.\n" +
            sep + "\n" + sep + "Processing rules for: Empty\nOK.\n" + sep + "\n" + sep +
            "Processing rules for: Broken\neFollow:0:eIsLink[]\n\n\n\nERROR: .Unknown stage.\n\n"
            "Creation FAILED.\n" +
            sep + "\n" + sep +
            "Processing rules for: Mixed\neFollow:0:eIsLink[]+eFollow:1:eTrue[]\n"
            "ERROR: Rules that use AND must share Depth and stage.\n" +
            sep + "\n" + sep +
            "Processing rules for: Brackets\neFollow:0:eLinkIfContains[a,b+c]\nOK.\n" + sep + "\n");
    // Broken: the rules after the failed piece are never created; Mixed: the
    // offending member stays.
    int broken = 0;
    int mixed = 0;
    for (const auto& r : rules::rule_table()) {
        broken += std::string(r.engine.Text()) == "Broken" ? 1 : 0;
        mixed += std::string(r.engine.Text()) == "Mixed" ? 1 : 0;
    }
    EXPECT_EQ(broken, 2);
    EXPECT_EQ(mixed, 2);
}

// An unbalanced bracket runs to the end of the text, so the comma inside splits nothing and a
// single rule holds the whole text.
TEST_F(EngineProfileTest, UnbalancedBracketRunsToTheEnd) {
    core::t_string name("P");
    rules::create_profile_rules(name, "eFollow:0:eNameContains[x,eFollow:0:eTrue[]");
    ASSERT_EQ(rules::rule_table().size(), 1u);
    EXPECT_STREQ(rules::rule_table()[0].rule_text.Text(),
                 "eFollow:0:eNameContains[x,eFollow:0:eTrue[]");
}

TEST_F(EngineProfileTest, TraceSwitchesAndLongLines) {
    std::string rules_line = "RULES=eFollow:0:eNameContains[" + std::string(30000, 'y') + "]\n";
    // Switch lines work wherever they stand in the file, even after the profile.
    write_file("engines.dat", "#SEARCHLOG_DUMPTEXT\nNAME=Long\n" + rules_line + "#SEARCHLOG_ON\n");
    ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    EXPECT_TRUE(rules::trace_on());
    EXPECT_TRUE(rules::text_dump_on());
    // A line longer than a reader's piece is read whole.
    EXPECT_EQ(rules::find_profile("Long")->rules.Length(), 30000 + 25);
}

TEST_F(EngineProfileTest, TheRestOfALongLineIsNoKey) {
    // Cut into pieces of a reader's length, each of these lines would go on
    // with a piece that starts with a key.
    const std::string rules_fill(19968 - 6, 'r');
    // "REQ=" is 4 characters, so RULES=x starts at character 19968.
    const std::string request_fill(19968 - 4, 'q');
    // "NAME=" is 5 characters, so NAME=Cut starts at character 19968.
    const std::string long_name(19968 - 5, 'n');
    // The comment line "; " plus its fill also reaches 19968, so NAME=Comment would start a piece;
    // it must stay part of the comment.
    write_file("engines.dat", "NAME=Long\nRULES=" + rules_fill + "NAME=Evil\nREQ=" + request_fill +
                                  "RULES=x\n; " + std::string(19968 - 2, 'c') +
                                  "NAME=Comment\nNAME=" + long_name + "NAME=Cut\n");
    ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    // Only Long and the long-named profile exist; Evil, Comment and Cut never become profiles.
    ASSERT_EQ(rules::profile_list().size(), 2u);
    EXPECT_EQ(std::string(rules::find_profile("Long")->rules.View()), rules_fill + "NAME=Evil");
    EXPECT_EQ(std::string(rules::find_profile("Long")->request.View()), request_fill + "RULES=x");
    // A name keeps the length a piece could carry, as it always had.
    EXPECT_EQ(std::string(rules::profile_list()[1]->name.View()), long_name);
}

TEST_F(EngineProfileTest, MissingFiles) {
    test_support::CapturedMessages messages;
    write_file("custom.dat", "NAME=Orphan\n");
    // custom.dat alone is not enough: without engines.dat the load fails and leaves no profiles.
    EXPECT_FALSE(rules::load_engine_profiles(std::nullopt));
    EXPECT_TRUE(rules::profile_list().empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "Error");
    EXPECT_EQ(messages.shown[0].second, "Unable to Load File 'engines.dat'");
    // An engines.dat holding only comments, with no custom.dat, fails too but adds no message.
    write_file("engines.dat", "; nothing but comments\n");
    std::remove("custom.dat");
    EXPECT_FALSE(rules::load_engine_profiles(std::nullopt));
    EXPECT_EQ(messages.shown.size(), 1u);  // no profile at all: no message
}

TEST_F(EngineProfileTest, CustomProfilesSurviveTheRewrite) {
    write_file("engines.dat", "NAME=Shipped\nREQ=s\n");
    write_file("custom.dat",
               "; my own\n#SEARCHLOG_ON\nNAME=Mine\nREQ=http://m/?q=$QUERY\nHOME=http://m/\n"
               "RULES=eFollow:0:eIsLink[],\nRULES=eExtract:0:eIsType[]\n");
    ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    ASSERT_TRUE(rules::save_custom_profiles());
    std::string saved = read_file("custom.dat");
    // The rewritten file starts with a TIME= line; the rest is compared from after its first line
    // feed.
    EXPECT_EQ(saved.rfind("TIME=", 0), 0u);
    // The rewrite drops the "; my own" comment, puts #undef_all first, keeps #SEARCHLOG_ON and
    // joins the two RULES= lines into one. Shipped is not written, since it came only from
    // engines.dat.
    EXPECT_EQ(saved.substr(saved.find('\n') + 1),
              "#undef_all\n#SEARCHLOG_ON\nNAME=Mine\nREQ=http://m/?q=$QUERY\nHOME=http://m/\n"
              "RULES=eFollow:0:eIsLink[],eExtract:0:eIsType[]\n");
    // Reading the rewritten file gives the same profiles.
    rules::release_profiles();
    rules::release_rule_table();
    ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    ASSERT_NE(rules::find_profile("Mine"), nullptr);
    EXPECT_STREQ(rules::find_profile("Mine")->rules.Text(),
                 "eFollow:0:eIsLink[],eExtract:0:eIsType[]");
    // Shipped has no rules, so both rules belong to Mine.
    EXPECT_EQ(rules::rule_table().size(), 2u);
}

TEST_F(EngineProfileTest, UnwritableCustomFileIsReported) {
    test_support::CapturedMessages messages;
    // A directory named custom.dat cannot be opened for writing, so the save must fail and report
    // it.
    std::filesystem::create_directory("custom.dat");
    EXPECT_FALSE(rules::save_custom_profiles());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].second, "W101: File Write Error: custom.dat");
}

}  // namespace

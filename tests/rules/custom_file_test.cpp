// custom.dat is rewritten at every close: what the next start reads from it
// must be what the user had, and the saved engine selection must land on
// the same profiles.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/log.h"
#include "fuzz/profile_file_round_trip.h"
#include "rules/engine_profile.h"
#include "rules/rule_trace.h"
#include "rules/search_rule.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;
using test_support::write_file;

// Fixture for tests that write engines.dat and custom.dat into the data directory that DataDirTest
// gives, then check what a save and a reload keep.
class CustomFileTest : public test_support::DataDirTest {
  protected:
    // Profiles are dropped before the base teardown, so the next test's first load never starts on
    // top of profiles left from this one.
    void TearDown() override {
        fuzz::forget_profiles();
        DataDirTest::TearDown();
    }

    // Loads both files, rewrites custom.dat and loads again, as a close and
    // the next start do.
    static void restart(const std::optional<std::string>& selection = std::nullopt) {
        // Forgetting first makes the first load read only the files. An ASSERT failure here
        // returns from restart alone, not from the calling test.
        fuzz::forget_profiles();
        ASSERT_TRUE(rules::load_engine_profiles(selection));
        // The save rewrites custom.dat from the profiles just loaded. The second load then reads
        // that rewritten file, so every check after restart sees the round trip and not the user's
        // original text.
        ASSERT_TRUE(rules::save_custom_profiles());
        fuzz::forget_profiles();
        ASSERT_TRUE(rules::load_engine_profiles(selection));
    }

    // Counts the entries of rule_table whose engine is this profile. A profile given one rule by
    // engines.dat and one by custom.dat counts 2, which shows both rule sets were created and not
    // just the stored text.
    static int rules_of(const std::string& profile) {
        int n = 0;
        // The comparison adds 1 when it is true and 0 when it is false.
        for (const auto& r : rules::rule_table()) n += std::string(r.engine.View()) == profile;
        return n;
    }
};

TEST_F(CustomFileTest, WhatCustomGaveSurvivesTheRewrite) {
    struct Row {
        std::string what, engines, custom, profile, request, home, rules;
        int rule_count;
    };
    // A one-byte string holding a NUL, built with a length because a "\0" literal would end the C
    // string there.
    const std::string zero(1, '\0');
    // Each copy is over 8000 characters and ends in a comma. The three RULES= lines of the third
    // row therefore join into one valid list, and that list is longer than one piece of the
    // reader.
    const std::string long_rule = "eFollow:0:eNameContains[" + std::string(8000, 'x') + "],";
    // Examples traced from the rows. The RULES= before any NAME= in custom.dat lands on Last,
    // whose REQ=r stays, giving 2 rules. Mine's two sections give REQ "second" and 2 rules. HERE
    // turns into SITE, which is not expanded again, and the SI+TE join also stays SITE. A NUL ends
    // REQ at "q " and HOME at "h\r", and an empty GONE leaves a trailing space.
    const std::vector<Row> rows = {
        {"lines before the first NAME= belong to the last shipped profile",
         "NAME=Last\nREQ=r\nRULES=eFollow:0:eTrue[],\n", "RULES=eFollow:1:eFalse[]\nHOME=h\n",
         "Last", "r", "h", "eFollow:1:eFalse[]", 2},
        {"a profile split over two sections keeps both rule sets", "NAME=Shipped\n",
         "NAME=Mine\nREQ=first\nRULES=eFollow:0:eTrue[]\nNAME=Other\nNAME=Mine\nREQ=second\n"
         "RULES=eExtract:0:eIsType[]\n",
         "Mine", "second", "", "eExtract:0:eIsType[]", 2},
        {"more rules than a line of the reader can carry", "NAME=Shipped\n",
         "NAME=Long\nRULES=" + long_rule + "\nRULES=" + long_rule + "\nRULES=" + long_rule +
             "eFollow:0:eTrue[]\n",
         "Long", "", "", long_rule + long_rule + long_rule + "eFollow:0:eTrue[]", 4},
        {"an expanded text is not expanded again", "#define SITE=results\nNAME=Shipped\n",
         "#define HERE=SITE\nNAME=Mine\nRULES=eFollow:0:eLinkIfContains[SI\nRULES=TE HERE]\n",
         "Mine", "", "", "eFollow:0:eLinkIfContains[SITE SITE]", 1},
        {"values whose ends the reader would drop", "#define GONE=\nNAME=Shipped\n",
         "NAME=Mine\nREQ=q " + zero + "\nHOME=h\r" + zero + "\nRULES=eFollow:0:eTrue[] GONE\n",
         "Mine", "q ", "h\r", "eFollow:0:eTrue[] ", 1},
    };
    // The same files of each row are read twice: once by the round-trip check and once by restart.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        write_file(rules::kEnginesFile, r.engines);
        write_file(rules::kCustomFile, r.custom);
        // An empty string means the round trip found no difference for selection "X".
        EXPECT_EQ(fuzz::profile_round_trip_difference("X"), "");
        restart();
        // The profile is looked up by C string, so a name with a NUL inside could not be found;
        // none of the rows has one.
        const rules::EngineProfile* p = rules::find_profile(r.profile.c_str());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->request.View()), r.request);
        EXPECT_EQ(std::string(p->home.View()), r.home);
        EXPECT_EQ(std::string(p->rules.View()), r.rules);
        // The rule count shows that rules were created from both files, beyond what the stored
        // text shows.
        EXPECT_EQ(rules_of(r.profile), r.rule_count);
        // Every line fits a reader's piece, so older readers read it whole too.
        const std::string saved = read_file(rules::kCustomFile);
        // Walks the saved file one line at a time: end is the next line feed and at moves past it.
        // Each line, with its line feed, must be no longer than kProfileLinePiece.
        for (std::size_t at = 0, end; at < saved.size(); at = end + 1) {
            end = saved.find('\n', at);
            EXPECT_LE(end - at + 1, rules::kProfileLinePiece);
        }
    }
}

// When loading fails, the save must refuse, so custom.dat keeps exactly what the user wrote.
TEST_F(CustomFileTest, IsLeftAloneWhenItWasNeverRead) {
    const std::string mine = "NAME=Mine\nRULES=eFollow:0:eTrue[]\n";
    write_file(rules::kCustomFile, mine);
    test_support::CapturedMessages messages;
    // The load fails because engines.dat is missing. The one message it shows is the only one
    // expected here; the failed save must show none.
    EXPECT_FALSE(rules::load_engine_profiles(std::nullopt));  // no engines.dat
    EXPECT_FALSE(rules::save_custom_profiles());
    EXPECT_EQ(read_file(rules::kCustomFile), mine);
    EXPECT_EQ(messages.shown.size(), 1u);  // only the missing engines.dat
}

// An override saves only what custom.dat gave. That way a later engines.dat still changes REQ= and
// HOME= of the same profile.
TEST_F(CustomFileTest, AnOverrideDoesNotFreezeTheShippedValues) {
    write_file(rules::kEnginesFile, "NAME=One\nREQ=old\nHOME=h1\nRULES=eFollow:0:eIsLink[]\n");
    write_file(rules::kCustomFile, "NAME=One\nRULES=eIgnore:0:eFalse[]\n");
    restart();
    // The saved override holds the user's RULES= line only, none of the REQ= or HOME= that the
    // profile took from engines.dat.
    EXPECT_EQ(fuzz::saved_custom_file(), "#undef_all\nNAME=One\nRULES=eIgnore:0:eFalse[]\n");
    // A newer engines.dat brings a new request; the user's rules stay.
    write_file(rules::kEnginesFile, "NAME=One\nREQ=new\nHOME=h2\nRULES=eFollow:0:eIsLink[]\n");
    restart();
    const rules::EngineProfile* one = rules::find_profile("One");
    EXPECT_STREQ(one->request.Text(), "new");
    EXPECT_STREQ(one->home.Text(), "h2");
    EXPECT_STREQ(one->rules.Text(), "eIgnore:0:eFalse[]");
    // One shipped eFollow rule plus one custom eIgnore rule.
    EXPECT_EQ(rules_of("One"), 2);
}

// Profile files as people and earlier versions write them: shipped profiles
// and their overrides, profiles over several sections, lines before the
// first NAME=, macros (short names, names that end in a space, values that
// are other names), long lines whose rest begins with a key, texts longer
// than a reader's piece, and bytes a text editor would not show.
class ProfileFileGenerator {
  public:
    // Seeded mt19937: the same seed always gives the same files, so the failing seed the test
    // reports can be run again.
    explicit ProfileFileGenerator(unsigned seed) : random_(seed) {}

    // Builds between 0 and 24 lines, each with a drawn ending. About one file in four then adds a
    // last line with no line feed.
    std::string file(bool custom) {
        std::string out;
        const int lines = pick(0, 24);
        for (int i = 0; i < lines; ++i) out += line(custom) + ending();
        if (chance(4)) out += line(custom);  // no line feed at the end
        return out;
    }

    // Between 0 and 8 characters, each X or 0, one for each position in the profile list.
    std::string selection() {
        std::string s;
        for (int i = pick(0, 8); i > 0; --i) s += chance(2) ? 'X' : '0';
        return s;
    }

  private:
    // Both ends are inclusive.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // True about once in one_in calls.
    bool chance(int one_in) { return pick(1, one_in) == 1; }
    template <typename T>
    const T& any(const std::vector<T>& v) {
        // v must not be empty: for an empty v, pick(0, -1) would get a low bound above its high
        // bound.
        return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }

    // A bare line feed comes half the time. The other endings put a carriage return or a space
    // before it.
    std::string ending() { return any<std::string>({"\n", "\n", "\n", "\r\n", " \n", "\r \n"}); }

    // Engines files use only shipped names. A custom file draws its own names half the time, among
    // them a trailing space, an empty name and a NUL, which is kept by the length 4.
    std::string name(bool custom) {
        static const std::vector<std::string> shipped = {"Alpha", "Beta", "Gamma"};
        static const std::vector<std::string> own = {
            "Mine", "x y", "t\tab", "\xe9t\xe9", "Alpha ", "A\rB", "", std::string("N\0ul", 4)};
        return custom && chance(2) ? any(own) : any(shipped);
    }

    // Single bytes and separators the reader could take for structure: key sign, comment sign,
    // brackets, rule joiners and the start of a macro.
    std::string odd() {
        return any<std::string>({"\r", "\t", "\x01", " ", "  ", "\x7f", "\xc3\xa9", "=", ";",
                                 std::string(1, '\0'), "[", "]", ",", "+", "#define "});
    }

    // Gives 1 to 5 pieces, since i runs from pick(0, 4) down to 0. About one piece in six is odd()
    // text, and each piece is followed by a comma (drawn twice as often), a plus, nothing or a
    // space. The pieces include broken rules and macro names.
    std::string rules_text() {
        static const std::vector<std::string> pieces = {"eFollow:0:eIsLink[]",
                                                        "eExtract:0:eIsType[]",
                                                        "eFollow:1:eLinkIfContains[SITE]",
                                                        "eIgnore:!:eTrue[]",
                                                        "eStart:0:eTextPrecedes[Results]",
                                                        "eExtract:0:eNameContains[e]",
                                                        "eFollow:0:eNameContains[X ]",
                                                        "eFollow:f:eTrue[",
                                                        "SITE",
                                                        "e",
                                                        "X ",
                                                        "AB",
                                                        "NAME=",
                                                        "eFollow:0:eFalse[]]"};
        std::string text;
        for (int i = pick(0, 4); i >= 0; --i) {
            text += chance(6) ? odd() : any(pieces);
            text += any<std::string>({",", ",", "+", "", " "});
        }
        return text;
    }

    // A RULES= line longer than a reader's piece; now and then what would
    // have been its next piece starts with a key.
    std::string long_rules() {
        std::string text = "RULES=";
        // The text grows by whole rules_text() runs until it has at least this many characters.
        const std::size_t length = static_cast<std::size_t>(pick(19000, 45000));
        while (text.size() < length) text += rules_text();
        if (chance(2)) {
            // Cut to exactly kProfileLinePiece characters before a key is added. A reader that
            // splits the line at that length would then see a line that starts with the key.
            text.resize(rules::kProfileLinePiece);
            text += any<std::string>({"NAME=Evil", "RULES=more", "REQ=x", "#SEARCHLOG_ON"});
        }
        // The spaces are followed by x, so they sit inside the value rather than at its end.
        if (chance(3)) text += std::string(static_cast<std::size_t>(pick(1, 30)), ' ') + "x";
        return text;
    }

    // Names include spaces, a carriage return and names that are also values (SITE, HERE). Values
    // include an empty one, one that starts with a NUL (kept by the length 2) and other names, so
    // expansion of an expansion is tried.
    std::string define() {
        static const std::vector<std::string> names = {"SITE", "e", "X ", "  ", "AB", "\r", "HERE"};
        static const std::vector<std::string> values = {
            "results", "", "SITE", "x y", "HERE", std::string("\0z", 2), "e"};
        return "#define " + any(names) + "=" + any(values);
    }

    std::string line(bool custom) {
        // Sixteen equally likely cases: NAME= takes 3, plain RULES= 4 and defines 2.
        switch (pick(0, 15)) {
            case 0:
            case 1:
            case 2:
                return "NAME=" + name(custom);
            case 3:
                return "REQ=http://" + name(custom) + "/?q=$QUERY" + (chance(3) ? odd() : "");
            case 4:
                return "HOME=" + (chance(2) ? odd() : std::string("http://home/"));
            case 5:
            case 6:
            case 7:
            case 8:
                return "RULES=" + rules_text();
            case 9:
                return chance(3) ? long_rules() : "RULES=" + odd() + rules_text();
            case 10:
            case 11:
                return define();
            case 12:
                return any<std::string>({"#SEARCHLOG_ON", "#SEARCHLOG_DUMPTEXT", "TIME=12",
                                         "; RULES=comment", "", "#undef_all"});
            case 13:
                // Names of 19950 to 20100 characters, so some fall short of a piece boundary and
                // some cross it.
                return "NAME=" + std::string(static_cast<std::size_t>(pick(19950, 20100)), 'n');
            case 14:
                // The request fill is near a piece's length, so NAME=Evil may begin where a
                // reader's next piece would start.
                return "REQ=" + std::string(static_cast<std::size_t>(pick(19950, 20100)), 'q') +
                       "NAME=Evil";
            default:
                // Case 15: the line starts with odd bytes, so most of the time it is no key.
                return odd() + rules_text();
        }
    }

    std::mt19937 random_;
};

TEST_F(CustomFileTest, RewritingChangesNothingForGeneratedFiles) {
    // Switched off before the loop so none of the 300 loads writes its report.
    core::set_logging_off(true);  // the creation report would grow large
    // A fixed range of seeds. ASSERT stops at the first failing seed and prints it.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        ProfileFileGenerator g(seed);
        write_file(rules::kEnginesFile, g.file(false));
        write_file(rules::kCustomFile, g.file(true));
        const std::string difference = fuzz::profile_round_trip_difference(g.selection());
        ASSERT_EQ(difference, "") << "seed " << seed;
    }
}

}  // namespace

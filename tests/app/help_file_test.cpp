// The help file, its index and the topic map: small help files that show
// each reading rule, damaged indexes, and the shipped help.rtf against the
// map.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/help_index.h"
#include "app/help_map.h"
#include "app/help_topic.h"
#include "app/rtf_text.h"
#include "tests/support/data_dir_test.h"

namespace {

// A minimal RTF header; every help file written by these tests starts with it.
constexpr const char* kHeader = "{\\rtf1\\ansi{\\fonttbl{\\f0 Sans;}}\n";

class HelpFileTest : public test_support::DataDirTest {
  protected:
    // Returns the raw bytes of the index file, so a test can check its size or read single bytes.
    static std::string slots(const std::string& index) { return test_support::read_file(index); }
    static uint32_t slot(const std::string& index, int n) {
        // A slot that cannot be read comes back as UINT32_MAX, so it is never taken for an empty
        // slot, which reads as 0.
        return app::read_help_slot(index, n).value_or(UINT32_MAX);
    }
    // The topic's text between the header and the closing "}".
    static std::string body(app::HelpFile& help, int n) {
        std::optional<std::string> doc = app::help_topic_document(help, n, "Dravonel");
        if (!doc) return "<none>";
        EXPECT_EQ(doc->substr(0, help.header.size()), help.header);
        EXPECT_EQ(doc->back(), '}');
        // Cuts the header from the front and the final '}' from the back.
        return doc->substr(help.header.size(), doc->size() - help.header.size() - 1);
    }
};

// The index is 20000 bytes of four-byte slots, with slot n at byte 4*n, so numbers 0 to 4999 fit.
// A mark right after a double quote is not indexed. Digits followed by a letter still count ("#3a"
// is topic 3), and two marks on one line are both indexed.
TEST_F(HelpFileTest, TheIndexHoldsTheOffsetOfEveryUnquotedMark) {
    const std::string file = std::string(kHeader) +
                             "#1 first\n"                 // offset 33
                             "text \"#5 quoted\n"         // not a topic
                             "\\par #2 second\n"          // "#" at 5
                             "#4999 last #5000 beyond\n"  // 5000 has no slot
                             "#3a #12\n";                 // two on a line
    test_support::write_file("help.rtf", file);
    ASSERT_TRUE(app::build_help_index("help.rtf", "help.idx"));
    EXPECT_EQ(slots("help.idx").size(), 20000U);
    const std::size_t first = file.find("#1");
    EXPECT_EQ(slot("help.idx", 1), first);
    EXPECT_EQ(slot("help.idx", 5), 0U);
    EXPECT_EQ(slot("help.idx", 2), file.find("#2"));
    EXPECT_EQ(slot("help.idx", 4999), file.find("#4999"));
    EXPECT_EQ(slot("help.idx", 3), file.find("#3a"));
    EXPECT_EQ(slot("help.idx", 12), file.find("#12"));
    // Little-endian on disk.
    const std::string bytes = slots("help.idx");
    // Byte 4 is the low byte of slot 1 and byte 5 the next one up.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), first & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[5]), (first >> 8) & 0xFF);
    EXPECT_EQ(app::help_index_name("help.rtf"), "help.idx");
    // The dot in "dir.d" is not taken for an extension: a name without one gets ".idx" appended.
    EXPECT_EQ(app::help_index_name("dir.d/help"), "dir.d/help.idx");
}

TEST_F(HelpFileTest, LongLinesAreReadInPiecesOf999Characters) {
    // A mark that lands at the start of the second piece of a long line
    // after a quote ends the first piece: it counts, as the reader sees it.
    std::string line(998, 'x');
    // The 998 x's plus the first quote make exactly 999 characters, so that quote is the last
    // character of the first piece and "#7" opens the second.
    line += "\"#7 \"#8";
    test_support::write_file("help.rtf", std::string(kHeader) + line + "\n");
    ASSERT_TRUE(app::build_help_index("help.rtf", "help.idx"));
    EXPECT_NE(slot("help.idx", 7), 0U);
    EXPECT_EQ(slot("help.idx", 8), 0U);
}

TEST_F(HelpFileTest, TopicLinesFollowTheReadingRules) {
    struct Case {
        const char* line;
        app::TopicLine kind;
    };
    const Case cases[] = {
        {"plain text\\par\n", app::TopicLine::kAppend},
        {"\\par #7 next topic\n", app::TopicLine::kEnd},
        {"\\par |7 end mark\n", app::TopicLine::kEnd},
        {"\\par #x not a topic\n", app::TopicLine::kSkip},
        {"\\par |\n", app::TopicLine::kSkip},
        {"\\par // a note\n", app::TopicLine::kSkip},
        {"// a note\n", app::TopicLine::kSkip},
        {"see http://example.org/ here\\par\n", app::TopicLine::kAppend},
        {"see http://example.org//twice\n", app::TopicLine::kSkip},
        {"text #9 inside\n", app::TopicLine::kEnd},
        {"#12000 beyond the slots\n", app::TopicLine::kEnd},
        {"{\\field{\\*\\fldinst HYPERLINK \"#5\"}{\\fldrslt five}}\n", app::TopicLine::kAppend},
        {"a # alone and #a\n", app::TopicLine::kAppend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(app::classify_topic_line(c.line), c.kind);
    }
}

TEST_F(HelpFileTest, ATopicIsTheHeaderItsLinesAndAClosingBrace) {
    test_support::write_file("help.rtf", std::string(kHeader) +
                                             "#1 Contents\n"
                                             "// for editors only\n"
                                             "About $PRODUCT and $PRODUCT.\\par\n"
                                             "\\par #x\n"
                                             "Go to {\\field{\\*\\fldinst HYPERLINK \"#5\"}"
                                             "{\\fldrslt five}}\\par\n"
                                             "\\par #2\n"
                                             "Second.\\par\n"
                                             "\\par |0\n"
                                             "}\n");
    std::optional<app::HelpFile> help = app::open_help_file("help.rtf");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->header, kHeader);
    // With no index present, opening the help file builds one and reports that through rebuilt.
    EXPECT_TRUE(help->rebuilt);  // there was no index
    // $PRODUCT becomes the name passed in, the note and "#x" lines are dropped, and topic 1 ends
    // at the "\par #2" line.
    EXPECT_EQ(body(*help, 1),
              "About Dravonel and Dravonel.\\par\n"
              "Go to {\\field{\\*\\fldinst HYPERLINK \"#5\"}{\\fldrslt five}}\\par\n");
    EXPECT_EQ(body(*help, 2), "Second.\\par\n");
    // The "#5" inside the HYPERLINK quote starts no topic, so the link's target has no body.
    EXPECT_EQ(body(*help, 5), "<none>");  // the quoted mark starts nothing
    EXPECT_TRUE(app::help_topic_listed(*help, 2));
    EXPECT_FALSE(app::help_topic_listed(*help, 3));
    // The plain text turns \par into a newline and keeps only a field's shown result, here "five".
    EXPECT_EQ(app::rtf_to_plain_text(*app::help_topic_document(*help, 1, "X")),
              "About X and X.\nGo to five\n");
}

TEST_F(HelpFileTest, ADeletedIndexIsRebuiltAtTheNextStart) {
    test_support::write_file("help.rtf", std::string(kHeader) + "#1 a\nOne.\\par\n");
    ASSERT_TRUE(app::open_help_file("help.rtf"));
    ASSERT_TRUE(test_support::file_exists("help.idx"));
    std::filesystem::remove("help.idx");
    std::optional<app::HelpFile> help = app::open_help_file("help.rtf");
    ASSERT_TRUE(help);
    EXPECT_TRUE(test_support::file_exists("help.idx"));
    EXPECT_EQ(body(*help, 1), "One.\\par\n");
}

// The index is used while its offsets still land on the right marks. It is rebuilt only when a
// lookup misses, and at most once per open file.
TEST_F(HelpFileTest, AnIndexThatNoLongerFitsIsRebuiltOncePerRun) {
    test_support::write_file("help.rtf",
                             std::string(kHeader) + "#1 a\nOne.\\par\n#2 b\nTwo.\\par\n");
    app::build_help_index("help.rtf", "help.idx");
    std::optional<app::HelpFile> help = app::open_help_file("help.rtf");
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->rebuilt);
    // Edited after the index was built: topic 2 moved.
    test_support::write_file(
        "help.rtf", std::string(kHeader) + "#1 a\nOne, longer now.\\par\n#2 b\nTwo.\\par\n");
    // Topic 1's line comes before the edit, so its old offset still lands on the right mark.
    EXPECT_EQ(body(*help, 1), "One, longer now.\\par\n");  // its offset still fits
    EXPECT_FALSE(help->rebuilt);
    // Topic 2's old offset now lands on a different line; that miss rebuilds the index, and the
    // lookup then succeeds.
    EXPECT_EQ(body(*help, 2), "Two.\\par\n");  // re-indexed on the first miss
    EXPECT_TRUE(help->rebuilt);
    // A second edit in the same run is not re-indexed again.
    test_support::write_file("help.rtf",
                             std::string(kHeader) + "#1 a\nOne.\\par\n#2 b\nTwo.\\par\n");
    // The index was already rebuilt once, so this miss only gives no topic.
    EXPECT_EQ(body(*help, 2), "<none>");
}

TEST_F(HelpFileTest, DamagedIndexesAreRebuilt) {
    const std::string file = std::string(kHeader) + "#1 a\nOne.\\par\n#3 c\nThree.\\par\n";
    struct Case {
        const char* what;
        std::string index;
    };
    // Bytes 4 to 6 make slot 1's offset 0x00FFFFFF, far past the end of this small file.
    std::string past_end(20000, '\0');
    past_end[4] = '\xff';
    past_end[5] = '\xff';
    past_end[6] = '\xff';
    std::string wrong_line(20000, '\0');
    // The "#1" offset fits in one byte, so slot 3 now points at topic 1's line. Slot 1 stays 0, as
    // if topic 1 were absent.
    wrong_line[12] = static_cast<char>(file.find("#1"));  // slot 3 -> topic 1's line
    const Case cases[] = {
        {"too short", std::string(10, '\0')},
        {"empty", ""},
        {"offset past the end", past_end},
        {"pointing at the wrong line", wrong_line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::write_file("help.rtf", file);
        test_support::write_file("help.idx", c.index);
        std::optional<app::HelpFile> help = app::open_help_file("help.rtf");
        ASSERT_TRUE(help);
        EXPECT_EQ(body(*help, 1), "One.\\par\n");
        EXPECT_EQ(body(*help, 3), "Three.\\par\n");
        // Each case leaves behind a complete index of 20000 bytes.
        EXPECT_EQ(slots("help.idx").size(), 20000U);
    }
}

// Without the help file, no index is created, and reading a slot of the missing index gives
// nothing.
TEST_F(HelpFileTest, WithoutAHelpFileThereIsNoHelp) {
    EXPECT_FALSE(app::open_help_file("help.rtf"));
    EXPECT_FALSE(test_support::file_exists("help.idx"));
    EXPECT_FALSE(app::read_help_slot("help.idx", 1));
}

// Checks every help map key against the shipped help file. It also checks that the topics run
// without a gap and that every link in the file points at an existing topic.
TEST(HelpMapTest, EveryKeyReachesATopicOfTheShippedHelpFile) {
    const std::string shipped = std::string(DRAVONEL_SOURCE_SHARE) + "/help.rtf";
    const std::string dir = testing::TempDir() + "/help_map";
    std::filesystem::create_directories(dir);
    const std::string copy = dir + "/help.rtf";
    std::filesystem::copy_file(shipped, copy, std::filesystem::copy_options::overwrite_existing);
    // A stale index would let open_help_file use old offsets; removing it forces a fresh build
    // from the copy.
    std::filesystem::remove(dir + "/help.idx");
    std::optional<app::HelpFile> help = app::open_help_file(copy);
    ASSERT_TRUE(help);

    EXPECT_EQ(app::help_topic_map().size(), 189U);
    std::set<int> keys;
    for (const app::HelpTopicPair& pair : app::help_topic_map()) {
        SCOPED_TRACE("topic " + std::to_string(pair.topic) + " key " + std::to_string(pair.key));
        EXPECT_TRUE(keys.insert(pair.key).second) << "a key given twice";
        EXPECT_EQ(app::help_topic_for(pair.key), pair.topic);
        std::optional<std::string> doc = app::help_topic_document(*help, pair.topic, "Dravonel");
        ASSERT_TRUE(doc);
        EXPECT_GT(app::rtf_to_plain_text(*doc).size(), 40U) << "an empty topic";
    }
    // The pairs the program has always had.
    const std::pair<int, int> known[] = {{2, 4336}, {15, 191}, {24, 1678}, {28, 294},  {45, 295},
                                         {57, 142}, {83, 105}, {84, 303},  {85, 1415}, {152, 1441}};
    for (const auto& [topic, key] : known) EXPECT_EQ(app::help_topic_for(key), topic) << key;
    // An unknown key falls back to the contents topic, while mapped_help_topic reports 0 for it.
    EXPECT_EQ(app::help_topic_for(999999), app::kContentsTopic);
    EXPECT_EQ(app::mapped_help_topic(999999), 0);

    // The topics run from 1 without a gap, so ">>" pages through all of
    // them, and every link of the file leads to a topic.
    int last = 0;
    while (app::help_topic_listed(*help, last + 1)) ++last;
    EXPECT_GE(last, 177);
    // After the last topic, no other slot up to kHelpSlots may be listed, so the topics are one
    // run from 1.
    for (int n = last + 1; n < app::kHelpSlots; ++n)
        ASSERT_FALSE(app::help_topic_listed(*help, n)) << n;
    const std::string text = test_support::read_file(copy);
    for (std::size_t at = text.find("HYPERLINK \"#"); at != std::string::npos;
         at = text.find("HYPERLINK \"#", at + 1)) {
        // "HYPERLINK \"#" is 12 characters long, so at + 12 is the first digit, and stoi reads the
        // leading digits.
        const int target = std::stoi(text.substr(at + 12));
        EXPECT_TRUE(target >= 1 && target <= last) << target;
    }
}

}  // namespace

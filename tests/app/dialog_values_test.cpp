// The values the dialogs take in and give back, without windows: numbers
// typed into fields and their limits, the file extensions as shown and as
// stored, and the keyword list spread over the Keyword Manager's fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/entered_values.h"
#include "app/filter_form.h"
#include "app/keyword_form.h"
#include "app/sounds.h"
#include "tests/support/data_dir_test.h"

namespace {

// entered_number allows surrounding spaces and a leading sign. It cuts a decimal fraction toward
// zero ("-1.9" gives -1) and needs a digit first (".5" gives 0, "1." gives 1). Any other trailing
// text, a comma, an inner space or a hex prefix gives 0. Values beyond int32 are clamped to its
// limits.
TEST(EnteredValues, FieldTextReadsAsAWholeNumberOrZero) {
    const std::pair<const char*, int32_t> cases[] = {
        {"42", 42},
        {"-3", -3},
        {"+7", 7},
        {"  12 ", 12},
        {"1.9", 1},
        {"-1.9", -1},
        {"", 0},
        {"abc", 0},
        {"12abc", 0},
        {"1,5", 0},
        {"1.", 1},
        {".5", 0},
        {"-", 0},
        {"1 2", 0},
        {"0x10", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    // The field text is printed with a failure so the case can be found.
    for (const auto& [text, want] : cases) EXPECT_EQ(app::entered_number(text), want) << text;
}

// Zero connections is kept as 0. Negative counts are raised to 1, and anything above 20 is capped
// at 20.
TEST(EnteredValues, ConnectionsTimeoutAndMaximumPassTheirLimits) {
    const std::pair<int32_t, int32_t> connections[] = {{-3, 1},  {-1, 1},  {0, 0},      {1, 1},
                                                       {20, 20}, {21, 20}, {100000, 20}};
    for (const auto& [entered, stored] : connections) {
        EXPECT_EQ(app::entered_connections(entered), stored) << entered;
    }
    // A timeout below 50, zero and negatives included, falls back to 2000 rather than to 50.
    // Values above 64000 are capped at 64000.
    const std::pair<int32_t, int32_t> timeouts[] = {{-5, 2000},    {0, 2000},      {49, 2000},
                                                    {50, 50},      {64000, 64000}, {64001, 64000},
                                                    {70000, 64000}};
    for (const auto& [entered, stored] : timeouts) {
        EXPECT_EQ(app::entered_timeout(entered), stored) << entered;
    }
    // Megabytes are decimal: 1 becomes 1,000,000 bytes and negatives become 0. 2148 would give
    // 2,148,000,000, which is more than the int32 maximum of 2,147,483,647, so it is capped at the
    // 2147 value.
    const std::pair<int32_t, int32_t> maxima[] = {{app::entered_number("1.9"), 1000000},
                                                  {0, 0},
                                                  {-2, 0},
                                                  {2147, 2147000000},
                                                  {2148, 2147000000}};
    for (const auto& [megabytes, bytes] : maxima) {
        EXPECT_EQ(app::megabytes_to_bytes(megabytes), bytes) << megabytes;
    }
}

TEST(EnteredValues, MegabytesShownWithTwoDecimalsAndForEditing) {
    // The shown text divides by 1,000,000 and rounds to two decimals: 12345678 gives "12.35M".
    EXPECT_EQ(app::megabytes_text(1500000), "1.50M");
    EXPECT_EQ(app::megabytes_text(0), "0.00M");
    EXPECT_EQ(app::megabytes_text(12345678), "12.35M");
    // The field text for editing drops trailing zeros, so 1500000 shows as "1.5" and 1000000 as
    // "1".
    EXPECT_EQ(app::megabytes_field(1000000), "1");
    EXPECT_EQ(app::megabytes_field(1500000), "1.5");
    EXPECT_EQ(app::megabytes_field(0), "0");
}

TEST(FilterForm, ExtensionsShownWithStarsAndStoredWithDots) {
    // Each dot-started extension is shown as "*.ext", and extensions are separated by a space. A
    // comma is kept and followed by a space.
    const std::pair<const char*, const char*> shown[] = {{".ogg", "*.ogg"},
                                                         {".ogg.flac", "*.ogg *.flac"},
                                                         {"", ""},
                                                         {".ogg,.flac", "*.ogg, *.flac"}};
    for (const auto& [more, text] : shown) EXPECT_EQ(app::extensions_shown(more), text) << more;
    // Storing removes the stars and spaces. A lone "*" stays as it is, and a field of spaces only
    // is stored as empty.
    const std::pair<const char*, const char*> stored[] = {{"*.ogg*.flac", ".ogg.flac"},
                                                          {"*.ogg *.flac", ".ogg.flac"},
                                                          {".ogg.flac", ".ogg.flac"},
                                                          {"*.ogg, *.flac", ".ogg,.flac"},
                                                          {"", ""},
                                                          {"*", "*"},
                                                          {"  ", ""}};
    for (const auto& [field, more] : stored) {
        EXPECT_EQ(app::extensions_stored(field), more) << field;
    }
    // Round trip: what is shown is stored back as it was.
    for (const char* more : {".ogg.flac", ".aac", ".ogg,.opus", ".tar.gz.mka"}) {
        // The multi-dot ".tar.gz.mka" and comma lists survive the trip both ways.
        EXPECT_EQ(app::extensions_stored(app::extensions_shown(more)), more);
    }
}

TEST(KeywordForm, SpreadOverFifteenFieldsAndJoinedBack) {
    std::string seventeen;
    // Builds "1,2,...,17", two keywords more than the form has fields.
    for (int i = 1; i <= 17; ++i) seventeen += (i > 1 ? "," : "") + std::to_string(i);
    const app::KeywordForm form = app::split_keywords_form(seventeen);
    for (int i = 0; i < app::kKeywordFields; ++i) EXPECT_EQ(form.fields[i], std::to_string(i + 1));
    EXPECT_EQ(form.additional, "16,17");
    EXPECT_EQ(app::join_keywords_form(form), seventeen);

    // With fewer keywords the remaining fields stay empty. The "+" prefix is kept inside the
    // field.
    const app::KeywordForm few = app::split_keywords_form("rock,+live");
    EXPECT_EQ(few.fields[0], "rock");
    EXPECT_EQ(few.fields[1], "+live");
    EXPECT_EQ(few.fields[2], "");
    EXPECT_EQ(few.additional, "");
    EXPECT_EQ(app::join_keywords_form(few), "rock,+live");

    struct Case {
        std::string first, second, additional, joined;
    };
    // Empty fields are skipped when joining, so a lone "b" in field 5 gives "b". A trailing space
    // in a field is trimmed, and the trailing ", " of additional is dropped.
    const Case joins[] = {
        {"", "", "", ""},    {"", "b", "", "b"},          {"a", "", "x, ", "a,x"},
        {"a ", "", "", "a"}, {"a", "b", "c,,", "a,b,c,"}, {"", "", "only", "only"}};
    for (const Case& c : joins) {
        app::KeywordForm f;
        f.fields[0] = c.first;
        f.fields[5] = c.second;
        f.additional = c.additional;
        EXPECT_EQ(app::join_keywords_form(f), c.joined)
            << c.first << "|" << c.second << "|" << c.additional;
    }
}

// XDG_DATA_DIRS belongs to the whole process, so it is saved before each test and restored, or
// unset if it was missing, afterwards.
class SoundsTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        if (const char* dirs = std::getenv("XDG_DATA_DIRS")) saved_ = dirs;
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("XDG_DATA_DIRS", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_DIRS");
        }
        DataDirTest::TearDown();
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(SoundsTest, NamesPlayFromTheThemeFolderAndAMissingFilePlaysNothing) {
    // The sound theme sits under the second data folder only.
    const std::string folder = dir() + "/second/sounds/freedesktop/stereo";
    std::filesystem::create_directories(folder);
    for (const char* name : {"bell.oga", "alarm.wav", "notes.txt"}) {
        test_support::write_file(folder + "/" + name, "RIFF");
    }
    // The first folder of the list that has the theme.
    ::setenv("XDG_DATA_DIRS", (dir() + "/first:" + dir() + "/second").c_str(), 1);
    // "first" has no theme folder, so the search goes on to "second" and uses the first entry that
    // has one.
    EXPECT_EQ(app::sound_directory(), folder);
    EXPECT_EQ(app::sound_files(), (std::vector<std::string>{"alarm.wav", "bell.oga"}));
    EXPECT_EQ(app::sound_path("bell.oga"), folder + "/bell.oga");
    // An absolute path is returned unchanged, and an empty name stays empty.
    EXPECT_EQ(app::sound_path("/elsewhere/gong.wav"), "/elsewhere/gong.wav");
    EXPECT_EQ(app::sound_path(""), "");
    // play_sound returns false for a missing file, an empty name or a folder.
    EXPECT_FALSE(app::play_sound("missing.wav"));
    EXPECT_FALSE(app::play_sound(""));
    EXPECT_FALSE(app::play_sound(dir() + "/second"));  // a folder is no sound

    ::setenv("XDG_DATA_DIRS", (dir() + "/first").c_str(), 1);
    // With no theme folder in the list, the directory and listing are empty and bare names are
    // returned as given.
    EXPECT_EQ(app::sound_directory(), "");
    EXPECT_TRUE(app::sound_files().empty());
    EXPECT_EQ(app::sound_path("bell.oga"), "bell.oga");
}

}  // namespace

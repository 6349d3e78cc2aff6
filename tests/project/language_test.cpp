/*
 * Checks the language support. load_language reads a packed translation file, returns the name
 * from its lang= line, and fills the tables read by translate_string, translate_control and
 * dialog_font. load_genres fills the genre table from types.dat. All of this is global state, so
 * the fixture releases the language, the callback and the genres after each case.
 */
#include "project/language.h"

#include <gtest/gtest.h>

#include "project/genres.h"
#include "project/packed_text_file.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::write_file;

class LanguageTest : public test_support::DataDirTest {
  protected:
    void TearDown() override {
        project::release_language();
        project::set_translation_callback(nullptr);
        project::genre_table().clear();
        DataDirTest::TearDown();
    }
};

TEST_F(LanguageTest, TranslationsSectionsAndFont) {
    // "T=*" leaves a string as it is. "<101" opens the part for dialog 101, so later pairs serve
    // only translate_control(101, ...). "\n" and "\t" in the file become newline and tab.
    const std::string text =
        "; comment\r\nlang=Deutsch\r\n\r\nE=Search\r\nT=Suchen\r\nE=Keep\r\nT=*\r\n"
        "<101\r\nE=Cancel\r\nT=Abbrechen\r\nE=Two\\nLines\r\nT=Zwei\\nZeilen\\tTab\r\n"
        "T=no key\r\nF_FACE=Sans\r\nF_WIDTH=7\r\nF_HEIGHT=13\r\n";
    ASSERT_TRUE(project::write_packed_file("de.dat", text));
    // Asked for de.txt, the loader reads the packed de.dat beside it.
    EXPECT_EQ(project::load_language("de.txt"), "Deutsch");
    EXPECT_EQ(project::translation_count(), 3);
    EXPECT_EQ(project::translate_string("Search"), "Suchen");
    EXPECT_EQ(project::translate_string("Keep"), "Keep");
    EXPECT_EQ(project::translate_string("Cancel"), "Cancel");  // only in dialog 101
    EXPECT_EQ(project::translate_control(101, "Cancel"), "Abbrechen");
    EXPECT_EQ(project::translate_control(101, "Two\nLines"), "Zwei\nZeilen\tTab");
    EXPECT_EQ(project::dialog_font().face, "Sans");
    EXPECT_EQ(project::dialog_font().width, 7);
    EXPECT_EQ(project::dialog_font().height, 13);
    // The callback is given the translated text, and its return value is what comes out.
    project::set_translation_callback([](const std::string& t) { return "[" + t + "]"; });
    EXPECT_EQ(project::translate_string("Search"), "[Suchen]");
}

TEST_F(LanguageTest, PlainMissingOrDamagedFilesGiveNoTranslations) {
    ASSERT_TRUE(project::write_packed_file("lang.dat", "E=a\rT=b\r"));
    // Lone CR line ends are read, and the translations load even though no name is returned.
    ASSERT_FALSE(project::load_language("lang.txt").has_value());  // no lang= line
    EXPECT_EQ(project::translate_string("a"), "b");
    write_file("plain.dat", "E=a\r\nT=c\r\n");
    // An unpacked file is refused, and the failed load also clears the translations loaded before
    // it.
    EXPECT_FALSE(project::load_language("plain.txt").has_value());
    EXPECT_EQ(project::translation_count(), 0);
    EXPECT_EQ(project::translate_string("a"), "a");
    std::string broken = project::pack_text("lang=x\r");
    // Cutting the end off the packed data makes the load fail.
    broken.resize(broken.size() - 2);
    write_file("broken.dat", broken);
    EXPECT_FALSE(project::load_language("broken.txt").has_value());
    EXPECT_FALSE(project::load_language("missing.txt").has_value());
}

TEST_F(LanguageTest, Genres) {
    write_file(
        "types.dat",
        "; genres\nRock,12\n\nJazz  ,7 ; comment\nNoComma\n;only comment\n,5\nSpoken Word,15\n");
    // Each kept line is name,number. Comments after ';', blank lines and lines with no comma are
    // skipped, spaces after a name are trimmed, and an empty name is kept.
    project::load_genres();
    const auto& g = project::genre_table();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].name, "Rock");
    EXPECT_EQ(g[1].name, "Jazz");
    EXPECT_EQ(g[1].number, 7);
    EXPECT_EQ(g[2].name, "");
    EXPECT_EQ(g[3].number, 15);
    // Looking up a name ignores case, and an unknown name gives 0.
    EXPECT_EQ(project::genre_number("ROCK"), 12);
    EXPECT_EQ(project::genre_number("Polka"), 0);
}

}  // namespace

/*
 * Checks how a download gets its file name. safe_file_name turns a URL segment into one name: it
 * decodes percent escapes, cuts the query and fragment, replaces separators and control bytes, and
 * keeps the extension within NAME_MAX. download_file_path joins a directory to that name.
 * numbered_file_name and commit_partial_file add "(n)" before the extension until the name is free
 * on disk and among the reserved names. create_partial_file makes the hidden file that a download
 * fills before it is committed.
 */
#include "net/download_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/data_dir_test.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

class DownloadNamesTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // mkdir must succeed, so each test starts without a "dl" directory in its working
        // directory.
        ASSERT_EQ(::mkdir("dl", 0755), 0);
    }

    // Every entry of the directory, hidden ones too, sorted.
    static std::vector<std::string> entries(const std::string& directory) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(directory))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// True when every byte sequence of text is whole UTF-8 (for names cut to a
// length from names that were valid).
bool whole_utf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // anything else four. A sequence running past the end, such as a lone "\xC3", is not
        // whole.
        std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        if (i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            // Every byte after the lead must be a continuation byte, 10xxxxxx.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

TEST(SafeFileName, HostileAndOrdinaryNames) {
    struct Case {
        std::string name, expected;
    };
    // Escapes that are not two hex digits, as in "100%" and "%zz%4", stay as they are. Slashes and
    // backslashes, decoded ones too, become '_', as do control bytes, decoded %09, %7F and %00
    // included. A name of nothing, ".", "..", or only a query becomes "download", while "..." and
    // ".hidden" are kept.
    const std::vector<Case> cases = {
        {"song.mp3", "song.mp3"},
        {"my%20song.mp3", "my song.mp3"},
        {"caf%C3%A9.mp3", "caf\xC3\xA9.mp3"},
        {"a+b.mp3", "a+b.mp3"},
        {"song.mp3?id=1&x=/y", "song.mp3"},
        {"song.mp3#part", "song.mp3"},
        {"100%", "100%"},
        {"%zz%4.mp3", "%zz%4.mp3"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {"%2e%2E", "download"},
        {"?only=query", "download"},
        {"a%2F..%2Fb", "a_.._b"},
        {"..%2F..%2Fx", ".._.._x"},
        {"..\\..\\x", ".._.._x"},
        {"%5C..%5Cwin.ini", "_.._win.ini"},
        {std::string("a\nb\rc\x01.mp3"), "a_b_c_.mp3"},
        {"tab%09del%7Fnul%00.mp3", "tab_del_nul_.mp3"},
        {"...", "..."},
        {".hidden", ".hidden"},
    };
    for (const Case& c : cases) EXPECT_EQ(net::safe_file_name(c.name), c.expected) << c.name;
}

TEST(SafeFileName, LongNamesKeepTheirExtensionWithinTheLimit) {
    // The stem is cut and ".mp3" is kept, so the 304-byte name becomes exactly NAME_MAX bytes.
    const std::string plain = net::safe_file_name(std::string(300, 'a') + ".mp3");
    EXPECT_EQ(plain.size(), static_cast<std::size_t>(NAME_MAX));
    EXPECT_TRUE(plain.ends_with("aaa.mp3"));

    // Two-byte characters: the cut never splits one.
    std::string accented;
    // 200 two-byte characters make a 400-byte stem. Cutting it to fit must land between
    // characters, so the result may fall short of NAME_MAX.
    for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
    const std::string cut = net::safe_file_name(accented + ".mp3");
    EXPECT_LE(cut.size(), static_cast<std::size_t>(NAME_MAX));
    EXPECT_TRUE(cut.ends_with(".mp3"));
    EXPECT_TRUE(whole_utf8(cut));

    EXPECT_EQ(net::safe_file_name(std::string(300, 'b')), std::string(NAME_MAX, 'b'));
    // A "dot" far from the end is no extension: the name is cut at its end.
    const std::string sentence = net::safe_file_name("a." + std::string(300, 'c'));
    EXPECT_EQ(sentence, "a." + std::string(NAME_MAX - 2, 'c'));
    // Percent escapes are decoded before the length is measured.
    EXPECT_EQ(net::safe_file_name(std::string(200, 'd') + "%20%20.mp3"),
              std::string(200, 'd') + "  .mp3");
}

TEST(DownloadFilePath, NameAfterTheLastSlash) {
    struct Case {
        std::string directory, url;
        std::optional<std::string> expected;
    };
    // The name is taken after the last slash of the whole address, even one inside a query, so
    // "get?f=a/b.mp3" gives b.mp3. A bare host gives its host name, a trailing slash gives
    // "download", and an empty directory becomes "Download". An address without a scheme and host
    // yields no path.
    const std::vector<Case> cases = {
        {"dl", "http://h/music/song.mp3", "dl/song.mp3"},
        {"dl/", "http://h/song.mp3", "dl/song.mp3"},
        {"", "http://h/song.mp3", "Download/song.mp3"},
        {"dl", "http://h/dir/", "dl/download"},
        {"dl", "http://h", "dl/h"},
        {"dl", "http://h/get?f=a/b.mp3", "dl/b.mp3"},
        {"dl", "http://h/get.php?f=1", "dl/get.php"},
        {"dl", "http://h/..%2F..%2Fetc%2Fpasswd", "dl/.._.._etc_passwd"},
        {"dl", "http://h/%2e%2e", "dl/download"},
        {"dl", "http://h/..", "dl/download"},
        {"dl", "song.mp3", std::nullopt},
        {"dl", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::download_file_path(c.directory, c.url), c.expected) << c.url;
}

TEST_F(DownloadNamesTest, NumberedNamesSkipExistingAndReservedOnes) {
    write_file("dl/song.mp3", "1");
    write_file("dl/song(2).mp3", "2");
    write_file("dl/noext", "x");
    ASSERT_EQ(::mkdir("dl.v2", 0755), 0);
    write_file("dl.v2/track", "x");
    ASSERT_EQ(::symlink("nowhere", "dl/dangling.mp3"), 0);

    EXPECT_EQ(net::numbered_file_name("dl/new.mp3"), "dl/new.mp3");
    // song.mp3 and song(2).mp3 exist, so the first free number is 3.
    EXPECT_EQ(net::numbered_file_name("dl/song.mp3"), "dl/song(3).mp3");
    EXPECT_EQ(net::numbered_file_name("dl/noext"), "dl/noext(2)");
    // The dot of a directory is no extension of the file.
    EXPECT_EQ(net::numbered_file_name("dl.v2/track"), "dl.v2/track(2)");
    // Even a link that leads nowhere is a name in use.
    EXPECT_EQ(net::numbered_file_name("dl/dangling.mp3"), "dl/dangling(2).mp3");
    // Names held by running downloads count as taken.
    EXPECT_EQ(net::numbered_file_name("dl/free.mp3", {"dl/free.mp3"}), "dl/free(2).mp3");
    // song.mp3 and song(2).mp3 exist and song(3).mp3 is reserved, so 4 is chosen.
    EXPECT_EQ(net::numbered_file_name("dl/song.mp3", {"dl/song(3).mp3"}), "dl/song(4).mp3");
    // numbered_file_name only picks a name; the existing file keeps its contents.
    EXPECT_EQ(read_file("dl/song.mp3"), "1");
}

TEST_F(DownloadNamesTest, NumberedLongNamesStayWithinTheLimit) {
    // The name is exactly NAME_MAX bytes, so adding "(2)" must shorten the stem by three bytes to
    // stay within the limit.
    const std::string name = std::string(NAME_MAX - 4, 'a') + ".mp3";
    write_file("dl/" + name, "x");
    const std::string numbered = net::numbered_file_name("dl/" + name);
    // substr(3) drops the "dl/" prefix to measure the file name alone.
    const std::string file = numbered.substr(3);
    EXPECT_EQ(file.size(), static_cast<std::size_t>(NAME_MAX));
    EXPECT_TRUE(file.ends_with("(2).mp3"));
    write_file(numbered, "y");  // the name is usable
    EXPECT_EQ(read_file(numbered), "y");
}

TEST_F(DownloadNamesTest, PartialFilesAreHiddenAndUnique) {
    std::optional<std::string> a = net::create_partial_file("dl");
    // A trailing slash on the directory is accepted, and each call creates a distinct file on
    // disk.
    std::optional<std::string> b = net::create_partial_file("dl/");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    for (const std::string& p : {*a, *b}) {
        EXPECT_TRUE(p.starts_with("dl/.")) << p;
        EXPECT_TRUE(p.ends_with(".part")) << p;
        EXPECT_TRUE(test_support::file_exists(p));
    }
    // A directory that does not exist yields no partial file.
    EXPECT_FALSE(net::create_partial_file("missing"));
}

TEST_F(DownloadNamesTest, CommitNeverReplacesAnExistingFile) {
    std::optional<std::string> partial = net::create_partial_file("dl");
    ASSERT_TRUE(partial);
    write_file(*partial, "first");
    EXPECT_EQ(net::commit_partial_file(*partial, "dl/song.mp3"), "dl/song.mp3");
    EXPECT_EQ(read_file("dl/song.mp3"), "first");

    partial = net::create_partial_file("dl");
    write_file(*partial, "second");
    // song.mp3 exists and song(2).mp3 is reserved, so the partial file is committed as
    // song(3).mp3.
    EXPECT_EQ(net::commit_partial_file(*partial, "dl/song.mp3", {"dl/song(2).mp3"}),
              "dl/song(3).mp3");
    EXPECT_EQ(read_file("dl/song.mp3"), "first");
    EXPECT_EQ(read_file("dl/song(3).mp3"), "second");
    // Only the two committed names remain, so no hidden partial file is left behind in dl.
    EXPECT_EQ(entries("dl"), (std::vector<std::string>{"song(3).mp3", "song.mp3"}));

    // A move that cannot be made leaves the partial file for its owner.
    partial = net::create_partial_file("dl");
    // The move fails because the target directory does not exist, and commit returns an empty
    // result.
    EXPECT_FALSE(net::commit_partial_file(*partial, "missing/song.mp3"));
    EXPECT_TRUE(test_support::file_exists(*partial));
}

}  // namespace

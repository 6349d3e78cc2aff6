/*
 * Tests the line reader and the atomic file writer against files in the data directory the fixture
 * provides. The reader must hand back lines in pieces no longer than its limit, keep each line
 * ending, and fail quietly on a missing file. The writer must change the target only on a
 * successful commit, leave the permissions it should, and leave no temporary file behind.
 */
#include "core/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;
using test_support::write_file;

class TextFileTest : public test_support::DataDirTest {};

TEST_F(TextFileTest, LongLinesComeInPieces) {
    write_file("f.txt", "short\r\n" + std::string(25, 'x') + "\nlast");
    // With a limit of 10, the 25-character line comes back as 10, 10, then the last 5 with its
    // newline; the final line, which has no newline, comes back as is.
    core::LineReader reader("f.txt", 10);
    std::vector<std::string> pieces;
    std::string piece;
    while (reader.next(piece)) pieces.push_back(piece);
    const std::vector<std::string> expected = {"short\r\n", "xxxxxxxxxx", "xxxxxxxxxx", "xxxxx\n",
                                               "last"};
    EXPECT_EQ(pieces, expected);
    // A file that cannot be opened gives a reader that reports closed and yields no piece.
    core::LineReader missing("absent.txt", 10);
    EXPECT_FALSE(missing.is_open());
    EXPECT_FALSE(missing.next(piece));
}

TEST_F(TextFileTest, AtomicFileReplacesOnlyOnCommit) {
    write_file("prefs.ini", "old");
    ::chmod("prefs.ini", 0600);
    {
        core::AtomicFile f("prefs.ini");
        ASSERT_TRUE(f.is_open());
        f.printf("new %d", 1);
        // Not committed: the old file stays, the temporary goes.
    }
    EXPECT_EQ(read_file("prefs.ini"), "old");
    {
        core::AtomicFile f("prefs.ini");
        f.printf("new %d", 2);
        EXPECT_TRUE(f.commit());
    }
    EXPECT_EQ(read_file("prefs.ini"), "new 2");
    struct stat st {};
    ASSERT_EQ(::stat("prefs.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // the old file's permissions are kept
    // Counting the regular files shows that the temporary written beside the target did not stay
    // behind after either scope.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(TextFileTest, OwnerOnlyFilesAreNeverMoreOpenThanTheirOwner) {
    struct Case {
        int old_mode;  // -1: no old file
        core::FileAccess access;
        unsigned expected;
    };
    // Fixing the umask at 022 makes the expected modes for newly created files, such as 0644 for
    // shared access, independent of the environment; the old mask is restored at the end.
    const mode_t mask = ::umask(022);
    const Case cases[] = {
        {-1, core::FileAccess::kOwnerOnly, 0600},   {0644, core::FileAccess::kOwnerOnly, 0600},
        {0400, core::FileAccess::kOwnerOnly, 0400}, {0666, core::FileAccess::kOwnerOnly, 0600},
        {-1, core::FileAccess::kShared, 0644},      {0640, core::FileAccess::kShared, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old_mode);
        std::remove("secret.ini");
        if (c.old_mode >= 0) {
            write_file("secret.ini", "old");
            ::chmod("secret.ini", static_cast<mode_t>(c.old_mode));
        }
        core::AtomicFile f("secret.ini", c.access);
        f.printf("fpass=x");
        ASSERT_TRUE(f.commit());
        struct stat st {};
        ASSERT_EQ(::stat("secret.ini", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected);
    }
    ::umask(mask);
}

TEST_F(TextFileTest, FailedCommitLeavesTheOldFile) {
    std::filesystem::create_directory("target");  // rename over a directory fails
    core::AtomicFile f("target");
    ASSERT_TRUE(f.is_open());
    f.printf("data");
    EXPECT_FALSE(f.commit());
    EXPECT_TRUE(std::filesystem::is_directory("target"));
    // A path whose directory does not exist cannot be opened, and committing such a file reports
    // failure.
    core::AtomicFile nowhere("no/such/dir/file");
    EXPECT_FALSE(nowhere.is_open());
    EXPECT_FALSE(nowhere.commit());
}

}  // namespace

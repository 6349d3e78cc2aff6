/*
 * Checks the logging functions: printf-style appends to Default.log and to named files, emptying a
 * file, and the off switch. It also checks the banner layout, and that constructing a tExc cuts
 * its message to 99 characters and logs it. Each test reads the files back with read_file.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <string>

#include "core/exc.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::file_exists;
using test_support::read_file;

class LogTest : public test_support::DataDirTest {};

TEST_F(LogTest, LinesAreAppended) {
    core::log_message("one %d\n", 1);
    core::log_message("two\n");
    // log_to_file adds nothing after the formatted text, so two calls leave "x|y|" on one line.
    core::log_to_file("Other.log", "%s|", "x");
    core::log_to_file("Other.log", "%s|", "y");
    EXPECT_EQ(read_file("Default.log"), "one 1\ntwo\n");
    EXPECT_EQ(read_file("Other.log"), "x|y|");
    core::log_empty_file("Other.log");
    EXPECT_EQ(read_file("Other.log"), "");
}

TEST_F(LogTest, OffSwitchWritesNothing) {
    core::set_logging_off(true);
    core::log_message("hidden\n");
    core::log_banner();
    EXPECT_FALSE(file_exists("Default.log"));
    core::set_logging_off(false);
    core::log_to_file("Keep.log", "kept");
    core::set_logging_off(true);
    core::log_empty_file("Keep.log");  // an off switch leaves the file as it is
    EXPECT_EQ(read_file("Keep.log"), "kept");
    // The switch is set back so that later tests log again.
    core::set_logging_off(false);
}

TEST_F(LogTest, Banner) {
    core::log_banner();
    std::string log = read_file("Default.log");
    EXPECT_EQ(log.rfind("\n================================\nLog begun\n", 0), 0u) << log;
    // HH:MM:SS, line feed, MM/DD/YY, then the separator again.
    std::string rest =
        log.substr(std::string("\n================================\nLog begun\n").size());
    // Offsets 0 to 7 hold the time, 8 a line feed, 9 to 16 the date, and 17 on the separator, so
    // at least 18 bytes must be present before indexing.
    ASSERT_GE(rest.size(), 18u);
    EXPECT_EQ(rest[2], ':');
    EXPECT_EQ(rest[5], ':');
    EXPECT_EQ(rest[8], '\n');
    EXPECT_EQ(rest[11], '/');
    EXPECT_EQ(rest[14], '/');
    EXPECT_EQ(rest.substr(17), "\n================================\n");
}

TEST_F(LogTest, ExceptionsAreCutAndLogged) {
    std::string long_text(150, 'm');
    core::tExc e(long_text.c_str(), core::kExcStore);
    // The 150-character text keeps its first 99 characters, and the constructor alone writes the
    // logged line below.
    EXPECT_EQ(std::string(e.message()), long_text.substr(0, 99));
    EXPECT_EQ(e.level(), 3);
    EXPECT_EQ(read_file("Default.log"), "Exception thrown: <" + long_text.substr(0, 99) + ">\n");
    core::tExc f = core::tExc::Format(core::kExcPool, "pool %d", 7);
    EXPECT_STREQ(f.what(), "pool 7");
    core::tExc none(nullptr, 1);
    EXPECT_STREQ(none.message(), "");
}

}  // namespace

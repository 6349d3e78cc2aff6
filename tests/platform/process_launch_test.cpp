// Starting programs: detached without a zombie, failures reported, output
// read with a time limit.
#include "platform/process_launch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

namespace {

TEST(ProcessLaunchTest, ProgramsAreFoundOnThePathOrByTheirPath) {
    // A bare name is found on the search path and comes back as an absolute path; a path is taken
    // as given.
    EXPECT_EQ(platform::find_program("sh").value_or("").substr(0, 1), "/");
    EXPECT_EQ(platform::find_program("/bin/sh"), "/bin/sh");
    EXPECT_FALSE(platform::find_program("no-such-program-anywhere"));
    // A file that exists but cannot be run counts as not found.
    EXPECT_FALSE(platform::find_program("/etc/passwd"));  // not executable
    EXPECT_FALSE(platform::find_program(""));
}

TEST(ProcessLaunchTest, DetachedStartsLeaveNoChildAndReportFailures) {
    EXPECT_TRUE(platform::start_detached({"sh", "-c", "sleep 0.2"}));
    // No child is left at all, not even one still sleeping, so the started program is not this
    // process's child.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(platform::start_detached({"no-such-program-anywhere"}));
    // An empty argument list starts nothing.
    EXPECT_FALSE(platform::start_detached({}));
}

TEST(ProcessLaunchTest, OutputIsReadAndSlowOrFailingHelpersGiveNothing) {
    EXPECT_EQ(platform::run_for_output({"sh", "-c", "echo hello"}, 10000), "hello\n");
    // The third argument caps the output at ten bytes, though the helper would write far more.
    EXPECT_EQ(platform::run_for_output({"sh", "-c", "yes | head -c 100000"}, 10000, 10),
              "y\ny\ny\ny\ny\n");
    // A failing exit status gives nothing, even when output was written.
    EXPECT_FALSE(platform::run_for_output({"sh", "-c", "echo x; exit 3"}, 10000));
    EXPECT_FALSE(platform::run_for_output({"sh", "-c", "sleep 30"}, 100));
    EXPECT_FALSE(platform::run_for_output({"no-such-program-anywhere"}, 1000));
    // Helpers that timed out or failed leave no child behind.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace

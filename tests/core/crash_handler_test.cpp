#include "core/crash_handler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>

#include "core/exc.h"
#include "core/log.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;

// Kept out of the optimiser's sight so that the faults really happen.
volatile std::uintptr_t bad_address = 16;
volatile int zero = 0;

__attribute__((noinline)) int touch_invalid_memory() {
    return *reinterpret_cast<volatile int*>(bad_address);
}

// The sanitizer would catch it first; the point is the processor fault.
__attribute__((noinline, no_sanitize("undefined"))) int divide_by_zero() {
    return 100 / zero;
}

// In the child: a fault inside a guard must arrive as tExc level 1.
[[noreturn]] void fault_in_guard(int (*fault)()) {
    core::install_crash_handler();
    core::set_logging_off(true);  // the report is written all the same
    try {
        core::FaultGuard guard;
        fault();
    } catch (const core::tExc& e) {
        bool ok = std::strncmp(e.message(), "C exception at 0x", 17) == 0 && e.level() == 1;
        ::_exit(ok ? 0 : 3);
    }
    ::_exit(4);
}

class CrashHandlerTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "fast");  // the child shares our directory
    }

    // The report: separator, heading, frames with file and line, separator.
    static void expect_report(const std::string& log) {
        const std::string sep = "==================================\n";
        ASSERT_EQ(log.rfind(sep + "Stack trace:\n", 0), 0u) << log;
        ASSERT_GE(log.size(), sep.size());
        EXPECT_EQ(log.substr(log.size() - sep.size()), sep) << log;
        std::regex frame("0x[0-9a-f]+,[^\n]*:[0-9]+ [^\n]*\n");
        EXPECT_TRUE(std::regex_search(log, frame)) << log;
        // Our own frames carry their source file and line.
        std::regex own("0x[0-9a-f]+,[^\n]*crash_handler_test\\.cpp:[1-9][0-9]* [^\n]*\n");
        EXPECT_TRUE(std::regex_search(log, own)) << log;
    }
};

TEST_F(CrashHandlerTest, FaultInsideAGuardBecomesAnException) {
    EXPECT_EXIT(fault_in_guard(touch_invalid_memory), ::testing::ExitedWithCode(0), "");
    expect_report(read_file("Default.log"));
    EXPECT_NE(read_file("Default.log").find("touch_invalid_memory"), std::string::npos);
}

TEST_F(CrashHandlerTest, DivisionByZeroInsideAGuardBecomesAnException) {
    EXPECT_EXIT(fault_in_guard(divide_by_zero), ::testing::ExitedWithCode(0), "");
    expect_report(read_file("Default.log"));
}

TEST_F(CrashHandlerTest, FaultOutsideEveryGuardEndsTheProcessAfterTheReport) {
    EXPECT_EXIT(
        {
            core::install_crash_handler();
            core::set_logging_off(true);
            touch_invalid_memory();
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    expect_report(read_file("Default.log"));
}

TEST_F(CrashHandlerTest, SecondInstallationIsRefused) {
    EXPECT_EXIT(
        {
            bool first = core::install_crash_handler();
            bool second = core::install_crash_handler();
            bool text = std::strcmp(core::crash_handler_error(),
                                    "Exception handler already initialized.") == 0;
            ::_exit(first && !second && text ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

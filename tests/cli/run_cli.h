// Runs the command line inside the test process, as the program would run
// with these arguments, and keeps what it printed.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/log.h"
#include "tests/support/data_dir_test.h"

namespace test_support {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// args are those after the program's name. A command moves into its data
// directory and may turn logging off: both are put back for the next run.
inline CliResult run_cli(std::vector<std::string> args, const std::string& back_to) {
    args.insert(args.begin(), "dravonel");
    std::vector<const char*> argv;
    argv.reserve(args.size());
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(static_cast<int>(argv.size()), argv.data(), out, err);
    std::filesystem::current_path(back_to);
    core::set_logging_off(false);
    return {status, out.str(), err.str()};
}

// A test with a data directory "home" that holds one engine profile and an
// empty ignore list, for the commands that need one.
class CliHomeTest : public DataDirTest {
  protected:
    using Result = CliResult;

    void SetUp() override {
        DataDirTest::SetUp();
        std::filesystem::create_directories("home");
        write_file("home/ignore.dat", "");
        write_file("home/engines.dat", "NAME=One\n");
    }

    Result run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", "home"});
        return run_cli(std::move(args), dir());
    }
};

}  // namespace test_support

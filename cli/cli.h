// The headless command line: dravonel [--home DIR] [--log] [--json] COMMAND ...
// A thin main() calls run(); everything else is here so that it is tested
// like the rest.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

class ConsoleFrontEnd;

// What a command is handed: its own arguments, where results and messages
// go, and the front end installed while it runs.
struct Invocation {
    std::vector<std::string> args;
    bool json = false;
    std::ostream& out;
    std::ostream& err;
    ConsoleFrontEnd* front = nullptr;
    // Where the user stood when the program started: a command works inside
    // the data directory, but a file the user names is read from here.
    std::string start_dir;
};

// A file argument as the user meant it: relative to where the user stood.
std::string user_path(const Invocation& call, const std::string& path);

// What a command needs before it runs.
enum class Needs {
    Nothing,  // works on the paths it is given
    Home,     // the data directory as working directory
    Session,  // the data directory, the start-up before and the close sequence after
};

struct Command {
    const char* name;
    const char* synopsis;  // arguments, for the usage text
    const char* summary;   // one line
    Needs needs;
    int (*run)(Invocation& call);
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The commands known to the program, in usage order.
const std::vector<Command>& commands();

// Runs one command line; the exit status.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The usage text.
std::string usage();

}  // namespace cli

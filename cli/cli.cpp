/*
 * Parses the global options, looks the command name up in one static table and runs that command
 * with an Invocation holding its own arguments, both output streams and the directory the user
 * started in. A ConsoleFrontEnd is installed for the rest of run. The command's Needs picks one of
 * three paths: run it straight away, first enter and lock the data directory, or also wrap it in
 * start_up before and close_down and shut_down after. The same table feeds the usage text, so its
 * order is the order help shows.
 */
#include "cli/cli.h"

#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/data_home.h"
#include "app/startup.h"
#include "cli/commands.h"
#include "cli/console_front_end.h"

namespace cli {

namespace {

// Prints the working directory, which is the data directory once it has been entered. If
// current_path fails, ec is set and an empty line is printed, still with kExitOk.
int run_home(Invocation& call) {
    if (!call.args.empty()) {
        call.err << "dravonel: home takes no arguments\n";
        return kExitUsage;
    }
    std::error_code ec;
    call.out << std::filesystem::current_path(ec).string() << '\n';
    return kExitOk;
}

// Exact, case-sensitive match on the name; nullptr when no command has it.
const Command* find_command(const std::string& name) {
    for (const Command& c : commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

}  // namespace

// Built once, on the first call, and returned by reference for the life of the program; the
// entries are in alphabetical order, which is the order usage prints them in.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"demo", "[--title TEXT]",
         "serve the bundled demo site on 127.0.0.1 and search it: name, url, source",
         Needs::Session, run_demo},
        {"download", "[--dir DIR] [FOLDER]",
         "download the file links of a folder (default Search) into DIR (default Download): "
         "status, file written, url",
         Needs::Session, run_download},
        {"engines", "[--select NAME,...|--all|--none]",
         "list the engine profiles; change their selection", Needs::Session, run_engines},
        {"fetch", "[--head] [--http10] [--proxy URL] [--limit N] URL",
         "fetch one address; the raw answer on stdout, the outcome on stderr", Needs::Session,
         run_fetch},
        {"files", "[TEXT]",
         "list the found-files store: name, url, source, stored time (matching TEXT)",
         Needs::Session, run_files},
        {"home", "", "print the data directory (created and seeded on first use)", Needs::Home,
         run_home},
        {"links", "FILE|URL [--base URL]",
         "print each link harvested from a page: tag id, link flags (hex), name, url",
         Needs::Session, run_links},
        {"pack", "IN OUT", "write the text file IN in packed form to OUT (language files)",
         Needs::Nothing, run_pack},
        {"project", "open|new|save-as|delete NAME",
         "the project operations on project file NAME (.mws added)", Needs::Session, run_project},
        {"refresh", "[FOLDER]",
         "fetch the URL links of a folder (default Search) again; their media files become "
         "their children",
         Needs::Session, run_refresh},
        {"search", "[--engine NAME]... [--artist A] [--album B] TITLE",
         "search with the engine profiles; print each found file: name, url, source",
         Needs::Session, run_search},
        {"spider",
         "URL [--depth N] [--limit start|directory|path|domain|none] [--crawl T] [--extract T] "
         "[--keywords T] [--ignore T]... [--connections N] [--per-host N] [--wait MS] "
         "[--no-robots] [--rejected FILE] [--links]",
         "crawl a site from URL: name, url, source per media file found; with --links also "
         "@, name, url per page link",
         Needs::Session, run_spider},
        {"tree", "", "print the project tree: indent, type, name, url", Needs::Session, run_tree},
        {"verify", "[FOLDER]",
         "probe the file and URL links of a folder (default Search): status, name, url",
         Needs::Session, run_verify},
    };
    return table;
}

// Each command gets a line with its name and synopsis, then its summary indented on the next line.
std::string usage() {
    std::ostringstream u;
    u << "usage: dravonel [--home DIR] [--log] [--json] COMMAND [ARGS...]\n"
         "       dravonel --help | --version\n"
         "\n"
         "Dravonel searches web sites for media files through search engine profiles\n"
         "and collects what it finds in a project tree.\n"
         "\n"
         "options:\n"
         "  --home DIR  data directory (default $DRAVONEL_HOME, else\n"
         "              $XDG_DATA_HOME/dravonel or ~/.local/share/dravonel)\n"
         "  --log       keep logging on: Default.log and SearchRules.log are written\n"
         "  --json      results as one JSON object per line\n"
         "  --help      this text\n"
         "  --version   the program's version\n"
         "\n"
         "commands:\n";
    for (const Command& c : commands()) {
        // The space goes in only when the synopsis is not empty, so "home" and "tree" print with
        // no trailing space.
        std::string head = std::string(c.name) + (*c.synopsis != 0 ? " " : "") + c.synopsis;
        u << "  " << head;
        u << "\n      " << c.summary << '\n';
    }
    return u.str();
}

// An absolute path, or any path when the start directory is unknown, comes back unchanged.
// Otherwise it is joined to the start directory: start_dir /home/u and path a.html give
// /home/u/a.html. This is needed because the command itself runs inside the data directory.
std::string user_path(const Invocation& call, const std::string& path) {
    const std::filesystem::path given(path);
    if (given.is_absolute() || call.start_dir.empty()) return path;
    return (std::filesystem::path(call.start_dir) / given).string();
}

// Options are read left to right up to the first argument that does not start with '-'. That
// argument is the command name, and everything after it belongs to the command, so a --json after
// the name goes to the command. --help and --version answer as soon as they are reached and ignore
// whatever follows.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const char* home = nullptr;
    bool keep_log = false;
    bool json = false;
    int i = 1;
    for (; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            out << usage();
            return kExitOk;
        }
        if (std::strcmp(a, "--version") == 0) {
            out << "dravonel " << DRAVONEL_VERSION << '\n';
            return kExitOk;
        }
        if (std::strcmp(a, "--home") == 0) {
            // --home needs a following, non-empty argument: "--home" as the last word, or followed
            // by "", is a usage error.
            if (i + 1 >= argc || argv[i + 1][0] == 0) {
                err << "dravonel: --home needs a directory\n";
                return kExitUsage;
            }
            home = argv[++i];
        } else if (std::strncmp(a, "--home=", 7) == 0 && a[7] != 0) {
            home = a + 7;
        } else if (std::strcmp(a, "--log") == 0) {
            keep_log = true;
        } else if (std::strcmp(a, "--json") == 0) {
            json = true;
        } else if (a[0] == '-') {
            err << "dravonel: unknown option '" << a << "' (see dravonel --help)\n";
            return kExitUsage;
        } else {
            break;
        }
    }
    // Only options were given, or none at all.
    if (i >= argc) {
        err << "dravonel: no command given (see dravonel --help)\n";
        return kExitUsage;
    }
    const Command* command = find_command(argv[i]);
    if (command == nullptr) {
        err << "dravonel: unknown command '" << argv[i] << "' (see dravonel --help)\n";
        return kExitUsage;
    }

    // If the current directory cannot be read, start_dir stays empty and user_path then passes
    // every path through unchanged.
    std::error_code no_directory;
    Invocation call{{argv + i + 1, argv + argc},
                    json,
                    out,
                    err,
                    nullptr,
                    std::filesystem::current_path(no_directory).string()};
    // Declared before the lock, so it is destroyed after it; the front end is therefore still
    // installed during close_down and shut_down.
    ConsoleFrontEnd front(call);
    call.front = &front;
    // These commands, pack for one, run before any data directory is chosen or locked.
    if (command->needs == Needs::Nothing) return command->run(call);

    std::string error;
    app::DataHomeLock lock;
    // The lock is filled by enter_data_home and held until run returns, for Home and Session
    // commands alike.
    const app::HomeEntry entry =
        app::enter_data_home(app::choose_data_home(home), app::find_share_dir(), lock, error);
    if (entry != app::HomeEntry::kEntered) {
        err << "dravonel: " << error << '\n';
        // Another program at work on the directory is no fault of the
        // command line's.
        return entry == app::HomeEntry::kInUse ? kExitFailed : kExitUsage;
    }
    // Normal operation writes no log; --log is for rule authors and reports.
    app::set_logging(keep_log);
    // Home commands get the entered directory and the logging setting, but no start-up.
    if (command->needs == Needs::Home) return command->run(call);

    // Session commands run in the order start_up, command, close_down, shut_down, and the
    // command's status is returned whatever it is.
    app::start_up({keep_log});
    int status = command->run(call);
    app::close_down();
    app::shut_down();
    return status;
}

}  // namespace cli

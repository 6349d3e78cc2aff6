/*
 * Lists every engine profile with its selected mark, its name and its request, after an optional
 * change to the selection. `--select NAME,...` hands the split names to app::select_engines, and
 * `--all` or `--none` goes to app::select_all_engines. Output is tab-separated, or one JSON object
 * per line with --json.
 */
#include <ostream>
#include <string>
#include <vector>

#include "app/engine_selection.h"
#include "cli/commands.h"
#include "cli/json.h"

namespace cli {

namespace {

// Empty pieces are dropped. For "a,,b," this gives {"a","b"}, and an empty list gives no names.
std::vector<std::string> split_names(const std::string& list) {
    std::vector<std::string> names;
    std::size_t at = 0;
    // Using <= reaches the piece after the last comma. The loop ends once at passes size.
    while (at <= list.size()) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        if (comma > at) names.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return names;
}

}  // namespace

int run_engines(Invocation& call) {
    // Two arguments are valid only as `--select LIST`. More than two is always a usage error.
    if (call.args.size() > 2 || (call.args.size() == 2 && call.args[0] != "--select")) {
        call.err << "dravonel: usage: engines [--select NAME,... | --all | --none]\n";
        return kExitUsage;
    }
    if (call.args.size() == 1 && call.args[0] == "--select") {
        call.err << "dravonel: --select needs a list of profile names\n";
        return kExitUsage;
    }
    if (call.args.size() == 2) {
        std::string unknown;
        // On failure, unknown holds the name that select_engines reported.
        if (!app::select_engines(split_names(call.args[1]), unknown)) {
            call.err << "dravonel: no engine profile named '" << unknown << "'\n";
            return kExitUsage;
        }
    } else if (call.args.size() == 1) {
        if (call.args[0] != "--all" && call.args[0] != "--none") {
            call.err << "dravonel: unknown engines option '" << call.args[0] << "'\n";
            return kExitUsage;
        }
        app::select_all_engines(call.args[0] == "--all");
    }
    // The listing follows any change, so it shows the resulting selection. With no arguments it
    // only lists.
    for (const app::EngineRow& p : app::engine_rows()) {
        if (call.json) {
            call.out << "{\"selected\":" << (p.selected ? "true" : "false")
                     << ",\"name\":" << json_string(p.name)
                     << ",\"request\":" << json_string(p.request) << "}\n";
        } else {
            call.out << (p.selected ? 'x' : ' ') << '\t' << p.name << '\t' << p.request << '\n';
        }
    }
    return kExitOk;
}

}  // namespace cli

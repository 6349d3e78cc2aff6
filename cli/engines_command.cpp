#include <ostream>
#include <set>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "rules/engine_profile.h"

namespace cli {

namespace {

std::set<std::string> split_names(const std::string& list) {
    std::set<std::string> names;
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        if (comma > at) names.insert(list.substr(at, comma - at));
        at = comma + 1;
    }
    return names;
}

}  // namespace

int run_engines(Invocation& call) {
    auto& profiles = rules::profile_list();
    if (call.args.size() > 2 || (call.args.size() == 2 && call.args[0] != "--select")) {
        call.err << "dravonel: usage: engines [--select NAME,... | --all | --none]\n";
        return kExitUsage;
    }
    if (call.args.size() == 1 && call.args[0] == "--select") {
        call.err << "dravonel: --select needs a list of profile names\n";
        return kExitUsage;
    }
    if (call.args.size() == 2) {
        std::set<std::string> wanted = split_names(call.args[1]);
        for (const std::string& name : wanted) {
            if (rules::find_profile(name.c_str()) == nullptr) {
                call.err << "dravonel: no engine profile named '" << name << "'\n";
                return kExitUsage;
            }
        }
        for (auto& p : profiles) p->selected = wanted.count(p->name.Text()) != 0;
    } else if (call.args.size() == 1) {
        if (call.args[0] != "--all" && call.args[0] != "--none") {
            call.err << "dravonel: unknown engines option '" << call.args[0] << "'\n";
            return kExitUsage;
        }
        for (auto& p : profiles) p->selected = call.args[0] == "--all";
    }
    for (const auto& p : profiles) {
        if (call.json) {
            call.out << "{\"selected\":" << (p->selected ? "true" : "false")
                     << ",\"name\":" << json_string(p->name.View())
                     << ",\"request\":" << json_string(p->request.View()) << "}\n";
        } else {
            call.out << (p->selected ? 'x' : ' ') << '\t' << p->name.Text() << '\t'
                     << p->request.Text() << '\n';
        }
    }
    return kExitOk;
}

}  // namespace cli

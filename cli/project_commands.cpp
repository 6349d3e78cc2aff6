/*
 * Two project commands. tree prints the project tree through project::walk, indented two spaces
 * per depth level, or as JSON objects that carry the depth. project opens, creates, saves or
 * deletes a project through app and then prints the current project path.
 */
#include "app/project_commands.h"

#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "project/project_node.h"

namespace cli {

int run_tree(Invocation& call) {
    if (!call.args.empty()) {
        call.err << "dravonel: tree takes no arguments\n";
        return kExitUsage;
    }
    project::walk(project::project_tree().top, [&](const project::ProjectNode& n, int depth) {
        if (call.json) {
            call.out << "{\"depth\":" << depth << ",\"type\":" << n.type
                     << ",\"name\":" << json_string(n.name) << ",\"url\":" << json_string(n.url)
                     << "}\n";
        } else {
            // At depth 3, the line is indented by 6 spaces.
            call.out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << n.type << '\t'
                     << n.name << '\t' << n.url << '\n';
        }
    });
    return kExitOk;
}

int run_project(Invocation& call) {
    const std::string op = call.args.empty() ? "" : call.args[0];
    const bool takes_name = op == "open" || op == "new" || op == "save-as";
    // Accepted forms are open, new or save-as with exactly one NAME, and delete with no NAME or
    // one. Plain `project delete` deletes the current project.
    if (!(takes_name && call.args.size() == 2) && !(op == "delete" && call.args.size() <= 2)) {
        call.err << "dravonel: usage: project open|new|save-as|delete NAME\n";
        return kExitUsage;
    }
    if (op == "open") {
        if (!app::open_project(call.args[1], true)) {
            call.err << "dravonel: no project file '" << app::project_path_for(call.args[1])
                     << "'\n";
            return kExitUsage;
        }
    } else if (op == "new") {
        // The result of open_project is not checked for new.
        app::open_project(call.args[1], false);
    } else if (op == "save-as") {
        if (!app::save_project_as(call.args[1])) return kExitFailed;
    } else {
        // A named delete goes ahead only when that name resolves to the current project's path.
        if (call.args.size() == 2 &&
            app::project_path_for(call.args[1]) != app::current_project()) {
            call.err << "dravonel: '" << app::project_path_for(call.args[1])
                     << "' is not the current project\n";
            return kExitUsage;
        }
        // The command line itself is the user's yes (ConsoleFrontEnd::ask).
        if (!app::delete_project()) return kExitFailed;
    }
    // Printed after every operation, so after delete it shows whatever app now reports as current.
    call.out << app::current_project() << '\n';
    return kExitOk;
}

}  // namespace cli

// search: one engine search with the selected profiles, as the Search
// button runs it. demo: the same against the bundled demo site.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/demo_search.h"
#include "app/engine_selection.h"
#include "app/search_control.h"
#include "cli/commands.h"
#include "cli/console_front_end.h"

namespace cli {

namespace {

// Prints each result as it is found and keeps the progress line.
int run_job(Invocation& call) {
    // The result hook prints each file as it is found. It is cleared after the job, so later jobs
    // do not print through it.
    ConsoleFrontEnd& front = *call.front;
    front.on_result = [&front](const project::ProjectNode& n) { front.print_found_file(n); };
    // A cancelled search is reported, but the exit code stays kExitOk.
    if (front.run_job([] { return app::search_pressed(); })) {
        call.err << "dravonel: search cancelled\n";
    }
    front.on_result = nullptr;
    return kExitOk;
}

}  // namespace

int run_search(Invocation& call) {
    std::vector<std::string> engines;
    std::string title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const std::string& a = call.args[i];
        const bool has_value = i + 1 < call.args.size();
        // The missing-value check comes before matching, so `--artist` as the last word is a usage
        // error.
        if ((a == "--engine" || a == "--artist" || a == "--album") && !has_value) {
            call.err << "dravonel: " << a << " needs a value\n";
            return kExitUsage;
        }
        if (a == "--engine") {
            // --engine may repeat, and the names accumulate. --artist and --album keep their last
            // value.
            engines.push_back(call.args[++i]);
        } else if (a == "--artist") {
            artist = call.args[++i];
        } else if (a == "--album") {
            album = call.args[++i];
        } else if (!a.empty() && a[0] == '-') {
            call.err << "dravonel: unknown search option '" << a << "'\n";
            return kExitUsage;
        } else {
            // Plain words are joined by single spaces, so "blue" "moon" gives the title "blue
            // moon".
            title += (title.empty() ? "" : " ") + a;
        }
    }
    // At least one of title, artist and album is required.
    if (title.empty() && !artist && !album) {
        call.err << "dravonel: search needs a TITLE\n";
        return kExitUsage;
    }
    std::string unknown;
    // The selection changes only when --engine is given. Otherwise the current selection is
    // searched.
    if (!engines.empty() && !app::select_engines(engines, unknown)) {
        call.err << "dravonel: no engine profile named '" << unknown << "'\n";
        return kExitUsage;
    }
    app::set_search_text(title, artist, album);
    return run_job(call);
}

int run_demo(Invocation& call) {
    // Only the first argument is checked. `demo --title` with no text falls back to kDemoTitle,
    // and words after the text are not read.
    if (!call.args.empty() && call.args[0] != "--title") {
        call.err << "dravonel: demo takes no arguments but --title TEXT\n";
        return kExitUsage;
    }
    app::DemoSearch demo;
    std::string error;
    // A failed prepare exits with kExitFailed and prints prepare's message.
    if (!demo.prepare(call.args.size() >= 2 ? call.args[1] : std::string(app::kDemoTitle), error)) {
        call.err << "dravonel: " << error << '\n';
        return kExitFailed;
    }
    return run_job(call);
}

}  // namespace cli

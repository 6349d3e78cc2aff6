// search: one engine search with the selected profiles, as the Search
// button runs it. demo: the same against the bundled demo site.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/demo_site.h"
#include "app/search_control.h"
#include "cli/commands.h"
#include "cli/job_runner.h"
#include "cli/json.h"
#include "crawl/crawl_session.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "rules/engine_profile.h"

namespace cli {

namespace {

// Prints each result as it is found and keeps the progress line.
int run_job(Invocation& call) {
    app::status_display().result_added = [&](const project::ProjectNode& n) {
        print_found_file(call, n);
    };
    if (drive_job(call, [] { return app::search_pressed(); })) {
        call.err << "dravonel: search cancelled\n";
    }
    return kExitOk;
}

}  // namespace

int run_search(Invocation& call) {
    std::vector<std::string> engines;
    project::Preferences& prefs = project::preferences();
    std::string title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const std::string& a = call.args[i];
        const bool has_value = i + 1 < call.args.size();
        if ((a == "--engine" || a == "--artist" || a == "--album") && !has_value) {
            call.err << "dravonel: " << a << " needs a value\n";
            return kExitUsage;
        }
        if (a == "--engine") {
            engines.push_back(call.args[++i]);
        } else if (a == "--artist") {
            artist = call.args[++i];
        } else if (a == "--album") {
            album = call.args[++i];
        } else if (!a.empty() && a[0] == '-') {
            call.err << "dravonel: unknown search option '" << a << "'\n";
            return kExitUsage;
        } else {
            title += (title.empty() ? "" : " ") + a;
        }
    }
    if (title.empty() && !artist && !album) {
        call.err << "dravonel: search needs a TITLE\n";
        return kExitUsage;
    }
    for (const std::string& e : engines) {
        if (rules::find_profile(e.c_str()) == nullptr) {
            call.err << "dravonel: no engine profile named '" << e << "'\n";
            return kExitUsage;
        }
    }
    if (!engines.empty()) {
        for (auto& p : rules::profile_list()) {
            p->selected =
                std::find(engines.begin(), engines.end(), p->name.Text()) != engines.end();
        }
    }
    prefs.title = title;
    prefs.artist = artist;
    prefs.album = album;
    return run_job(call);
}

int run_demo(Invocation& call) {
    if (!call.args.empty() && call.args[0] != "--title") {
        call.err << "dravonel: demo takes no arguments but --title TEXT\n";
        return kExitUsage;
    }
    rules::EngineProfile* demo = rules::find_profile("Demo");
    if (demo == nullptr) {
        call.err << "dravonel: engines.dat has no Demo profile\n";
        return kExitFailed;
    }
    app::DemoSite site;
    std::string error;
    if (!site.start(app::load_demo_catalogue(app::kDemoCatalogue), 0, error)) {
        call.err << "dravonel: " << error << '\n';
        return kExitFailed;
    }
    // The profile names the site's usual port; the site runs on a free one.
    std::string request(demo->request.View());
    const std::string usual = "127.0.0.1:" + std::to_string(app::kDemoPort);
    const std::string actual = "127.0.0.1:" + std::to_string(site.port());
    for (std::size_t at = request.find(usual); at != std::string::npos; at = request.find(usual)) {
        request.replace(at, usual.size(), actual);
    }
    demo->request = request.c_str();
    std::vector<bool> selection;
    for (auto& p : rules::profile_list()) {
        selection.push_back(p->selected);
        p->selected = p.get() == demo;
    }
    project::Preferences& prefs = project::preferences();
    prefs.title = call.args.size() >= 2 ? call.args[1] : std::string("rock OR harbour");
    prefs.artist.reset();
    prefs.album.reset();
    const int status = run_job(call);
    // The demo's choices are not the user's: the saved selection stays.
    for (std::size_t i = 0; i < selection.size(); ++i) {
        rules::profile_list()[i]->selected = selection[i];
    }
    site.stop();
    return status;
}

}  // namespace cli

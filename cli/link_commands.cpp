// verify, download and refresh: the link jobs of the results list, run on
// one folder of the project tree.
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/download_outcome.h"
#include "app/job_control.h"
#include "app/link_jobs.h"
#include "app/verify_owner.h"
#include "cli/commands.h"
#include "cli/console_front_end.h"
#include "cli/json.h"
#include "project/project_node.h"

namespace cli {

namespace {

// The folder used when the command names none.
constexpr const char* kDefaultFolder = "Search";

// The folder argument; null (after the message) when there is none such.
project::ProjectNode* folder_argument(Invocation& call, const std::vector<std::string>& args,
                                      const char* command) {
    // More than one argument is rejected, and so is one starting with '-'. An empty argument
    // passes and is looked up as a path.
    if (args.size() > 1 || (!args.empty() && !args[0].empty() && args[0][0] == '-')) {
        call.err << "dravonel: " << command << " takes at most one FOLDER\n";
        return nullptr;
    }
    const std::string path = args.empty() ? kDefaultFolder : args[0];
    // A null result is reported here, and the callers turn it into kExitUsage.
    project::ProjectNode* folder = project::find_by_path(path);
    if (folder == nullptr) call.err << "dravonel: no folder '" << path << "' in the project tree\n";
    return folder;
}

// Runs the job over the chosen rows of the request.
void run_on_rows(Invocation& call, const app::JobRequest& request, const char* command) {
    // A true result from run_job is reported as a cancellation. The rows are still printed
    // afterwards.
    if (call.front->run_job([&request] { return app::start_job(request); })) {
        call.err << "dravonel: " << command << " cancelled\n";
    }
}

// middle_key names the JSON field for middle ("name" or "file"). Only middle is flattened with
// one_line in the text form.
void print_row(Invocation& call, const std::string& status, const std::string& middle,
               const std::string& url, const char* middle_key) {
    if (call.json) {
        call.out << "{\"status\":" << json_string(status) << ",\"" << middle_key
                 << "\":" << json_string(middle) << ",\"url\":" << json_string(url) << "}\n";
    } else {
        call.out << status << '\t' << one_line(middle) << '\t' << url << '\n';
    }
}

}  // namespace

int run_verify(Invocation& call) {
    project::ProjectNode* folder = folder_argument(call, call.args, "verify");
    if (folder == nullptr) return kExitUsage;
    const app::JobRequest request = app::folder_job(app::JobKind::kVerify, *folder);
    // When the folder has no chosen rows, the command exits OK with no job and no output.
    if (request.chosen.empty()) return kExitOk;
    run_on_rows(call, request, "verify");
    for (project::ProjectNode* row : request.chosen) {
        // The word is read from each row after the job, so it shows the verify result.
        print_row(call, app::verified_word(*row), row->name, row->url, "name");
    }
    return kExitOk;
}

int run_download(Invocation& call) {
    std::vector<std::string> args;
    // --dir may appear anywhere among the arguments and needs a non-empty value; a repeated --dir
    // keeps the last. Every other argument is passed to folder_argument.
    std::string directory = "Download";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (call.args[i] == "--dir") {
            if (i + 1 >= call.args.size() || call.args[i + 1].empty()) {
                call.err << "dravonel: --dir needs a directory\n";
                return kExitUsage;
            }
            directory = call.args[++i];
        } else {
            args.push_back(call.args[i]);
        }
    }
    project::ProjectNode* folder = folder_argument(call, args, "download");
    if (folder == nullptr) return kExitUsage;
    std::string error;
    // The directory is prepared before any job starts. Failing here is kExitFailed, not a usage
    // error.
    if (!app::prepare_download_directory(directory, error)) {
        call.err << "dravonel: " << error << '\n';
        return kExitFailed;
    }
    app::JobRequest request = app::folder_job(app::JobKind::kDownload, *folder);
    if (request.chosen.empty()) return kExitOk;
    request.directory = directory;
    // Per item: the file written, and the link status (0: cancelled).
    std::map<const project::ProjectNode*, std::pair<std::string, uint16_t>> written;
    // Reports without a node are ignored. A later report for the same node overwrites the earlier
    // one.
    call.front->on_link_finished = [&](const app::LinkReport& r) {
        if (r.node != nullptr) written[r.node] = {r.file, r.link_status};
    };
    run_on_rows(call, request, "download");
    // Cleared because the hook captures the local map written.
    call.front->on_link_finished = nullptr;
    bool all_ok = true;
    for (project::ProjectNode* row : request.chosen) {
        const auto report = written.find(row);
        const bool reported = report != written.end();
        const uint16_t status = reported ? report->second.second : 0;
        // Any row that was not reported, was cancelled, or did not end in kLinkOk makes the exit
        // kExitFailed.
        all_ok = all_ok && status == app::kLinkOk;
        std::string word = "Skipped";
        // A row with no report prints "Skipped" with an empty file. Status 0 prints "Cancelled",
        // and any other status uses link_status_word.
        if (reported) word = status == 0 ? "Cancelled" : app::link_status_word(status, 0);
        print_row(call, word, reported ? report->second.first : std::string(), row->url, "file");
    }
    return all_ok ? kExitOk : kExitFailed;
}

int run_refresh(Invocation& call) {
    project::ProjectNode* folder = folder_argument(call, call.args, "refresh");
    if (folder == nullptr) return kExitUsage;
    const app::JobRequest request = app::folder_job(app::JobKind::kRefresh, *folder);
    if (request.chosen.empty()) return kExitOk;
    run_on_rows(call, request, "refresh");
    for (project::ProjectNode* row : request.chosen) {
        // Each row shows its status after the refresh, followed by its children, each marked "+".
        print_row(call, app::link_status_word(row->status, 0), row->name, row->url, "name");
        for (const auto& child : row->children) {
            print_row(call, "+", child->name, child->url, "name");
        }
    }
    return kExitOk;
}

}  // namespace cli

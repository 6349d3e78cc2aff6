// verify, download and refresh: the link jobs of the results list, run on
// one folder of the project tree.
#include <sys/stat.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/download_jobs.h"
#include "app/link_jobs.h"
#include "app/search_control.h"
#include "app/verify_owner.h"
#include "cli/commands.h"
#include "cli/job_runner.h"
#include "cli/json.h"
#include "net/http_client.h"
#include "project/project_node.h"

namespace cli {

namespace {

constexpr const char* kDefaultFolder = "Search";

// The folder argument; null (after the message) when there is none such.
project::ProjectNode* folder_argument(Invocation& call, const std::vector<std::string>& args,
                                      const char* command) {
    if (args.size() > 1 || (!args.empty() && !args[0].empty() && args[0][0] == '-')) {
        call.err << "dravonel: " << command << " takes at most one FOLDER\n";
        return nullptr;
    }
    const std::string path = args.empty() ? kDefaultFolder : args[0];
    project::ProjectNode* folder = project::find_by_path(path);
    if (folder == nullptr) call.err << "dravonel: no folder '" << path << "' in the project tree\n";
    return folder;
}

// The rows of the folder a job takes, marked for it, in list order.
std::vector<project::ProjectNode*> mark_folder(project::ProjectNode& folder, int kind,
                                               bool (*wanted)(const project::ProjectNode&)) {
    const std::vector<project::ProjectNode*> rows = app::rows_of(folder);
    std::vector<project::ProjectNode*> selected;
    for (project::ProjectNode* row : rows) {
        if (wanted(*row)) selected.push_back(row);
    }
    app::mark_rows(rows, selected, kind);
    return selected;
}

// Runs the job over the marked rows, from the first of them.
void run_on_rows(Invocation& call, const std::vector<project::ProjectNode*>& rows, int kind,
                 const char* command) {
    const bool interrupted = drive_job(call, [&rows, kind] {
        app::set_job_first(rows.front());
        return app::start_job(kind);
    });
    if (interrupted) call.err << "dravonel: " << command << " cancelled\n";
}

bool is_link(const project::ProjectNode& n) {
    return n.type == project::kFileLink || n.type == project::kUrlLink;
}
bool is_file_link(const project::ProjectNode& n) {
    return n.type == project::kFileLink;
}
bool is_url_link(const project::ProjectNode& n) {
    return n.type == project::kUrlLink;
}

// The word for a settled link: its status, and for a failure what the
// client saw.
std::string outcome_word(uint16_t status, uint16_t flags) {
    if (status == app::kStatusAnswered) return "OK";
    if (status == app::kLinkTimeout) return "Timeout";
    if (status == app::kLinkMoved) return "Moved";
    if (status == app::kStatusFailed) {
        if ((flags & net::HF_CANCELLED) != 0) return "Cancelled";
        if ((flags & net::HF_TIMEOUT) != 0) return "Timeout";
        if ((flags & net::HF_MOVED) != 0) return "Moved";
        return "Failed";
    }
    return "Skipped";  // not probed: cancelled before its turn, or in the ignore store
}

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
    const std::vector<project::ProjectNode*> rows = mark_folder(*folder, app::kJobVerify, is_link);
    if (rows.empty()) return kExitOk;
    run_on_rows(call, rows, app::kJobVerify, "verify");
    for (project::ProjectNode* row : rows) {
        print_row(call, outcome_word(row->status, app::verify_owner().outcome(*row)), row->name,
                  row->url, "name");
    }
    return kExitOk;
}

int run_download(Invocation& call) {
    std::vector<std::string> args;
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
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) ::mkdir(directory.c_str(), 0755);
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        call.err << "dravonel: cannot use '" << directory << "' as the download directory\n";
        return kExitFailed;
    }
    const std::vector<project::ProjectNode*> rows =
        mark_folder(*folder, app::kJobDownload, is_file_link);
    if (rows.empty()) return kExitOk;
    // Per item: the file written, and the link status (0: cancelled).
    std::map<const project::ProjectNode*, std::pair<std::string, uint16_t>> written;
    app::link_job_report() = [&](const app::DownloadResult& r) {
        if (r.node != nullptr) written[r.node] = {r.file, r.link_status};
    };
    const std::string saved = app::download_directory();
    app::download_directory() = directory;
    run_on_rows(call, rows, app::kJobDownload, "download");
    app::download_directory() = saved;
    app::link_job_report() = nullptr;
    bool all_ok = true;
    for (project::ProjectNode* row : rows) {
        const auto report = written.find(row);
        const bool reported = report != written.end();
        const uint16_t status = reported ? report->second.second : 0;
        all_ok = all_ok && status == app::kLinkOk;
        std::string word = "Skipped";
        if (reported) word = status == 0 ? "Cancelled" : outcome_word(status, 0);
        print_row(call, word, reported ? report->second.first : std::string(), row->url, "file");
    }
    return all_ok ? kExitOk : kExitFailed;
}

int run_refresh(Invocation& call) {
    project::ProjectNode* folder = folder_argument(call, call.args, "refresh");
    if (folder == nullptr) return kExitUsage;
    const std::vector<project::ProjectNode*> rows =
        mark_folder(*folder, app::kJobRefresh, is_url_link);
    if (rows.empty()) return kExitOk;
    run_on_rows(call, rows, app::kJobRefresh, "refresh");
    for (project::ProjectNode* row : rows) {
        print_row(call, outcome_word(row->status, 0), row->name, row->url, "name");
        for (const auto& child : row->children) {
            print_row(call, "+", child->name, child->url, "name");
        }
    }
    return kExitOk;
}

}  // namespace cli

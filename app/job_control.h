// The job controller: the one place that starts a job from a request,
// cancels it, and decides when it has ended (its crawl finished, its last
// connection went, or nothing could start). Front ends hear of both ends
// through FrontEnd::job_started and FrontEnd::job_ended.
#pragma once

#include <string>
#include <vector>

#include "app/job_kind.h"

namespace net {
struct HttpConnection;
}
namespace project {
struct ProjectNode;
}

namespace app {

// What to run, and on what.
struct JobRequest {
    JobKind kind = JobKind::kNone;
    // The rows of the list the job works on (the results list, or one of
    // the spider's lists) and those of them chosen: the chosen rows are
    // marked for the job, the others lose their mark, and the job works
    // through the marked rows from the first chosen one. Without rows the
    // marks already set count (the search and the spider from its starting
    // URL take none).
    std::vector<project::ProjectNode*> rows;
    std::vector<project::ProjectNode*> chosen;
    // Download jobs: the directory for this job (made when missing); empty:
    // the folder chooser, from the last directory chosen.
    std::string directory;
    // Transfers at once for this job only; 0: the preference.
    int connections = 0;
    // The spider's robots.txt and pace for this job only (-1, 0: the
    // preferences).
    int robots = -1;
    int host_delay_ms = -1;
    int per_host = 0;
};

// A request for the kind over the rows, with those chosen.
JobRequest job_request(JobKind kind, std::vector<project::ProjectNode*> rows = {},
                       std::vector<project::ProjectNode*> chosen = {});

// Starts the job; false when nothing started (then nothing was announced,
// or the job was announced and at once ended with kNothingStarted). A job
// may end before this returns. A running job is not replaced: false.
bool start_job(const JobRequest& request);

JobKind running_job();
// A job other than the quiet one runs.
bool job_running();

// An owner's work is over (its crawl finished): the job ends, completed, or
// cancelled when the stop flag was raised.
void finish_job();
// Ends the running job as cancelled: every transfer is cancelled, the job
// kind and the status texts cleared, the status window closed. Safe when no
// job runs, and against re-entry.
void stop_search();
// The Cancel of the status window: raises the stop flag and stops the job.
void cancel_pressed();

// Shows "Cancel" or "Search" on the search buttons.
void update_search_buttons();

// The application's network event hook.
void on_network_event(int code, net::HttpConnection* connection, long value, const char* text);

// The node a job over the results list starts from: the jobs work through
// the marked nodes from here over its following siblings, in list order.
project::ProjectNode* job_first();
// The directory of download jobs: the last one chosen; at first the
// download directory of the preferences, else "Download".
std::string& download_directory();
// Makes the directory when it is missing; false with a one-line reason
// when it cannot be used.
bool prepare_download_directory(const std::string& directory, std::string& error);

// Forgets the job state of the last run (nothing may run).
void reset_job_control();

}  // namespace app

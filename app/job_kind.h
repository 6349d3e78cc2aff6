// The kinds of jobs and how a job can end. The numbers are those the
// windows and the language file know the jobs by.
#pragma once

namespace app {

enum class JobKind : int {
    kNone = 0,
    kSearch = 4,          // the engine search
    kSpider = 19,         // the spider from its starting URL
    kVerify = 20,         // marked rows of the results list
    kQueueFresh = 21,     // the download queue, after clearing the results
    kRefresh = 22,        // marked rows of the results list
    kDownload = 23,       // marked file links of the results list
    kSpiderMarked = 24,   // the spider from its marked page links
    kVerifyFiles = 25,    // marked found files of the spider
    kDownloadFiles = 26,  // marked found files of the spider
    kQuiet = 27,          // the download queue, without a status window
};

enum class JobOutcome {
    kCompleted,       // it ran to its end
    kCancelled,       // the user (or the close) stopped it
    kNothingStarted,  // there was nothing to do, or nothing could start
};

// The job's number; JobKind::kNone for a number that names no job.
inline int job_number(JobKind kind) {
    return static_cast<int>(kind);
}
JobKind job_kind_of(int number);

// "search", "spider", "verify", ... for messages and logs.
const char* job_name(JobKind kind);

}  // namespace app

/*
 * Keeps the single current job in one shared state and runs it from request to end. start_job
 * checks the kind and marks the request's rows. For download kinds it gets a directory, then
 * announces the job, applies the per-job overrides, resets the counters and hands off to the
 * kind's own start. Every way out goes through end_job: finish_job, stop_search, cancel_pressed, a
 * start that began nothing, and the client's NE_ALL_DONE for kinds that end with their last
 * connection. The ending flag makes end_job ignore a call made while it is already running.
 */
#include "app/job_control.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "app/download_jobs.h"
#include "app/front_end.h"
#include "app/link_jobs.h"
#include "app/preference_values.h"
#include "app/search_owner.h"
#include "app/sounds.h"
#include "app/spider_owner.h"
#include "app/startup.h"
#include "app/status.h"
#include "app/verify_owner.h"
#include "crawl/crawl_session.h"
#include "net/code_names.h"
#include "net/http_client.h"
#include "project/project_file.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "rules/engine_profile.h"

namespace app {

namespace {

// kind kNone means no job. first is the first chosen row of the last request. ending guards
// end_job against re-entry. directory is filled lazily by download_directory.
struct JobState {
    JobKind kind = JobKind::kNone;
    project::ProjectNode* first = nullptr;
    bool ending = false;
    std::string directory;  // the last one chosen
};

// A function-local static, so the state exists on first use; reset_job_control overwrites it with
// a fresh value.
JobState& jobs() {
    static JobState state;
    return state;
}

// Jobs whose end is the client's last connection going away.
bool ends_with_last_connection(JobKind k) {
    switch (k) {
        case JobKind::kVerify:
        case JobKind::kQueueFresh:
        case JobKind::kRefresh:
        case JobKind::kDownload:
        case JobKind::kVerifyFiles:
        case JobKind::kDownloadFiles:
        case JobKind::kQuiet:
            return true;
        default:
            return false;
    }
}

bool downloads(JobKind k) {
    return k == JobKind::kDownload || k == JobKind::kDownloadFiles;
}

// The ended kind is captured before kind is cleared, so job_ended and the sound see the kind that
// ran. The status window is closed even when no job ran.
void end_job(JobOutcome outcome) {
    JobState& s = jobs();
    if (s.ending) return;
    s.ending = true;
    const JobKind ended = s.kind;
    // kind is still set while transfers are cancelled, so events raised by the cancel still reach
    // download_event. An NE_ALL_DONE raised here calls finish_job, which returns at once because
    // ending is set.
    net::http_cancel_all();
    stop_link_jobs();
    set_connection_override(0);
    set_host_pace_override({});
    // Cleared before update_search_buttons, which reads it through job_running.
    s.kind = JobKind::kNone;
    update_search_buttons();
    front_end().status_text("");
    front_end().status_window(false);
    if (ended != JobKind::kNone) front_end().job_ended(ended, outcome);
    if (job_end_plays_sound(ended, outcome)) play_event_sound(SoundEvent::kSubmitComplete);
    s.ending = false;
}

// The first row of the request that is chosen: the job works from there.
project::ProjectNode* first_chosen(const JobRequest& r) {
    // Row order decides, not the order of chosen: rows A,B,C with chosen C,B gives B. Null when no
    // row is chosen, as in a request without rows.
    for (project::ProjectNode* row : r.rows) {
        if (std::find(r.chosen.begin(), r.chosen.end(), row) != r.chosen.end()) return row;
    }
    return nullptr;
}

// The directory of a download job: the request's, else the chooser's.
// Nothing when the user cancelled or it cannot be used.
std::optional<std::string> job_directory(const JobRequest& r) {
    // An empty request directory opens the chooser at the last directory. The choice is remembered
    // even when prepare_download_directory then rejects it.
    std::string directory = r.directory;
    if (directory.empty()) {
        std::optional<std::string> chosen = front_end().choose_directory(download_directory());
        if (!chosen) return std::nullopt;
        download_directory() = *chosen;
        directory = *chosen;
    }
    std::string error;
    if (!prepare_download_directory(directory, error)) {
        front_end().message_box("Error", error);
        return std::nullopt;
    }
    return directory;
}

// The kind's own start; false when it started nothing.
bool start_work(JobKind kind, const std::string& directory) {
    switch (kind) {
        case JobKind::kSearch: {
            // The search owner's found addresses already hold the favourites
            // copied for this search; they stay, so no engine adds one of
            // them again.
            search_owner().started_pages().clear();
            // An unset search title searches with an empty text.
            const std::optional<std::string>& title = project::preferences().search_title;
            return start_engine_search(title ? *title : std::string(), 0);
        }
        case JobKind::kSpider:
        case JobKind::kSpiderMarked:
            install_media_types(project::project_parameters());
            return start_spider_crawl(kind == JobKind::kSpiderMarked);
        case JobKind::kVerify:
            // verify_links starts from the first chosen row that start_job stored just before.
            verify_links(jobs().first);
            // Nothing to probe, or every probe over at once: no connection
            // is left to report the end.
            return net::http_connection_count() > 0 || running_job() == JobKind::kNone;
        default:
            // The remaining kinds go to the download engine; directory is empty unless the kind
            // downloads.
            return start_link_job(kind, directory);
    }
}

}  // namespace

JobRequest job_request(JobKind kind, std::vector<project::ProjectNode*> rows,
                       std::vector<project::ProjectNode*> chosen) {
    JobRequest request;
    request.kind = kind;
    request.rows = std::move(rows);
    request.chosen = std::move(chosen);
    return request;
}

JobKind running_job() {
    return jobs().kind;
}

bool job_running() {
    // The quiet queue does not count, so the buttons keep showing Search, cancel_pressed leaves it
    // running and busy_tick is skipped for it.
    return jobs().kind != JobKind::kNone && jobs().kind != JobKind::kQuiet;
}

bool start_job(const JobRequest& request) {
    const JobKind kind = request.kind;
    // Rejects a value outside the table. For example, static_cast<JobKind>(5) has number 5,
    // job_kind_of(5) gives kNone, and the mismatch returns false.
    if (kind == JobKind::kNone || job_kind_of(job_number(kind)) != kind) return false;
    // A quiet job blocks a new one too, although job_running reports false for it.
    if (jobs().kind != JobKind::kNone) return false;
    // Without rows, the marks already set are left as they are.
    if (!request.rows.empty()) mark_rows(request.rows, request.chosen, kind);
    jobs().first = first_chosen(request);
    std::string directory;
    // The directory is settled before anything is announced, so a cancelled chooser returns false
    // with no job_started.
    if (downloads(kind)) {
        std::optional<std::string> chosen = job_directory(request);
        if (!chosen) return false;
        directory = *chosen;
    }
    if (kind != JobKind::kQuiet) {
        front_end().status_window(false);
        front_end().status_window(true);
    }
    // kind is set before the overrides, job_started and start_work, so events raised while
    // starting already see the job.
    jobs().kind = kind;
    set_connection_override(request.connections);
    set_host_pace_override({request.robots, request.host_delay_ms, request.per_host});
    front_end().job_started(kind);
    if (kind == JobKind::kSearch) {
        for (auto& profile : rules::profile_list()) {
            profile->search_status = 0;
            front_end().profile_changed(*profile);
        }
    }
    refresh_counters();
    clear_status_texts();
    update_search_buttons();
    // Lowers a stop left from the last job; finish_job reads this flag to choose cancelled or
    // completed.
    crawl::set_crawl_stop(false);
    search_counters() = {};
    refresh_counters();
    const bool started = start_work(kind, directory);
    // The kind check skips end_job when the job already ended inside start_work.
    if (!started && jobs().kind == kind) end_job(JobOutcome::kNothingStarted);
    return started;
}

void finish_job() {
    end_job(crawl::crawl_stopped() ? JobOutcome::kCancelled : JobOutcome::kCompleted);
}

void stop_search() {
    end_job(JobOutcome::kCancelled);
}

void cancel_pressed() {
    // Only the first press of a running job raises the flag and stops it; the window closes on
    // every press.
    if (job_running() && !crawl::crawl_stopped()) {
        crawl::set_crawl_stop(true);
        stop_search();
    }
    front_end().status_window(false);
}

void update_search_buttons() {
    front_end().search_buttons(job_running());
}

void on_network_event(int code, net::HttpConnection* connection, long value, const char* text) {
    switch (code) {
        case net::NE_REQUEST_SENT:
        case net::NE_ERROR_TEXT:
        case net::NE_FATAL_TEXT:
            // Text events are shown only when they carry text; a socket error shows its numeric
            // value instead.
            if (text != nullptr) front_end().client_text({net::event_name(code), text});
            break;
        case net::NE_SOCKET_ERROR:
            front_end().client_text({net::event_name(code), std::to_string(value)});
            break;
        default:
            break;
    }
    if (code == net::NE_TICK && job_running()) busy_tick();
    // download_event sees every job's events, the quiet one included, but busy_tick does not.
    if (jobs().kind != JobKind::kNone) download_event(code, connection, value, text);
    if (code == net::NE_ALL_DONE && ends_with_last_connection(jobs().kind)) finish_job();
}

project::ProjectNode* job_first() {
    return jobs().first;
}

std::string& download_directory() {
    // The first call takes the preference, or kDownloadDirectory when it has no text. Later calls
    // return the cached value, which job_directory overwrites through the reference until
    // reset_job_control.
    std::string& directory = jobs().directory;
    if (directory.empty()) {
        const project::TextSetting& set = project::preferences().download_directory;
        directory = project::has_text(set) ? *set : std::string(kDownloadDirectory);
    }
    return directory;
}

bool prepare_download_directory(const std::string& directory, std::string& error) {
    struct stat st {};
    // mkdir's result is ignored, and it makes only the last path component. The second stat
    // decides: success only if a directory exists afterwards, so a path naming a plain file fails.
    if (::stat(directory.c_str(), &st) != 0) ::mkdir(directory.c_str(), 0755);
    if (::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    error = "cannot use '" + directory + "' as the download directory";
    return false;
}

void reset_job_control() {
    // Assigning a default state also forgets the remembered download directory and the first row.
    jobs() = {};
    set_connection_override(0);
    set_host_pace_override({});
}

}  // namespace app

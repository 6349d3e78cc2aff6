// The one way the application tells a front end anything: status texts,
// connection rows, counters, the busy indicator, jobs starting and ending,
// results, profile and list changes, questions, choosers, message boxes and
// the seams of the help viewer and the browser. A front end (the command
// line, the desktop program, a test) derives from FrontEnd, overrides what it
// shows, and installs itself once; every member has a quiet default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/job_kind.h"

namespace project {
struct ProjectNode;
struct SpiderEntry;
}  // namespace project
namespace rules {
struct EngineProfile;
}

namespace app {

// The five counters as the status window shows them.
struct CounterView {
    int64_t files = 0;
    int64_t visited = 0;
    int64_t links = 0;  // examined minus visited, never below 0
    int64_t bad = 0;
    int64_t bytes = 0;
    int64_t skipped = 0;  // pages met and not fetched, for every reason
};

// One item a link job (verify, refresh, download) has finished.
struct LinkReport {
    project::ProjectNode* node = nullptr;  // null when it was removed meanwhile
    std::string text;                      // the final status text
    uint16_t link_status = 0;              // 0 when cancelled
    std::string file;                      // the file written; empty when none
    std::string url;                       // the address finally fetched
};

// A text of the network client as it comes: the request sent (its header
// block), an error or fatal text, a socket error (its number as text).
struct ClientText {
    std::string_view event;  // the client's name for it ("NE_REQUEST_SENT")
    std::string_view text;   // valid during the call
};

class FrontEnd {
  public:
    FrontEnd() = default;
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;
    virtual ~FrontEnd() = default;

    // Status ------------------------------------------------------------------
    // The first field of the status bars.
    virtual void status_text(const std::string& /*text*/) {}
    // One of the status window's 20 connection rows.
    virtual void connection_row(std::size_t /*slot*/, const std::string& /*text*/) {}
    virtual void counters(const CounterView& /*counters*/) {}
    // The busy indicator, on each tick while a job runs.
    virtual void busy(const std::string& /*field*/) {}
    virtual void status_window(bool /*open*/) {}
    // "Cancel" while a job runs, else "Search".
    virtual void search_buttons(bool /*running*/) {}

    // Jobs --------------------------------------------------------------------
    virtual void job_started(JobKind /*kind*/) {}
    // Exactly once for each job that job_started announced.
    virtual void job_ended(JobKind /*kind*/, JobOutcome /*outcome*/) {}
    // An item of a verify, refresh or download job is done (its node was
    // redrawn first).
    virtual void link_finished(const LinkReport& /*report*/) {}
    // A text of the network client.
    virtual void client_text(const ClientText& /*text*/) {}

    // Data --------------------------------------------------------------------
    // A found file was placed under the Search root.
    virtual void result_added(const project::ProjectNode& /*node*/) {}
    virtual void profile_changed(const rules::EngineProfile& /*profile*/) {}
    virtual void spider_link_added(const project::SpiderEntry& /*entry*/, bool /*at_head*/) {}
    virtual void spider_link_changed(const project::SpiderEntry& /*entry*/) {}
    virtual void spider_link_removed(const project::SpiderEntry& /*entry*/) {}
    virtual void spider_file_added(const project::SpiderEntry& /*entry*/) {}
    virtual void spider_file_removed(const project::SpiderEntry& /*entry*/) {}
    // A page the spider met and did not fetch, once per address, with the
    // reason's word (crawl::skip_reason_name).
    virtual void page_skipped(const std::string& /*url*/, const char* /*reason*/) {}
    // The project's name changed (the window title shows it).
    virtual void title_changed() {}

    // Questions, choosers, message boxes ----------------------------------------
    // A yes/no question; the quiet answer is no.
    virtual bool ask(const std::string& /*question*/) { return false; }
    // The folder chooser of download jobs ("Select directory"), starting at
    // the last directory chosen; nothing when the user cancels. The quiet
    // answer takes the start as it is.
    virtual std::optional<std::string> choose_directory(const std::string& start) { return start; }
    // A message box; the quiet one writes "Caption: text" to stderr.
    virtual void message_box(const std::string& caption, const std::string& text);

    // Seams -------------------------------------------------------------------
    // Made before anything is loaded at start-up.
    virtual void create_help_viewer() {}
    // Whether the help window is open (the preferences remember it at close).
    virtual bool help_window_open() { return false; }
    // Asked when the browser preference is empty; the quiet answer is the
    // first entry of $BROWSER, else none (links then open through xdg-open).
    virtual std::optional<std::string> detect_browser();
    // The found-files database is larger than the preference allows (the
    // desktop's "Database Maintenance" dialog).
    virtual void database_too_large() {}
};

// Installs the front end (null: the quiet one). The caller keeps it alive
// while it is installed; message boxes of every layer reach it too.
void install_front_end(FrontEnd* front_end);
FrontEnd& front_end();

}  // namespace app

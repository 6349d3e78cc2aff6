// Jobs as a front end sees them: which job runs, its five counters, the
// status texts of its connections, the busy indicator, and the start and
// end of an engine search. What is shown goes through the display hooks
// that the front end fills in; everything else is state here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace net {
struct HttpConnection;
}
namespace project {
struct ProjectNode;
}
namespace rules {
struct EngineProfile;
}

namespace app {

// Job kinds.
inline constexpr int kJobNone = 0;
inline constexpr int kJobSearch = 4;
inline constexpr int kJobSpider = 19;         // from the starting URL
inline constexpr int kJobVerify = 20;         // marked nodes of the results list
inline constexpr int kJobQueueFresh = 21;     // the download queue, after clearing the results
inline constexpr int kJobRefresh = 22;        // marked nodes of the results list
inline constexpr int kJobDownload = 23;       // marked file links of the results list
inline constexpr int kJobSpiderMarked = 24;   // from the marked page links of the spider
inline constexpr int kJobVerifyFiles = 25;    // marked found files of the spider
inline constexpr int kJobDownloadFiles = 26;  // marked found files of the spider
inline constexpr int kJobQuiet = 27;          // the download queue, without a status window

int job_kind();
bool job_running();  // a kind other than 0 and the quiet one

// What the search owner counts while a job runs.
struct SearchCounters {
    int64_t examined = 0;  // links examined
    int64_t visited = 0;   // pages arrived
    int64_t bad = 0;       // pages failed
    int64_t bytes = 0;     // bytes received
    int64_t files = 0;     // files found
};
SearchCounters& search_counters();

// The five counters as the status window shows them.
struct CounterView {
    int64_t files = 0;
    int64_t visited = 0;
    int64_t links = 0;  // examined minus visited, never below 0
    int64_t bad = 0;
    int64_t bytes = 0;
};
CounterView counter_view();

inline constexpr std::size_t kStatusSlots = 20;
inline constexpr int kBusyWidth = 19;
inline constexpr char kBusyMark = 0x7F;

// The front end's side; every member may be left empty.
struct StatusDisplay {
    std::function<void(bool open)> status_window;         // open or close it
    std::function<void(const std::string& text)> status;  // the first field of the status bars
    std::function<void(std::size_t slot, const std::string& text)> connection_row;
    std::function<void(const CounterView& counters)> counters;
    std::function<void(const std::string& field)> busy;  // the indicator, on each tick
    std::function<void(bool running)> buttons;           // "Cancel" while running, else "Search"
    std::function<void(const project::ProjectNode& node)> result_added;
    std::function<void(const rules::EngineProfile& profile)> profile_changed;
    std::function<void()> job_ended;
    // The folder chooser of download jobs ("Select directory"), starting at
    // the last directory chosen; nothing when the user cancels. Unset: the
    // last directory chosen is taken as it is.
    std::function<std::optional<std::string>(const std::string& start)> choose_directory;
};
StatusDisplay& status_display();

// Shows a status text; with a connection in that connection's row, without
// one in rows 1 up to the connection limit. Texts are remembered per row.
void set_status(net::HttpConnection* connection, const std::string& text);
const std::array<std::string, kStatusSlots>& status_slots();
void refresh_counters();
void update_search_buttons();

// The busy indicator: 19 places, one marked; the mark moves by one place
// per tick and turns back at either end.
std::string busy_indicator();
void busy_tick();

// The application's network event hook: ticks move the busy indicator.
void on_network_event(int code, net::HttpConnection* connection, long value, const char* text);

// The node a job over the results list starts from: the jobs work through
// the marked nodes from here over its following siblings, in list order.
void set_job_first(project::ProjectNode* node);
project::ProjectNode* job_first();
// The directory of download jobs: the last one chosen; at first the
// download directory of the preferences, else "Download".
std::string& download_directory();

// Starts a job of the kind. False when the kind is unknown or the job could
// not start anything (it is then already stopped again).
bool start_job(int kind);

// Ends the running job: cancels every transfer, clears the job kind and the
// status texts, closes the status window. Safe when no job runs, and
// against re-entry.
void stop_search();

// The Search button: the search text of the preferences becomes the search
// keywords, matching favourite file links go under the Search root, and the
// engine search starts. A running job is stopped instead.
bool search_pressed();

// The Cancel of the status window: raises the stop flag and stops the job.
void cancel_pressed();

}  // namespace app

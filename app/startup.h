// Start-up and close of the application, without windows: the same steps,
// in the same order, that the desktop program runs around its main loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace project {
struct ProjectParameters;
}

namespace app {

struct StartupOptions {
    bool keep_log = false;  // leave logging on (Default.log, SearchRules.log)
};

// The crash report, installed first thing in main.
bool install_crash_report();
// Logging on (rule authors and reports need Default.log and
// SearchRules.log) or off, before anything is read.
void set_logging(bool keep_log);

// Loads everything a job needs: settings, preferences, language, ignore
// list, engine profiles, the adopted system proxy, the project file name.
void start_up(const StartupOptions& options);

// The close sequence: raises the stop flag, stops a running job, then saves the user's engine
// profiles and the preferences.
void close_down();

// After the close: releases what start-up loaded (nothing is written here).
void shut_down();

// Steps of their own ------------------------------------------------------
// The network client on the process's loop, with the user agent, the
// time-out and the firewall settings of the preferences.
void start_network_client();
// The files database is larger than the preference fmsize allows.
bool files_database_too_large();
// Connects the hooks of the engine (profile states, the crawl's connection
// texts, the project's media types and title) to the application and the
// installed front end. Start-up does it; tests that skip start-up call it.
void connect_engine_hooks();
// The browser preference when empty: the front end's detection.
std::optional<std::string> detect_browser();
void load_settings();
void save_preferences(bool help_window_open = false);
void load_ignore_list();
std::vector<std::string>& ignore_list();
// The project's type selection and other extensions become the crawl's
// table of wanted media files.
void install_media_types(const project::ProjectParameters& p);

inline constexpr const char* kIgnoreFile = "ignore.dat";
inline constexpr const char* kDownloadDirectory = "Download";
inline constexpr const char* kDefaultProject = "default.mws";

// The system's proxy for http, as the platform reports it: nothing when no
// proxy is enabled; an empty host when one is enabled but no entry of its
// list applies to http.
struct SystemProxy {
    std::string host;
    int32_t port = 0;
};
using SystemProxyReader = std::optional<SystemProxy> (*)();

// The platform's own: the environment's proxy (platform/system_proxy.h)
// read through its list for the protocol "http".
std::optional<SystemProxy> platform_system_proxy();

// Where the system proxy comes from (platform_system_proxy until this is
// called); null: there is none.
void set_system_proxy_reader(SystemProxyReader reader);
std::optional<SystemProxy> system_proxy();

// Takes the system proxy into fhost/fport (and ftype at least 1) when no
// firewall host is set.
void adopt_system_proxy();

}  // namespace app

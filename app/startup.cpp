/*
 * Starts and closes the program. start_up runs a fixed order of steps: settings.dat and
 * config.ini, the ignore list, the browser, the rule engine and its profiles, the system proxy,
 * the found-files store, the hooks, the genres and the project. It then installs the media types
 * and starts the network. close_down stops any crawl and job, saves the project files, records the
 * project file name and writes config.ini. The system proxy is read through a replaceable reader,
 * and save_preferences drops a proxy equal to the system's, so it is adopted afresh at each start.
 */
#include "app/startup.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_state.h"
#include "app/front_end.h"
#include "app/job_control.h"
#include "app/network.h"
#include "app/status.h"
#include "core/crash_handler.h"
#include "core/log.h"
#include "core/text_file.h"
#include "crawl/crawl_session.h"
#include "crawl/found_files.h"
#include "crawl/media_types.h"
#include "net/http_client.h"
#include "net/proxy_url.h"
#include "platform/message_loop.h"
#include "platform/notifier.h"
#include "platform/system_proxy.h"
#include "project/genres.h"
#include "project/language.h"
#include "project/project_file.h"
#include "project/settings_tables.h"
#include "project/spider_lists.h"
#include "rules/engine_profile.h"
#include "rules/rule_trace.h"
#include "rules/search_request.h"
#include "rules/search_rule.h"

namespace app {

namespace {

// The platform reader by default. Setting it to null makes system_proxy report no proxy.
SystemProxyReader system_proxy_reader = platform_system_proxy;

// The file named by the "delete" preference, when it is a plain file name of
// the data directory: a preference must not reach files elsewhere.
void delete_requested_file(const std::string& name) {
    // Names containing a slash, and "." or "..", are refused. Anything else is removed relative to
    // the current directory.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
    std::remove(name.c_str());
}

}  // namespace

void install_media_types(const project::ProjectParameters& p) {
    // Each type is on when its parameter is nonzero. The `more` text adds further types to the
    // list.
    const crawl::MediaTypeFlags flags = {p.mp3 != 0, p.mp2 != 0, p.mid != 0, p.wav != 0,
                                         p.ra != 0,  p.ram != 0, p.m3u != 0, p.voc != 0};
    crawl::set_media_types(crawl::media_type_list(p.more, flags));
}

std::vector<std::string>& ignore_list() {
    // The list lives for the whole program, and load_ignore_list empties and refills it.
    static std::vector<std::string> list;
    return list;
}

void set_system_proxy_reader(SystemProxyReader reader) {
    system_proxy_reader = reader;
}

std::optional<SystemProxy> system_proxy() {
    return system_proxy_reader != nullptr ? system_proxy_reader() : std::nullopt;
}

std::optional<SystemProxy> platform_system_proxy() {
    std::optional<std::string> list = platform::system_proxy_list();
    if (!list) return std::nullopt;
    SystemProxy proxy;
    // The list is read as the registry value is: at most 256 bytes.
    if (list->size() > 256) list->resize(256);
    // Only the list's http entry fills host and port. Without one, a proxy with an empty host is
    // still returned.
    if (std::optional<net::ListedProxy> entry = net::proxy_from_list(*list, "http")) {
        proxy.host = entry->host;
        proxy.port = entry->port;
    }
    return proxy;
}

void load_settings() {
    project::ProductSettings& settings = project::product_settings();
    project::Preferences& prefs = project::preferences();
    // A result of 0 for settings.dat shows W202. config.ini is read either way, and its result is
    // not checked.
    if (project::read_settings_file(project::kSettingsFile, project::settings_table(settings),
                                    true) == 0) {
        platform::show_message("Error", "ERROR W202: Unable to load 'settings.dat'");
    }
    project::read_settings_file(project::kConfigFile, project::config_table(prefs));
    // The delete request is carried out once: the file goes, and the preference is cleared, so the
    // saved config no longer asks for it.
    if (project::has_text(prefs.file_to_delete)) {
        delete_requested_file(*prefs.file_to_delete);
        prefs.file_to_delete.reset();
    }
    std::error_code ec;
    // The language comes from settings.dat, else from lang.txt when that file exists. The
    // error_code overload makes a filesystem error count as absent instead of throwing.
    if (project::has_text(settings.language)) {
        project::load_language(*settings.language);
    } else if (std::filesystem::exists("lang.txt", ec)) {
        project::load_language("lang.txt");
    }
}

void load_ignore_list() {
    ignore_list().clear();
    // A missing file shows W115 and leaves the list empty.
    core::LineReader reader(kIgnoreFile, project::kSettingsLine);
    if (!reader.is_open()) {
        platform::show_message("Error", "ERROR W115: Unable to open file 'ignore.dat'");
        return;
    }
    std::string line;
    while (reader.next(line)) {
        core::trim_line_end(line);
        std::size_t lead = line.find_first_not_of(" \t");
        // Blank lines are skipped, and leading spaces and tabs are cut from the rest.
        if (lead == std::string::npos) continue;
        ignore_list().push_back(line.substr(lead));
    }
}

void adopt_system_proxy() {
    project::Preferences& prefs = project::preferences();
    // A firewall host the user set wins, and the system is not asked.
    if (project::has_text(prefs.firewall_host)) return;
    std::optional<SystemProxy> proxy = system_proxy();
    if (!proxy) return;
    if (!proxy->host.empty()) {
        // Host and port are taken only when the system's list had an http entry.
        prefs.firewall_host = proxy->host;
        prefs.firewall_port = proxy->port;
    }
    // Enabled is enough: the type becomes the plain proxy even when no
    // entry of the list applies.
    if (prefs.firewall_type < 1) prefs.firewall_type = 1;
}

void save_preferences(bool help_window_open) {
    project::Preferences& prefs = project::preferences();
    if (project::has_text(prefs.firewall_host)) {
        // A proxy adopted from the system is not stored: it is adopted afresh.
        std::optional<SystemProxy> proxy = system_proxy();
        // Hosts are compared without regard to case, and the ports must be equal. Only then is the
        // stored host cleared, with the port reset to 0.
        if (proxy && !proxy->host.empty() &&
            strcasecmp(proxy->host.c_str(), prefs.firewall_host->c_str()) == 0 &&
            proxy->port == prefs.firewall_port) {
            prefs.firewall_host.reset();
            prefs.firewall_port = 0;
        }
    }
    // Without profiles (engines.dat missing this time) the saved selection is
    // kept rather than wiped.
    if (!rules::profile_list().empty()) prefs.engine_selection = rules::engine_selection_text();
    prefs.help_open = help_window_open ? 1 : 0;
    // A negative result from writing config.ini shows W114.
    if (project::write_settings_file(project::kConfigFile, project::config_table(prefs)) < 0) {
        platform::show_message("Error", "ERROR W114: Unable to open file 'config.ini'");
    }
}

void start_network_client() {
    start_network(on_network_event);
}

bool files_database_too_large() {
    const core::FlatFile* store = crawl::Found_Files();
    // No store yields false. Otherwise, the store's size is checked against the files_store_limit
    // preference.
    return store != nullptr && store->File_Size() > project::preferences().files_store_limit;
}

bool install_crash_report() {
    return core::install_crash_handler();
}

void set_logging(bool keep_log) {
    core::set_logging_off(!keep_log);
}

std::optional<std::string> detect_browser() {
    return front_end().detect_browser();
}

void connect_engine_hooks() {
    rules::set_profile_refresh_hook(
        [](rules::EngineProfile& profile) { front_end().profile_changed(profile); });
    crawl::set_connection_status_hook(
        [](net::HttpConnection* connection, const char* text) { set_status(connection, text); });
    project::project_hooks().media_types = install_media_types;
    project::project_hooks().title_changed = [] { front_end().title_changed(); };
}

void start_up(const StartupOptions& options) {
    // When keep_log is false, logging goes off before the banner. It is set off again after the
    // set-up steps, so it is off from there on.
    if (!options.keep_log) core::set_logging_off(true);
    core::log_banner();
    front_end().create_help_viewer();
    ::mkdir(kDownloadDirectory, 0755);  // an existing directory or a failure is ignored
    load_settings();
    load_ignore_list();
    // A browser is detected only when none is stored. A failed detection leaves the preference
    // unset.
    if (!project::has_text(project::preferences().browser)) {
        if (std::optional<std::string> browser = detect_browser())
            project::preferences().browser = *browser;
    }
    rules::setup_rule_engine(options.keep_log);
    // Profiles are loaded with the selection saved in config.ini, which load_settings has already
    // read.
    rules::load_engine_profiles(project::preferences().engine_selection);
    // This comes after load_settings, so a firewall host from config.ini takes precedence over the
    // system's.
    adopt_system_proxy();
    crawl::Found_Files_Open();
    connect_engine_hooks();
    project::load_genres();
    // "All Genres" with the value 0 is appended after the loaded genres, so it is the last entry.
    project::genre_table().push_back({"All Genres", 0});
    project::Preferences& prefs = project::preferences();
    if (!project::has_text(prefs.project_file)) prefs.project_file = kDefaultProject;
    if (!options.keep_log) core::set_logging_off(true);
    // What the main page does when it is created: the project tree.
    project::reset_project_parameters(project::product_settings().def_keywords);
    project::project_file_name() = *prefs.project_file;
    project::load_project_files();
    // The media types are installed from the parameters of the project just loaded.
    install_media_types(project::project_parameters());
    start_network_client();
    if (files_database_too_large()) front_end().database_too_large();
}

void close_down() {
    // The stop flag is set first, so Follow_Link and Link_Found return at once while the job
    // stops.
    crawl::set_crawl_stop(true);
    if (running_job() != JobKind::kNone) stop_search();
    // favorite.dat, the project file, custom.dat; then the preferences.
    project::save_project_files();
    project::Preferences& prefs = project::preferences();
    // An empty project name clears the preference, so the next start falls back to
    // kDefaultProject.
    if (project::project_file_name().empty()) {
        prefs.project_file.reset();
    } else {
        prefs.project_file = project::project_file_name();
    }
    save_preferences(front_end().help_window_open());
}

void shut_down() {
    reset_app_state();
}

}  // namespace app

#include "app/startup.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/network.h"
#include "app/search_control.h"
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
#include "rules/search_rule.h"

namespace app {

namespace {

SystemProxyReader system_proxy_reader = platform_system_proxy;
void (*database_maintenance_hook)() = nullptr;

// The file named by the "delete" preference, when it is a plain file name of
// the data directory: a preference must not reach files elsewhere.
void delete_requested_file(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
    std::remove(name.c_str());
}

}  // namespace

void install_media_types(const project::ProjectParameters& p) {
    const crawl::MediaTypeFlags flags = {p.mp3 != 0, p.mp2 != 0, p.mid != 0, p.wav != 0,
                                         p.ra != 0,  p.ram != 0, p.m3u != 0, p.voc != 0};
    crawl::set_media_types(crawl::media_type_list(p.more, flags));
}

std::vector<std::string>& ignore_list() {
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
    if (std::optional<net::ListedProxy> entry = net::proxy_from_list(*list, "http")) {
        proxy.host = entry->host;
        proxy.port = entry->port;
    }
    return proxy;
}

void load_settings() {
    project::ProductSettings& settings = project::product_settings();
    project::Preferences& prefs = project::preferences();
    if (project::read_settings_file(project::kSettingsFile, project::settings_table(settings),
                                    true) == 0) {
        platform::show_message("Error", "ERROR W202: Unable to load 'settings.dat'");
    }
    project::read_settings_file(project::kConfigFile, project::config_table(prefs));
    if (project::has_text(prefs.delete_file)) {
        delete_requested_file(*prefs.delete_file);
        prefs.delete_file.reset();
    }
    std::error_code ec;
    if (project::has_text(settings.language)) {
        project::load_language(*settings.language);
    } else if (std::filesystem::exists("lang.txt", ec)) {
        project::load_language("lang.txt");
    }
}

void load_ignore_list() {
    ignore_list().clear();
    core::LineReader reader(kIgnoreFile, project::kSettingsLine);
    if (!reader.is_open()) {
        platform::show_message("Error", "ERROR W115: Unable to open file 'ignore.dat'");
        return;
    }
    std::string line;
    while (reader.next(line)) {
        core::trim_line_end(line);
        std::size_t lead = line.find_first_not_of(" \t");
        if (lead == std::string::npos) continue;
        ignore_list().push_back(line.substr(lead));
    }
}

void adopt_system_proxy() {
    project::Preferences& prefs = project::preferences();
    if (project::has_text(prefs.fhost)) return;
    std::optional<SystemProxy> proxy = system_proxy();
    if (!proxy) return;
    if (!proxy->host.empty()) {
        prefs.fhost = proxy->host;
        prefs.fport = proxy->port;
    }
    // Enabled is enough: the type becomes the plain proxy even when no
    // entry of the list applies.
    if (prefs.ftype < 1) prefs.ftype = 1;
}

void save_preferences(bool help_window_open) {
    project::Preferences& prefs = project::preferences();
    if (project::has_text(prefs.fhost)) {
        // A proxy adopted from the system is not stored: it is adopted afresh.
        std::optional<SystemProxy> proxy = system_proxy();
        if (proxy && !proxy->host.empty() &&
            strcasecmp(proxy->host.c_str(), prefs.fhost->c_str()) == 0 &&
            proxy->port == prefs.fport) {
            prefs.fhost.reset();
            prefs.fport = 0;
        }
    }
    // Without profiles (engines.dat missing this time) the saved selection is
    // kept rather than wiped.
    if (!rules::profile_list().empty()) prefs.engine_selection = rules::engine_selection_text();
    prefs.help = help_window_open ? 1 : 0;
    if (project::write_settings_file(project::kConfigFile, project::config_table(prefs)) < 0) {
        platform::show_message("Error", "ERROR W114: Unable to open file 'config.ini'");
    }
}

void start_network_client() {
    start_network(on_network_event);
}

bool files_database_too_large() {
    const core::FlatFile* store = crawl::Found_Files();
    return store != nullptr && store->File_Size() > project::preferences().fmsize;
}

FrontEndHooks& front_end_hooks() {
    static FrontEndHooks hooks;
    return hooks;
}

std::optional<std::string> detect_browser() {
    if (front_end_hooks().detect_browser != nullptr) return front_end_hooks().detect_browser();
    const char* browser = std::getenv("BROWSER");
    if (browser == nullptr || *browser == 0) return std::nullopt;
    std::string first(browser);
    first = first.substr(0, first.find(':'));
    if (first.empty()) return std::nullopt;
    return first;
}

void start_up(const StartupOptions& options) {
    if (!options.keep_log) core::set_logging_off(true);
    core::log_banner();
    if (front_end_hooks().create_help_viewer != nullptr) front_end_hooks().create_help_viewer();
    ::mkdir(kDownloadDirectory, 0755);  // an existing directory or a failure is ignored
    load_settings();
    load_ignore_list();
    if (!project::has_text(project::preferences().browser)) {
        if (std::optional<std::string> browser = detect_browser())
            project::preferences().browser = *browser;
    }
    rules::setup_rule_engine(options.keep_log);
    rules::load_engine_profiles(project::preferences().engine_selection);
    adopt_system_proxy();
    crawl::Found_Files_Open();
    project::project_hooks().media_types = install_media_types;
    project::load_genres();
    project::genre_table().push_back({"All Genres", 0});
    project::Preferences& prefs = project::preferences();
    if (!project::has_text(prefs.file)) prefs.file = kDefaultProject;
    if (!options.keep_log) core::set_logging_off(true);
    // What the main page does when it is created: the project tree.
    project::reset_project_parameters(project::product_settings().def_keywords);
    project::project_file_name() = *prefs.file;
    project::load_project_files();
    install_media_types(project::project_parameters());
    start_network_client();
    if (files_database_too_large()) {
        if (database_maintenance_hook != nullptr) database_maintenance_hook();
    }
}

void set_database_maintenance_hook(void (*hook)()) {
    database_maintenance_hook = hook;
}

void close_down() {
    crawl::set_crawl_stop(true);
    if (job_kind() != kJobNone) stop_search();
    // favorite.dat, the project file, custom.dat; then the preferences.
    project::save_project_files();
    project::Preferences& prefs = project::preferences();
    if (project::project_file_name().empty()) {
        prefs.file.reset();
    } else {
        prefs.file = project::project_file_name();
    }
    save_preferences();
}

void shut_down() {
    net::http_shutdown();
    crawl::set_crawl_stop(false);
    crawl::Found_Files_Close();
    crawl::set_media_types(std::nullopt);
    ignore_list().clear();
    project::genre_table().clear();
    rules::release_profiles();
    rules::release_rule_table();
    rules::set_trace_on(false);
    rules::set_text_dump_on(false);
    project::release_language();
    project::preferences() = {};
    project::product_settings() = {};
    project::clear_tree();
    project::clear_list(project::link_list());
    project::clear_list(project::file_list());
    project::project_file_name().clear();
}

}  // namespace app

// The product settings ("settings.dat", read only) and the user preferences
// ("config.ini", read at start and written at close), with the tables that
// bind their keys. Defaults are the values before any file is read.
#pragma once

#include <cstdint>

#include "project/setting_entry.h"
#include "project/window_placement.h"

namespace project {

inline constexpr const char* kSettingsFile = "settings.dat";
inline constexpr const char* kConfigFile = "config.ini";

struct ProductSettings {
    TextSetting title;           // _TITLE
    TextSetting upgrade_string;  // _UPGRADE_STRING
    TextSetting def_keywords;    // DEF_KEYWORDS
    TextSetting url_home;        // URL_HOME
    TextSetting url_formats;     // URL_FORMATS
    TextSetting url_engines;     // URL_ENGINES
    TextSetting url_faq;         // URL_FAQ
    TextSetting url_support;     // URL_SUPPORT
    TextSetting url_buy2;        // URL_BUY2
    TextSetting url_foldern;     // URL_FOLDERN
    TextSetting language;        // _LANGUAGE
};

// Each field's config.ini key is bound in config_table only.
struct Preferences {
    TextSetting browser;           // the browser program
    TextSetting buy_base_address;  // base of relative order references
    TextSetting download_directory;
    TextSetting project_file;  // the current project file's name
    TextSetting user_agent;
    TextSetting last_find;
    TextSetting upgrade;
    TextSetting search_artist;
    TextSetting search_album;
    TextSetting search_name;
    TextSetting search_title;
    TextSetting file_to_delete;    // removed at start-up
    TextSetting engine_selection;  // "X" or "0" per profile in list order
    int32_t connections = 4;       // transfers at once, as entered
    int32_t version = 0;
    int32_t sort = 0;
    int32_t timeout_ms = 4000;  // the watchdog period, as entered
    int32_t last_warning = 0;
    int32_t version2 = 0;
    int32_t last_news = 0;
    int32_t next = 1;
    int32_t browser_window = 2;  // 0 the existing window, 1 a new program, 2 a new window
    int32_t dateflag = 0;
    int32_t disable_caching = 0;
    int32_t modrep = 1;
    int32_t help_open = 1;  // the help window was open at the last close
    int32_t link_list_limit = 200;
    int32_t last_id = 10;                 // the last id given to a new folder or URL link
    int32_t files_store_limit = 1000000;  // bytes of files.dat before maintenance is offered
    WindowPlacement main_placement;
    WindowPlacement spider_placement;
    TextSetting firewall_host;
    TextSetting firewall_user;
    TextSetting firewall_password;
    int32_t firewall_type = 0;  // 0 none, 1 HTTP, 2 SOCKS4, 3 SOCKS5
    int32_t firewall_port = 80;
    TextSetting proxy_server;
    TextSetting proxy_user;
    TextSetting proxy_password;
    int32_t proxy_port = 80;
    int32_t download_limit_mb = 4096;  // the most one download may write
    int32_t page_limit_kb = 8192;      // larger pages are not harvested
    int32_t fetch_deadline_s = 120;    // the longest a page fetch may take
    int32_t robots = 1;                // the spider obeys each site's robots.txt
    int32_t host_delay_ms = 0;         // the spider's pause between two requests to one host
    int32_t per_host = 3;              // transfers at once to one host (spider, downloads)
    int32_t keepalive = 1;  // 1: HTTP/1.1 on kept connections; 0: HTTP/1.0, one request each
    // The sounds of the events ProgramStart, ProgramExit, SubmitComplete.
    TextSetting sound_start;
    TextSetting sound_exit;
    TextSetting sound_submit;
};

// The process-wide values.
ProductSettings& product_settings();
Preferences& preferences();

// Tables binding the keys to the given records, in file order.
SettingTable settings_table(ProductSettings& s);
SettingTable config_table(Preferences& p);

// Values entered in the preferences, brought into their allowed ranges.
int32_t clamp_connections(int32_t entered);  // below 1 -> 1, above 20 -> 20
int32_t clamp_timeout(int32_t entered);      // under 50 -> 2000, over 64000 -> 64000

}  // namespace project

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

struct Preferences {
    TextSetting browser;
    TextSetting buy2;
    TextSetting directory;
    TextSetting file;  // current project file name
    TextSetting agent;
    TextSetting lastfind;
    TextSetting upgrade;
    TextSetting artist;
    TextSetting album;
    TextSetting name;
    TextSetting title;
    TextSetting delete_file;       // "delete": removed at start-up
    TextSetting engine_selection;  // "s_sEngineE"
    int32_t packcount = 4;
    int32_t version = 0;
    int32_t sort = 0;
    int32_t timeout = 4000;
    int32_t lastwarn = 0;
    int32_t version2 = 0;
    int32_t news = 0;
    int32_t next = 1;
    int32_t newwin = 2;
    int32_t dateflag = 0;
    int32_t cache = 0;
    int32_t modrep = 1;
    int32_t help = 1;
    int32_t maxlist = 200;
    int32_t maxid = 10;
    int32_t fmsize = 1000000;
    WindowPlacement d_main;
    WindowPlacement d_spider;
    TextSetting fhost;
    TextSetting fuser;
    TextSetting fpass;
    int32_t ftype = 0;  // 0 none, 1 HTTP, 2 SOCKS4, 3 SOCKS5
    int32_t fport = 80;
    TextSetting proxy;
    TextSetting huser;
    TextSetting hpass;
    int32_t hport = 80;
};

// The process-wide values.
ProductSettings& product_settings();
Preferences& preferences();

// Tables binding the keys to the given records, in file order.
SettingTable settings_table(ProductSettings& s);
SettingTable config_table(Preferences& p);

// Values entered in the preferences, brought into their allowed ranges.
int32_t clamp_packcount(int32_t entered);  // below 1 -> 1, above 20 -> 20
int32_t clamp_timeout(int32_t entered);    // under 50 -> 2000, over 64000 -> 64000

}  // namespace project

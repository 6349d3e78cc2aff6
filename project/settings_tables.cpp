/*
 * Holds the process-wide product settings and preferences and builds the tables that bind their
 * file keys to their fields. It also brings two entered preferences into their ranges.
 */
#include "project/settings_tables.h"

namespace project {

ProductSettings& product_settings() {
    // A function-local static is made on the first call and lives until the program ends, so every
    // caller gets the same record.
    static ProductSettings settings;
    return settings;
}

Preferences& preferences() {
    static Preferences prefs;
    return prefs;
}

SettingTable settings_table(ProductSettings& s) {
    // The table holds addresses into s, so it is valid only while s lives. Its order is the order
    // settings_text writes in, while reading matches by key in any case.
    return {
        {&s.title, "_TITLE"},
        {&s.upgrade_string, "_UPGRADE_STRING"},
        {&s.def_keywords, "DEF_KEYWORDS"},
        {&s.url_home, "URL_HOME"},
        {&s.url_formats, "URL_FORMATS"},
        {&s.url_engines, "URL_ENGINES"},
        {&s.url_faq, "URL_FAQ"},
        {&s.url_support, "URL_SUPPORT"},
        {&s.url_buy2, "URL_BUY2"},
        {&s.url_foldern, "URL_FOLDERN"},
        {&s.language, "_LANGUAGE"},
    };
}

SettingTable config_table(Preferences& p) {
    // Keys match in any case and only when "=" follows them, so "version" does not take a
    // "version2=1" line.
    return {
        {&p.browser, "browser"},
        {&p.buy_base_address, "buy2"},
        {&p.download_directory, "directory"},
        {&p.project_file, "file"},
        {&p.user_agent, "agent"},
        {&p.last_find, "lastfind"},
        {&p.upgrade, "upgrade"},
        {&p.search_artist, "artist"},
        {&p.search_album, "album"},
        {&p.search_name, "name"},
        {&p.search_title, "title"},
        {&p.file_to_delete, "delete"},
        {&p.engine_selection, "s_sEngineE"},
        {&p.connections, "packcount"},
        {&p.version, "version"},
        {&p.sort, "sort"},
        {&p.timeout_ms, "timeout"},
        {&p.last_warning, "lastwarn"},
        {&p.version2, "version2"},
        {&p.last_news, "news"},
        {&p.next, "next"},
        {&p.browser_window, "newwin"},
        {&p.dateflag, "dateflag"},
        {&p.disable_caching, "cache"},
        {&p.modrep, "modrep"},
        {&p.help_open, "help"},
        {&p.link_list_limit, "maxlist"},
        {&p.last_id, "maxid"},
        {&p.files_store_limit, "fmsize"},
        {&p.main_placement, "d_main"},
        {&p.spider_placement, "d_spider"},
        {&p.firewall_host, "fhost"},
        {&p.firewall_user, "fuser"},
        {&p.firewall_password, "fpass"},
        {&p.firewall_type, "ftype"},
        {&p.firewall_port, "fport"},
        {&p.proxy_server, "proxy"},
        {&p.proxy_user, "huser"},
        {&p.proxy_password, "hpass"},
        {&p.proxy_port, "hport"},
        {&p.download_limit_mb, "maxdownload"},
        {&p.page_limit_kb, "maxpage"},
        {&p.fetch_deadline_s, "maxtime"},
        {&p.robots, "robots"},
        {&p.host_delay_ms, "hostdelay"},
        {&p.per_host, "perhost"},
        {&p.keepalive, "keepalive"},
        {&p.sound_start, "sndstart"},
        {&p.sound_exit, "sndexit"},
        {&p.sound_submit, "sndsubmit"},
    };
}

// Example: 0 gives 1, 25 gives 20, and 4 stays 4.
int32_t clamp_connections(int32_t entered) {
    if (entered < 1) return 1;  // no connection at all would never fetch a page
    if (entered > 20) return 20;
    return entered;
}

// Under 50 falls back to 2000 rather than to 50: 10 gives 2000, 50 stays 50, and 70000 gives
// 64000.
int32_t clamp_timeout(int32_t entered) {
    if (entered < 50) return 2000;
    if (entered > 64000) return 64000;
    return entered;
}

}  // namespace project

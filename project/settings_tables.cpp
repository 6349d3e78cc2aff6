#include "project/settings_tables.h"

namespace project {

ProductSettings& product_settings() {
    static ProductSettings settings;
    return settings;
}

Preferences& preferences() {
    static Preferences prefs;
    return prefs;
}

SettingTable settings_table(ProductSettings& s) {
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
    return {
        {&p.browser, "browser"},
        {&p.buy2, "buy2"},
        {&p.directory, "directory"},
        {&p.file, "file"},
        {&p.agent, "agent"},
        {&p.lastfind, "lastfind"},
        {&p.upgrade, "upgrade"},
        {&p.artist, "artist"},
        {&p.album, "album"},
        {&p.name, "name"},
        {&p.title, "title"},
        {&p.delete_file, "delete"},
        {&p.engine_selection, "s_sEngineE"},
        {&p.packcount, "packcount"},
        {&p.version, "version"},
        {&p.sort, "sort"},
        {&p.timeout, "timeout"},
        {&p.lastwarn, "lastwarn"},
        {&p.version2, "version2"},
        {&p.news, "news"},
        {&p.next, "next"},
        {&p.newwin, "newwin"},
        {&p.dateflag, "dateflag"},
        {&p.cache, "cache"},
        {&p.modrep, "modrep"},
        {&p.help, "help"},
        {&p.maxlist, "maxlist"},
        {&p.maxid, "maxid"},
        {&p.fmsize, "fmsize"},
        {&p.d_main, "d_main"},
        {&p.d_spider, "d_spider"},
        {&p.fhost, "fhost"},
        {&p.fuser, "fuser"},
        {&p.fpass, "fpass"},
        {&p.ftype, "ftype"},
        {&p.fport, "fport"},
        {&p.proxy, "proxy"},
        {&p.huser, "huser"},
        {&p.hpass, "hpass"},
        {&p.hport, "hport"},
    };
}

int32_t clamp_packcount(int32_t entered) {
    if (entered < 1) return 1;  // no connection at all would never fetch a page
    if (entered > 20) return 20;
    return entered;
}

int32_t clamp_timeout(int32_t entered) {
    if (entered < 50) return 2000;
    if (entered > 64000) return 64000;
    return entered;
}

}  // namespace project

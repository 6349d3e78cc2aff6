/*
 * Copies the preferences into a form of strings and flags for the dialog, and writes an edited
 * form back, converting number texts through the entered-value helpers. apply_preferences_form
 * then pushes the proxy settings, user agent and watchdog period to the network client, so the
 * changes take effect at once. The auto-delete switch is held only in a function-local static,
 * never in the preferences, and reset_run_choices clears it.
 */
#include "app/preferences_form.h"

#include <algorithm>

#include "app/browser.h"
#include "app/entered_values.h"
#include "app/network.h"
#include "app/preference_values.h"
#include "crawl/found_files.h"
#include "net/http_client.h"
#include "project/settings_tables.h"

namespace app {

namespace {

bool& auto_delete() {
    static bool on = false;
    return on;
}

std::string text_of(const project::TextSetting& t) {
    // An absent setting shows as an empty field.
    return t.value_or(std::string());
}

// An empty field leaves the preference absent, as reading config.ini would.
void store_text(project::TextSetting& setting, const std::string& text) {
    if (text.empty()) {
        setting.reset();
    } else {
        setting = text;
    }
}

}  // namespace

PreferencesForm preferences_form() {
    const project::Preferences& p = project::preferences();
    PreferencesForm f;
    f.browser = text_of(p.browser);
    f.connections = std::to_string(p.connections);
    f.timeout = std::to_string(p.timeout_ms);
    f.agent = text_of(p.user_agent);
    f.new_window = p.browser_window != 0;
    f.proxy_server = text_of(p.proxy_server);
    f.proxy_port = std::to_string(p.proxy_port);
    f.proxy_user = text_of(p.proxy_user);
    f.proxy_password = text_of(p.proxy_password);
    f.disable_caching = p.disable_caching != 0;
    // An out-of-range stored type shows as the nearest of the four choices, so the dialog always
    // has one of them selected.
    f.firewall_type = std::clamp(p.firewall_type, 0, 3);
    f.firewall_host = text_of(p.firewall_host);
    f.firewall_port = std::to_string(p.firewall_port);
    f.firewall_user = text_of(p.firewall_user);
    f.firewall_password = text_of(p.firewall_password);
    f.sounds = event_sounds();
    f.files_maximum = megabytes_field(p.files_store_limit);
    f.auto_delete = auto_delete();
    return f;
}

void apply_preferences_form(const PreferencesForm& f) {
    project::Preferences& p = project::preferences();
    // Settings
    if (text_of(p.browser) != f.browser) forget_detected_browser();
    store_text(p.browser, f.browser);
    p.connections = entered_connections(entered_number(f.connections));
    p.timeout_ms = entered_timeout(entered_number(f.timeout));
    store_text(p.user_agent, f.agent);
    // Options: "new window" keeps a new-window value already chosen (the
    // browser started with the address alone is one too); from the
    // existing window it becomes the browser's own new window.
    if (!f.new_window) {
        p.browser_window = 0;
    } else if (p.browser_window == 0) {
        p.browser_window = 2;
    }
    // Proxy Server Settings
    store_text(p.proxy_server, f.proxy_server);
    p.proxy_port = entered_number(f.proxy_port);
    store_text(p.proxy_user, f.proxy_user);
    store_text(p.proxy_password, f.proxy_password);
    p.disable_caching = f.disable_caching ? 1 : 0;
    // Firewall Type
    p.firewall_type = std::clamp(f.firewall_type, 0, 3);
    store_text(p.firewall_host, f.firewall_host);
    p.firewall_port = entered_number(f.firewall_port);
    store_text(p.firewall_user, f.firewall_user);
    store_text(p.firewall_password, f.firewall_password);
    // Sound
    set_event_sounds(f.sounds);
    // Database Settings
    p.files_store_limit = megabytes_to_bytes(entered_number(f.files_maximum));
    auto_delete() = f.auto_delete;

    // These run after every field is stored, so the client sees the new values; a user agent left
    // empty is passed as null.
    apply_proxy_preferences();
    net::http_set_agent(p.user_agent ? p.user_agent->c_str() : nullptr);
    // The period goes through watchdog_period, so the client gets the clamped value rather than
    // the raw stored milliseconds.
    net::http_set_tick(watchdog_period());
}

bool proxy_details_enabled(const std::string& proxy_server) {
    return !proxy_server.empty();
}

bool firewall_details_enabled(int32_t firewall_type) {
    return firewall_type != 0;
}

bool firewall_port_enabled(int32_t firewall_type, const std::string& firewall_host) {
    return firewall_details_enabled(firewall_type) && !firewall_host.empty();
}

std::vector<std::string> browser_choices(const std::string& current) {
    const BrowserCandidates found = browser_candidates();
    std::vector<std::string> choices;
    // The order sets priority: the current value first, then the default browser, then the other;
    // a duplicate keeps its first position only.
    for (const std::string& b : {current, found.default_browser, found.other}) {
        if (!b.empty() && std::find(choices.begin(), choices.end(), b) == choices.end()) {
            choices.push_back(b);
        }
    }
    return choices;
}

int64_t files_database_size() {
    const core::FlatFile* store = crawl::Found_Files();
    // A store not yet opened reads as size 0 rather than failing.
    return store != nullptr ? store->File_Size() : 0;
}

bool auto_delete_invalid_links() {
    return auto_delete();
}

void reset_run_choices() {
    auto_delete() = false;
}

}  // namespace app

/*
 * Starts the HTTP client on the process's message loop with the preference values, and keeps its
 * proxy and bypass list in step with the preferences. start_network sets the tick, cap, deadline,
 * keep-alive and page limit, and ends by applying the proxy. apply_proxy_preferences can be called
 * again alone after the preferences change.
 */
#include "app/network.h"

#include <strings.h>

#include "app/preference_values.h"
#include "app/startup.h"
#include "crawl/page_limit.h"
#include "platform/message_loop.h"
#include "platform/system_proxy.h"
#include "project/settings_tables.h"

namespace app {

namespace {

// An unset text gives null; a set but empty text gives an empty string.
const char* text_or_null(const project::TextSetting& t) {
    return t.has_value() ? t->c_str() : nullptr;
}

}  // namespace

void start_network(net::NetEventHook hook) {
    const project::Preferences& prefs = project::preferences();
    net::http_init(&platform::MessageLoop::instance(), text_or_null(prefs.user_agent),
                   std::move(hook));
    net::http_set_tick(watchdog_period());
    net::http_set_download_cap(download_cap());
    net::http_set_deadline(fetch_deadline_ms());
    net::http_set_keepalive(keep_alive());
    crawl::set_page_limit(page_limit());
    apply_proxy_preferences();
}

void apply_proxy_preferences() {
    const project::Preferences& prefs = project::preferences();
    net::http_set_proxy(prefs.firewall_type, text_or_null(prefs.firewall_host), prefs.firewall_port,
                        text_or_null(prefs.firewall_user), text_or_null(prefs.firewall_password));
    // The system's list of hosts reached directly goes with the system's
    // proxy, not with one the user chose.
    std::optional<SystemProxy> system = system_proxy();
    // The match ignores letter case in the host but needs the same port. For the same host on port
    // 8080 against 3128, null is passed and no host bypasses the proxy.
    const bool is_system = system && !system->host.empty() && prefs.firewall_host.has_value() &&
                           strcasecmp(system->host.c_str(), prefs.firewall_host->c_str()) == 0 &&
                           system->port == prefs.firewall_port;
    net::http_set_proxy_bypass(is_system ? platform::system_proxy_bypass().c_str() : nullptr);
}

// pump with -1 waits until something arrives.
void run_one_turn(int timeout_ms) {
    platform::MessageLoop::instance().pump(timeout_ms);
}

void stop_network() {
    net::http_shutdown();
}

}  // namespace app

// The Preferences dialog's values: what its pages show when it opens, and
// what OK makes of them. Number fields travel as the texts the user typed,
// so that reading them and their limits stay here, in one place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/sounds.h"

namespace app {

struct PreferencesForm {
    // Settings
    std::string browser;
    std::string connections;  // as typed
    std::string timeout;      // as typed, milliseconds
    std::string agent;
    // Options
    bool new_window = true;
    // Proxy Server Settings
    std::string proxy_server;
    std::string proxy_port;  // as typed
    std::string proxy_user;
    std::string proxy_password;
    bool disable_caching = false;
    // Firewall Type
    int32_t firewall_type = 0;  // 0 direct, 1 TCP/IP (HTTP), 2 SOCKS4, 3 SOCKS5
    std::string firewall_host;
    std::string firewall_port;  // as typed
    std::string firewall_user;
    std::string firewall_password;
    // Sound
    std::array<std::string, kSoundEvents> sounds;
    // Database Settings
    std::string files_maximum;  // megabytes as typed
    bool auto_delete = false;
};

// The current values, numbers in decimal.
PreferencesForm preferences_form();

// OK: the pages in the order Settings, Options, Proxy Server, Firewall,
// Sound, Database, each number read and limited; then the network client
// takes the firewall values, the user agent and the watchdog period at
// once. The values reach config.ini at the next close.
void apply_preferences_form(const PreferencesForm& form);

// The enabling rules of the pages: the proxy's port, user name and
// password need a server; the firewall's host, user name and password a
// type other than direct, its port a host as well.
bool proxy_details_enabled(const std::string& proxy_server);
bool firewall_details_enabled(int32_t firewall_type);
bool firewall_port_enabled(int32_t firewall_type, const std::string& firewall_host);

// The "Browser:" list: the current browser preference, then the desktop's
// default browser and one other installed browser; none twice, none empty.
std::vector<std::string> browser_choices(const std::string& current);

// The files database's size in bytes (0 when it is not open).
int64_t files_database_size();
// "Auto Delete Invalid Links": kept for the run only.
bool auto_delete_invalid_links();
// Forgets what the dialog keeps for the run (the auto-delete switch).
void reset_run_choices();

}  // namespace app

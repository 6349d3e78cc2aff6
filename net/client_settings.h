// What the client's owner tells it: the request settings (user agent, proxy,
// the cached proxy credential), the hosts reached without the proxy, the
// watchdog's period and how long a transfer may take. One record, made afresh by every http_init,
// so that a new start never keeps what an earlier run set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/http_request.h"
#include "net/transfer_pace.h"

namespace net {

inline constexpr int kDefaultWatchdogPeriod = 64000;
// The tick timer's period until the watchdog period is set, and after.
inline constexpr int kFirstTickPeriod = 200;
inline constexpr int kFastTickPeriod = 100;

// An endless answer must not fill the disk: a download stops and fails here.
inline constexpr int64_t kDefaultDownloadCap = int64_t{4} << 30;

struct ClientSettings {
    RequestSettings request;
    std::string proxy_bypass;  // a no_proxy text (net/proxy_url.h); empty: none
    int watchdog_period = kDefaultWatchdogPeriod;
    int tick_period = kFirstTickPeriod;
    std::string socks_user_id;                   // read once, when a SOCKS4 proxy first needs it
    int64_t download_cap = kDefaultDownloadCap;  // bytes a download's file may hold
    PaceRules pace;  // the deadline of a page fetch, the lowest speed of a download
};

ClientSettings fresh_settings(const char* user_agent);

// Type 0 clears host, user and password and sets port 80; any other type
// stores them, port 0 meaning 80.
void set_proxy(ClientSettings& s, int32_t type, const char* host, int32_t port, const char* user,
               const char* password);

// Whether an attempt to `host` goes around the proxy (the bypass list).
bool reaches_directly(const ClientSettings& s, std::string_view host);

// The request settings of an attempt that goes directly: no proxy.
RequestSettings without_proxy(const RequestSettings& s);

}  // namespace net

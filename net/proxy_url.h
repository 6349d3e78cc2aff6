// Proxy addresses as a user writes them on the command line
// ("socks5://user:password@host:1080") and the names of the client's flag
// bits and event codes, for front ends that show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace net {

struct ProxyAddress {
    int32_t type = 0;  // PROXY_HTTP, PROXY_SOCKS4 or PROXY_SOCKS5
    std::string host;
    int32_t port = 0;
    std::string user;
    std::string password;
};

// Port of a proxy address that names none: 80 for an HTTP proxy (the
// client's own default), 1080 for SOCKS (the port SOCKS servers listen on).
inline constexpr int32_t kDefaultHttpProxyPort = 80;
inline constexpr int32_t kDefaultSocksPort = 1080;

// "http://", "socks4://" or "socks5://", an optional "user:password@" (each
// part may carry %XX escapes), the host, an optional ":port", an optional
// "/". Nothing when the text is not such an address; `error` then says why.
std::optional<ProxyAddress> parse_proxy_url(const std::string& text, std::string& error);

// "HF_HEAD|HF_OK": the set bits by name in the order of their values; "0"
// when none is set.
std::string flag_names(uint16_t flags);

// "NE_PROGRESS" for 1; "NE_<code>" for a code without a name.
std::string event_name(int code);

}  // namespace net

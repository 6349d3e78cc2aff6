// Proxy addresses as a user writes them on the command line
// ("socks5://user:password@host:1080"), the system's proxy list, and the
// hosts reached without the proxy.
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

// The system's proxy list: entries separated by ";", each "host:port" (for
// every protocol) or "name=host:port" (for the protocol of that name: ftp,
// gopher, http, https). The first entry for every protocol or for
// `protocol` gives the host and port (0 when the entry names none); an entry
// of an unknown protocol ends the search with nothing, as the end does.
struct ListedProxy {
    std::string host;
    int32_t port = 0;
};
std::optional<ListedProxy> proxy_from_list(const std::string& list, const std::string& protocol);

// Whether `host` is to be reached without the proxy: the list is a no_proxy
// text, names separated by "," or blanks; "*" names every host, a name also
// covers its subdomains (a leading "." changes nothing), a port after the
// name is ignored; compared without regard to case.
bool bypasses_proxy(const std::string& bypass_list, const std::string& host);

}  // namespace net

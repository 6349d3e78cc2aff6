// The platform's proxy setting: whether a proxy is enabled, its list in the
// system's list syntax ("host:port", or "http=host:port;ftp=host:port"), and
// the hosts reached without it. Here they come from the environment:
// http_proxy (else HTTP_PROXY), and no_proxy (else NO_PROXY).
#pragma once

#include <optional>
#include <string>

namespace platform {

// Nothing when no proxy is enabled (the variable is unset or empty). An
// address such as http://user:password@host:port/ becomes the entry
// host:port; one of another scheme (socks5://host) becomes the entry
// "socks5=host", which no protocol of the list takes.
std::optional<std::string> system_proxy_list();

// The no_proxy text, "" when unset.
std::string system_proxy_bypass();

}  // namespace platform

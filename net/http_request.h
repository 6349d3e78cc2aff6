// Every byte of an HTTP request the client writes: GET, HEAD and the "/POST"
// pseudo-address, directly or through a proxy, with the Basic proxy
// credential. (The SOCKS messages are in net/socks_messages.h.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/request_address.h"

namespace net {

enum ProxyType : int32_t { PROXY_NONE = 0, PROXY_HTTP = 1, PROXY_SOCKS4 = 2, PROXY_SOCKS5 = 3 };

// What the client's settings contribute to a request.
struct RequestSettings {
    std::string user_agent;  // empty: no User-Agent line
    int32_t proxy_type = PROXY_NONE;
    std::string proxy_host;  // set exactly when proxied
    int32_t proxy_port = 80;
    std::string proxy_user;
    std::string proxy_password;
    std::string proxy_credential;  // Base64 "user:password", empty until a 407
    // HTTP/1.1 asking to keep the connection; false: HTTP/1.0, one request
    // per connection. The client turns it on unless told otherwise.
    bool keep_alive = false;
};

inline bool is_proxied(const RequestSettings& s) {
    return !s.proxy_host.empty();
}

inline bool is_socks(const RequestSettings& s) {
    return is_proxied(s) && (s.proxy_type == PROXY_SOCKS4 || s.proxy_type == PROXY_SOCKS5);
}

// Whether the request itself goes to an HTTP proxy: the absolute address as
// target, and the proxy's credential once it is known. Through a SOCKS
// tunnel the request reaches the server itself and is the direct one.
inline bool is_http_proxied(const RequestSettings& s) {
    return is_proxied(s) && !is_socks(s);
}

// Composition -------------------------------------------------------------------
// The target as the request line carries it: blanks, control characters,
// bytes above 0x7E and " < > \\ ^ ` { | } percent-encoded, and a "%" too
// unless two hex digits follow it (an escape already made is kept).
std::string request_target_text(std::string_view target);

// The header block from "HTTP/1.0\r\n" (with keep_alive: "HTTP/1.1\r\n") to
// the blank line. `body_length` < 0: not a POST (no Content-Length line).
// `gzip`: a kept connection's page fetch asks for a gzip-coded answer.
std::string header_block(const RequestSettings& s, const RequestAddress& address, long body_length,
                         bool gzip = false);
// The whole request: GET, HEAD (when `head`) or POST. The header block inside
// it also goes to `header` when given. A GET with `first_byte` asks for the
// first byte alone ("Range: bytes=0-0"): a probe for servers that refuse
// HEAD.
std::string compose_request(const RequestSettings& s, const RequestAddress& address, bool head,
                            std::string* header = nullptr, bool first_byte = false,
                            bool gzip = false);

// Base64 of "user:password" (the joined text cut at 99 characters).
std::string proxy_credential_for(const std::string& user, const std::string& password);
std::string base64(const std::string& bytes);

}  // namespace net

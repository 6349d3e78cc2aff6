// Every byte the HTTP client writes: HTTP/1.0 requests (GET, HEAD and the
// "/POST" pseudo-path), directly or through a proxy, the Basic proxy
// credential, and the SOCKS4 / SOCKS5 handshakes.
#pragma once

#include <cstdint>
#include <string>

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
};

inline bool is_proxied(const RequestSettings& s) {
    return !s.proxy_host.empty();
}

// Whether the request itself goes to an HTTP proxy: the absolute address as
// target and "Connection: Keep-Alive". Through a SOCKS tunnel the request
// reaches the server itself and is the direct one: a server asked to keep
// the connection alive would hold it open after its answer, and this client,
// which waits for the close, would end every such transfer as a time-out.
inline bool is_http_proxied(const RequestSettings& s) {
    return is_proxied(s) && s.proxy_type != PROXY_SOCKS4 && s.proxy_type != PROXY_SOCKS5;
}

// Pieces of a URL text ---------------------------------------------------------
// The path from the first "/" after the authority ("/" when none); cut at its
// first ":" unless it is a "/POST" pseudo-path.
std::string request_path(const std::string& url);
// The host of the authority: after "//" and any "user@", before ":" and "/".
std::string url_host(const std::string& url);
// The port of the authority, 80 when none is given (or it is not a number).
uint16_t url_port(const std::string& url);
bool is_post(const std::string& url);

// Composition -------------------------------------------------------------------
// The header block from "HTTP/1.0\r\n" to the blank line. `body_length` < 0:
// not a POST (no Content-Length line).
std::string header_block(const RequestSettings& s, const std::string& url, long body_length);
// The whole request for the URL: GET, HEAD (when `head`) or POST. The header
// block inside it also goes to `header` when given.
std::string compose_request(const RequestSettings& s, const std::string& url, bool head,
                            std::string* header = nullptr);

// Base64 of "user:password" (the joined text cut at 99 characters).
std::string proxy_credential_for(const std::string& user, const std::string& password);
std::string base64(const std::string& bytes);

// SOCKS ---------------------------------------------------------------------------
// The local host name (at most 90 bytes), the SOCKS4 user id.
std::string local_user_id();
// The connect request: version 4, command 1, port, address, user id, 0.
std::string socks4_request(uint16_t port, const std::string& dotted_address,
                           const std::string& user_id);
// 05 01 02: one method offered, user name and password. Without a user name
// the one method offered is 00, none: a server that keeps to the protocol
// picks only from what it is offered, and a proxy without authentication
// could never be used otherwise.
std::string socks5_greeting(bool with_user = true);
std::string socks5_authentication(const std::string& user, const std::string& password);
std::string socks5_connect(uint16_t port, const std::string& dotted_address);

inline constexpr std::size_t kSocks4Reply = 8;
inline constexpr std::size_t kSocks5MethodReply = 2;
inline constexpr std::size_t kSocks5AuthReply = 2;
inline constexpr std::size_t kSocks5ConnectReply = 10;

}  // namespace net

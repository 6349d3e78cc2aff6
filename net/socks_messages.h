// The bytes of the SOCKS4 and SOCKS5 (RFC 1928, RFC 1929) handshakes that
// precede the request when a SOCKS proxy is set, and the sizes of the
// proxy's replies. net/socks_negotiation.h says when each goes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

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

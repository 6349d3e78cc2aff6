// The SOCKS4 / SOCKS5 negotiation as a machine of bytes: the client hands it
// what the proxy sent and does what it answers (send these bytes, wait for
// more, look up the destination, send the request, give up). It holds no
// socket, so every reply a proxy can give is tested as plain bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/http_request.h"

namespace net {

enum class SocksStep : uint8_t {
    None = 0,          // no negotiation, or it ended
    MethodReply = 1,   // SOCKS5: the greeting went out, its method reply is due
    AuthReply = 2,     // SOCKS5: the authentication reply is due
    Destination = 3,   // the destination's address is wanted (a host lookup)
    ConnectReply = 4,  // the connect request went out, its reply is due
};

struct SocksNegotiation {
    SocksStep step = SocksStep::None;
    std::string reply;  // reply bytes gathered so far
};

enum class SocksAction : uint8_t {
    Send,             // `bytes` go to the proxy; then its reply is due
    NeedMore,         // wait for more of the reply
    NeedDestination,  // look up the destination, then socks_destination
    Done,             // the tunnel stands: the HTTP request goes out
    Failed,           // the proxy refused; `failure` says what
};

struct SocksOutcome {
    SocksAction action = SocksAction::NeedMore;
    std::string bytes;     // Send
    std::size_t used = 0;  // bytes of the input that were the proxy's reply
    std::string failure;   // Failed
};

inline bool socks_negotiating(const SocksNegotiation& n) {
    return n.step != SocksStep::None;
}

// Once connected to the proxy: SOCKS5 greets, SOCKS4 first wants the
// destination's address (it carries no host name).
SocksOutcome socks_begin(SocksNegotiation& n, const RequestSettings& s);
// The destination's address is known: the connect request.
SocksOutcome socks_destination(SocksNegotiation& n, const RequestSettings& s, uint16_t port,
                               const std::string& dotted_address, const std::string& user_id);
// Bytes from the proxy. What follows a complete reply (`used` bytes) is not
// the negotiation's.
SocksOutcome socks_receive(SocksNegotiation& n, const RequestSettings& s, std::string_view bytes);

}  // namespace net

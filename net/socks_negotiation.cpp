/*
 * Drives the SOCKS handshake as a state machine kept in SocksNegotiation: each entry point sets
 * the next step and returns what the caller must do. socks_begin sends the SOCKS5 greeting, or for
 * SOCKS4 asks for the destination at once. socks_destination sends the connect request.
 * socks_receive gathers the proxy's bytes in `reply` until the size the current step expects is
 * reached, then judges the reply by its second byte.
 */
#include "net/socks_negotiation.h"

#include <algorithm>

#include "net/socks_messages.h"

namespace net {

namespace {

SocksOutcome send(SocksNegotiation& n, SocksStep next, std::string bytes, std::size_t used = 0) {
    n.step = next;
    return {SocksAction::Send, std::move(bytes), used, {}};
}

SocksOutcome need_destination(SocksNegotiation& n, std::size_t used = 0) {
    n.step = SocksStep::Destination;
    return {SocksAction::NeedDestination, {}, used, {}};
}

// Clearing the gathered bytes and stepping to None makes socks_negotiating false, so a later
// socks_receive answers Done with nothing used.
SocksOutcome fail(SocksNegotiation& n, std::size_t used, std::string why) {
    n.step = SocksStep::None;
    n.reply.clear();
    return {SocksAction::Failed, {}, used, std::move(why)};
}

// Destination gives 0, which socks_receive takes as a reply out of turn.
std::size_t reply_size(SocksStep step, bool v4) {
    switch (step) {
        case SocksStep::MethodReply:
            return kSocks5MethodReply;
        case SocksStep::AuthReply:
            return kSocks5AuthReply;
        case SocksStep::ConnectReply:
            return v4 ? kSocks4Reply : kSocks5ConnectReply;
        default:
            return 0;
    }
}

}  // namespace

SocksOutcome socks_begin(SocksNegotiation& n, const RequestSettings& s) {
    n.reply.clear();
    if (s.proxy_type == PROXY_SOCKS4) return need_destination(n);
    return send(n, SocksStep::MethodReply, socks5_greeting(!s.proxy_user.empty()));
}

SocksOutcome socks_destination(SocksNegotiation& n, const RequestSettings& s, uint16_t port,
                               const std::string& dotted_address, const std::string& user_id) {
    n.reply.clear();
    if (s.proxy_type == PROXY_SOCKS4)
        return send(n, SocksStep::ConnectReply, socks4_request(port, dotted_address, user_id));
    return send(n, SocksStep::ConnectReply, socks5_connect(port, dotted_address));
}

SocksOutcome socks_receive(SocksNegotiation& n, const RequestSettings& s, std::string_view bytes) {
    const bool v4 = s.proxy_type == PROXY_SOCKS4;
    if (n.step == SocksStep::None) return {SocksAction::Done, {}, 0, {}};
    const std::size_t want = reply_size(n.step, v4);
    // Nothing is due while the destination is looked up.
    if (want == 0) return fail(n, 0, "SOCKS reply out of turn");
    // Only what completes the current reply is taken. With a 10-byte SOCKS5 connect reply due, 4
    // bytes already held and 12 arriving, 6 are used and the other 6 stay with the caller.
    const std::size_t used = std::min(want - n.reply.size(), bytes.size());
    n.reply.append(bytes.substr(0, used));
    if (n.reply.size() < want) return {SocksAction::NeedMore, {}, used, {}};
    // Every reply size here is at least 2, so byte 1 exists. For the method reply it is the chosen
    // method; for the others it is the status.
    const auto second = static_cast<uint8_t>(n.reply[1]);
    n.reply.clear();
    switch (n.step) {
        case SocksStep::MethodReply:
            // Method 2 is user name and password: the authentication goes out, and its reply is
            // due next.
            if (second == 0x02) {
                return send(n, SocksStep::AuthReply,
                            socks5_authentication(s.proxy_user, s.proxy_password), used);
            }
            if (second == 0x00) return need_destination(n, used);
            // Any other method: nothing is sent, and the next reply is read
            // as the authentication's.
            n.step = SocksStep::AuthReply;
            return {SocksAction::NeedMore, {}, used, {}};
        case SocksStep::AuthReply:
            if (second != 0) return fail(n, used, "SOCKS authentication refused");
            return need_destination(n, used);
        default:
            // A SOCKS4 reply is taken without inspection.
            if (!v4 && second != 0)
                return fail(n, used, "SOCKS connect refused (" + std::to_string(second) + ")");
            n.step = SocksStep::None;
            return {SocksAction::Done, {}, used, {}};
    }
}

}  // namespace net

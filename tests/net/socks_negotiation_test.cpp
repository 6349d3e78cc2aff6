/*
 * Checks the SOCKS4 and SOCKS5 message builders, then drives a SocksNegotiation through scripted
 * conversations. Each step either begins, supplies the destination, or hands over bytes from the
 * proxy. Each outcome says what to do next, which bytes to send, how many received bytes belonged
 * to the proxy, and a failure text. The same conversations are replayed with every reply split
 * into single bytes to show that partial replies wait for more.
 */
#include "net/socks_negotiation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/socks_messages.h"

namespace {

using net::SocksAction;

// Builds a byte string from small integers, one char per value.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// A ten-byte SOCKS5 reply with status 0 and an IPv4 bound address, the length a connect reply
// consumes below.
const std::string kConnectOk = bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90});

TEST(SocksNegotiation, Messages) {
    // Version 4, command 1, the port in network order, four address bytes, the user id and a
    // closing NUL: 11 bytes.
    EXPECT_EQ(net::socks4_request(8080, "10.1.2.3", "me"),
              std::string("\x04\x01\x1f\x90\x0a\x01\x02\x03me\0", 11));
    // A user id is cut to 90 bytes: 8 fixed bytes + 90 + the NUL = 99.
    EXPECT_EQ(net::socks4_request(80, "10.1.2.3", std::string(120, 'x')).size(), 9u + 90u);
    // The greeting offers a single method: 2 by default, 0 when passed false.
    EXPECT_EQ(net::socks5_greeting(), std::string("\x05\x01\x02", 3));
    EXPECT_EQ(net::socks5_greeting(false), std::string("\x05\x01\x00", 3));
    // Version 1, then the user and password, each preceded by its length byte.
    EXPECT_EQ(net::socks5_authentication("u", "pw"), std::string("\x01\x01u\x02pw", 6));
    // A single length byte caps the user at 255 bytes, and an empty password still takes its
    // length byte.
    EXPECT_EQ(net::socks5_authentication(std::string(300, 'a'), "").size(), 1u + 1u + 255u + 1u);
    // Port 443 is 0x01bb in network order.
    EXPECT_EQ(net::socks5_connect(443, "127.0.0.1"),
              std::string("\x05\x01\x00\x01\x7f\x00\x00\x01\x01\xbb", 10));
    // The local id fits the 90-byte SOCKS4 cut.
    EXPECT_LE(net::local_user_id().size(), 90u);
}

// One step of a conversation with a proxy: what the client hands over, and
// what the negotiation answers.
struct Step {
    // Begin and Destination use no input, and Receive feeds in. The expected outcome is action,
    // out and used.
    enum Kind { Begin, Destination, Receive } kind;
    std::string in;  // Receive: bytes from the proxy
    SocksAction action;
    std::string out;       // Send: bytes for the proxy
    std::size_t used = 0;  // Receive: bytes that were the proxy's
};

struct Conversation {
    const char* name;
    int32_t type;
    const char* user;
    const char* password;
    std::vector<Step> steps;
    const char* failure = "";  // of the last step
};

net::RequestSettings settings_of(const Conversation& c) {
    net::RequestSettings s;
    s.proxy_type = c.type;
    s.proxy_host = "proxy";
    s.proxy_user = c.user;
    s.proxy_password = c.password;
    return s;
}

net::SocksOutcome take(net::SocksNegotiation& n, const net::RequestSettings& s, const Step& step) {
    switch (step.kind) {
        case Step::Begin:
            return net::socks_begin(n, s);
        case Step::Destination:
            return net::socks_destination(n, s, 8080, "127.0.0.1", "me");
        case Step::Receive:
            break;
    }
    return net::socks_receive(n, s, step.in);
}

// Every reply step records in used how many bytes were the proxy's. Bytes after a connect reply,
// such as "HTTP/1.0 200" or "rest", are left unused. A method reply of 0xff only asks for more,
// and the next reply is read as the authentication's. A reply while the destination is pending
// fails with nothing used. SOCKS4 begins by asking for the destination without sending anything,
// and accepts its 8-byte reply whatever it holds.
std::vector<Conversation> conversations() {
    const std::string connect5 = net::socks5_connect(8080, "127.0.0.1");
    const std::string connect4 = net::socks4_request(8080, "127.0.0.1", "me");
    return {
        {"socks5 without a user",
         net::PROXY_SOCKS5,
         "",
         "",
         {{Step::Begin, "", SocksAction::Send, bytes({5, 1, 0})},
          {Step::Receive, bytes({5, 0}), SocksAction::NeedDestination, "", 2},
          {Step::Destination, "", SocksAction::Send, connect5},
          {Step::Receive, kConnectOk, SocksAction::Done, "", 10}}},
        {"socks5 with user and password; the answer follows the reply",
         net::PROXY_SOCKS5,
         "bob",
         "pw",
         {{Step::Begin, "", SocksAction::Send, bytes({5, 1, 2})},
          {Step::Receive, bytes({5, 2}), SocksAction::Send, net::socks5_authentication("bob", "pw"),
           2},
          {Step::Receive, bytes({1, 0}), SocksAction::NeedDestination, "", 2},
          {Step::Destination, "", SocksAction::Send, connect5},
          {Step::Receive, kConnectOk + "HTTP/1.0 200", SocksAction::Done, "", 10}}},
        {"socks5 refuses the password",
         net::PROXY_SOCKS5,
         "bob",
         "nope",
         {{Step::Begin, "", SocksAction::Send, bytes({5, 1, 2})},
          {Step::Receive, bytes({5, 2}), SocksAction::Send,
           net::socks5_authentication("bob", "nope"), 2},
          {Step::Receive, bytes({1, 1}), SocksAction::Failed, "", 2}},
         "SOCKS authentication refused"},
        {"socks5 refuses the connect",
         net::PROXY_SOCKS5,
         "",
         "",
         {{Step::Begin, "", SocksAction::Send, bytes({5, 1, 0})},
          {Step::Receive, bytes({5, 0}), SocksAction::NeedDestination, "", 2},
          {Step::Destination, "", SocksAction::Send, connect5},
          {Step::Receive, bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}), SocksAction::Failed, "", 10}},
         "SOCKS connect refused (5)"},
        {"socks5 picks a method not offered: its next reply counts as the authentication's",
         net::PROXY_SOCKS5,
         "",
         "",
         {{Step::Begin, "", SocksAction::Send, bytes({5, 1, 0})},
          {Step::Receive, bytes({5, 0xff}), SocksAction::NeedMore, "", 2},
          {Step::Receive, bytes({1, 0}), SocksAction::NeedDestination, "", 2}}},
        {"socks5 speaks while the destination is looked up",
         net::PROXY_SOCKS5,
         "",
         "",
         {{Step::Begin, "", SocksAction::Send, bytes({5, 1, 0})},
          {Step::Receive, bytes({5, 0}), SocksAction::NeedDestination, "", 2},
          {Step::Receive, "x", SocksAction::Failed, "", 0}},
         "SOCKS reply out of turn"},
        {"socks4 takes its reply without looking at it",
         net::PROXY_SOCKS4,
         "",
         "",
         {{Step::Begin, "", SocksAction::NeedDestination, ""},
          {Step::Destination, "", SocksAction::Send, connect4},
          {Step::Receive, bytes({0, 0x5b, 0, 0, 0, 0, 0, 0}) + "rest", SocksAction::Done, "", 8}}},
    };
}

// Each conversation runs on a fresh negotiation, and every step's action, bytes and used count are
// compared.
TEST(SocksNegotiation, Conversations) {
    for (const Conversation& c : conversations()) {
        const net::RequestSettings s = settings_of(c);
        net::SocksNegotiation n;
        net::SocksOutcome last;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            last = take(n, s, step);
            EXPECT_EQ(last.action, step.action) << c.name << ", step " << i;
            EXPECT_EQ(last.bytes, step.out) << c.name << ", step " << i;
            EXPECT_EQ(last.used, step.used) << c.name << ", step " << i;
        }
        // Only the last step's failure text is checked; a conversation that ends well expects an
        // empty text.
        EXPECT_EQ(last.failure, c.failure) << c.name;
        // Done or failed, the negotiation is over.
        if (last.action == SocksAction::Done || last.action == SocksAction::Failed) {
            // A finished or failed negotiation must report that it is no longer negotiating.
            EXPECT_FALSE(net::socks_negotiating(n)) << c.name;
        }
    }
}

// A proxy's replies may come a byte at a time: each byte but a reply's last
// waits for more, and the last gives what the whole reply gives.
TEST(SocksNegotiation, RepliesInSingleBytes) {
    for (const Conversation& c : conversations()) {
        const net::RequestSettings s = settings_of(c);
        net::SocksNegotiation n;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // Steps with no input, or whose reply is shorter than two bytes, are taken whole. This
            // covers the out-of-turn reply, whose used count is 0.
            if (step.kind != Step::Receive || step.used < 2) {
                take(n, s, step);
                continue;
            }
            // The first used - 1 bytes of the reply go in one at a time, and each is consumed
            // while waiting for more.
            for (std::size_t k = 0; k + 1 < step.used; ++k) {
                net::SocksOutcome part = net::socks_receive(n, s, step.in.substr(k, 1));
                EXPECT_EQ(part.action, SocksAction::NeedMore) << c.name << ", step " << i;
                EXPECT_EQ(part.used, 1u) << c.name << ", step " << i;
            }
            // The rest starts at the reply's last byte and may carry trailing bytes. Only that
            // last byte is consumed, so the trailing bytes stay with the caller.
            net::SocksOutcome last = net::socks_receive(n, s, step.in.substr(step.used - 1));
            EXPECT_EQ(last.action, step.action) << c.name << ", step " << i;
            EXPECT_EQ(last.bytes, step.out) << c.name << ", step " << i;
            EXPECT_EQ(last.used, 1u) << c.name << ", step " << i;
        }
    }
}

}  // namespace

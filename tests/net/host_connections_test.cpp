#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/http_client.h"
#include "tests/net/client_fixture.h"
#include "tests/support/fixture_server.h"

namespace {

using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::HttpClientTest;
using test_support::Route;

class HostConnectionsTest : public HttpClientTest {
  protected:
    // Starts a transfer that stays open (the server never answers).
    net::HttpConnection* open(const FixtureServer& server, const std::string& path) {
        net::HttpConnection* c = net::http_fetch(server.url(path).c_str(), "", 0, nullptr, nullptr);
        EXPECT_NE(c, nullptr);
        return c;
    }

    // Pumps until the server has read `count` requests.
    static bool requested(const FixtureServer& server, std::size_t count,
                          platform::MessageLoop& loop) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (server.requests().size() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop.pump(20);
        }
        return true;
    }
};

TEST_F(HostConnectionsTest, CountsTheConnectionsOfAHost) {
    FixtureServer a;
    FixtureServer b;
    a.route("*", Route{{""}, Behaviour::NeverAnswer});
    b.route("*", Route{{""}, Behaviour::NeverAnswer});
    open(a, "/one.mp3");
    open(a, "/two.mp3");
    open(b, "/three.mp3");
    ASSERT_TRUE(requested(a, 2, loop_));
    ASSERT_TRUE(requested(b, 1, loop_));

    const std::string host_a = "http://127.0.0.1:" + std::to_string(a.port());
    struct Case {
        std::string url;
        int expected;
    };
    const std::vector<Case> cases = {
        {a.url("/other.mp3"), 2},
        {b.url("/other.mp3"), 1},
        {"HTTP://127.0.0.1:" + std::to_string(a.port()) + "/x", 2},  // case is ignored
        {host_a, 2},
        {host_a + "?q=1", 2},
        {host_a + "0/x", 0},  // another port that begins with the same digits
        {"http://127.0.0.2:" + std::to_string(a.port()) + "/x", 0},
        {"https://127.0.0.1:" + std::to_string(a.port()) + "/x", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::http_host_connections(c.url.c_str()), c.expected) << c.url;
    EXPECT_EQ(net::http_host_connections(nullptr), 0);
}

TEST_F(HostConnectionsTest, StalledFinishedAndDeadConnectionsDoNotCount) {
    FixtureServer server;
    server.route("*", Route{{""}, Behaviour::NeverAnswer});
    net::HttpConnection* c = open(server, "/a.mp3");
    ASSERT_TRUE(requested(server, 1, loop_));
    const std::string url = server.url("/b.mp3");

    struct TickCase {
        int8_t ticks;
        int expected;
    };
    for (const TickCase& t :
         std::vector<TickCase>{{0, 1}, {5, 1}, {6, 0}, {9, 0}, {10, 1}, {15, 1}, {16, 0}}) {
        c->ticks = t.ticks;
        EXPECT_EQ(net::http_host_connections(url.c_str()), t.expected)
            << "ticks " << static_cast<int>(t.ticks);
    }
    c->ticks = 0;

    for (uint16_t flag : {net::HF_OK, net::HF_FAILED}) {
        c->flags = flag;
        EXPECT_EQ(net::http_host_connections(url.c_str()), 0) << flag;
    }
    c->flags = 0;

    const uint16_t state = c->state;
    c->state = net::CS_DEAD;
    EXPECT_EQ(net::http_host_connections(url.c_str()), 0);
    // A secure transfer's state reads dead while it runs; it counts.
    c->transfer_owned = true;
    EXPECT_EQ(net::http_host_connections(url.c_str()), 1);
    c->transfer_owned = false;
    c->state = state;

    const std::string address = c->url;
    c->url = "127.0.0.1/a.mp3";  // no "//"
    EXPECT_EQ(net::http_host_connections("127.0.0.1/b.mp3"), 0);
    c->url = address;
    EXPECT_EQ(net::http_host_connections(url.c_str()), 1);
}

}  // namespace

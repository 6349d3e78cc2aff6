// The client through real proxies started on 127.0.0.1: tinyproxy with
// Basic authentication, microsocks with RFC 1929 user and password (SOCKS5),
// and dante (SOCKS4). The origin is the fixture server, which shows the
// exact request that came out of each tunnel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/http_client.h"
#include "tests/net/client_fixture.h"
#include "tests/support/fixture_server.h"
#include "tests/support/peer_process.h"

namespace {

using test_support::FixtureServer;
using test_support::Owner;
using test_support::PeerProcess;

const std::string kDirect =
    "HTTP/1.0\r\nConnection: close\r\nUser-Agent: Netscape\r\nHost: 127.0.0.1\r\n"
    "Accept: */*\r\nAccept-Charset: iso-8859-1,*,utf-8\r\n\r\n";

class ProxyPeersTest : public test_support::HttpClientTest {
  protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        // The watchdog is the test's bound: a transfer that hangs fails.
        net::http_set_tick(1000);
        origin_.route("/page", FixtureServer::answer(200, "<html>through</html>"));
        origin_.route("/moved", FixtureServer::answer(302, "", "Location: /page\r\n"));
    }

    // Fetches the origin's path through whatever proxy is set.
    test_support::Outcome fetch(const std::string& url, int answer = 0) {
        Owner owner;
        owner.answer = answer;
        EXPECT_NE(net::http_fetch(url.c_str(), "", 0, &owner, test_support::on_complete), nullptr);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (net::http_connection_count() > 0 && std::chrono::steady_clock::now() < end)
            loop_.pump(20);
        EXPECT_FALSE(owner.outcomes.empty());
        return owner.outcomes.empty() ? test_support::Outcome{} : owner.outcomes.back();
    }

    FixtureServer origin_;
};

TEST_F(ProxyPeersTest, TinyproxyWithBasicAuthentication) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    std::string error;
    std::unique_ptr<PeerProcess> proxy =
        test_support::start_tinyproxy(dir(), "alice", "s3cret", error);
    ASSERT_NE(proxy, nullptr) << error;

    // Without a user name the 407 is a plain failure: no retry.
    net::http_set_proxy(net::PROXY_HTTP, "127.0.0.1", proxy->port(), "", "");
    test_support::Outcome refused = fetch(origin_.url("/page"));
    EXPECT_EQ(refused.flags, net::HF_FAILED);
    EXPECT_EQ(refused.status, 407);
    EXPECT_EQ(sent_headers_.size(), 1u);

    // With one, the 407 is answered once with the credential; the owner sees
    // only the answer to the retry.
    sent_headers_.clear();
    net::http_set_proxy(net::PROXY_HTTP, "127.0.0.1", proxy->port(), "alice", "s3cret");
    test_support::Outcome o = fetch(origin_.url("/page"));
    EXPECT_EQ(o.flags, net::HF_OK);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body, "<html>through</html>");
    EXPECT_EQ(o.redirects, 1);
    ASSERT_EQ(sent_headers_.size(), 2u);
    for (const std::string& h : sent_headers_)
        EXPECT_EQ(h.rfind("HTTP/1.0\r\nConnection: close\r\n", 0), 0u) << h;
    EXPECT_EQ(sent_headers_[0].find("Proxy-Authorization"), std::string::npos);
    EXPECT_NE(sent_headers_[1].find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n"),
              std::string::npos);
    // The proxy was asked with the absolute address, and passed on one request.
    EXPECT_NE(test_support::read_file(dir() + "/tinyproxy.log")
                  .find("GET " + origin_.url("/page") + " HTTP/1.0"),
              std::string::npos);
    EXPECT_EQ(origin_.requests().size(), 1u);

    // The cached credential goes on every later request; a redirect repeats
    // the whole path through the proxy.
    sent_headers_.clear();
    test_support::Outcome moved = fetch(origin_.url("/moved"), 2);
    EXPECT_EQ(moved.flags, net::HF_OK);
    EXPECT_EQ(moved.url, origin_.url("/page"));
    ASSERT_EQ(sent_headers_.size(), 2u);
    for (const std::string& h : sent_headers_)
        EXPECT_NE(h.find("Proxy-Authorization: Basic "), std::string::npos);
}

TEST_F(ProxyPeersTest, TinyproxyWithAWrongPasswordFailsAfterOneRetry) {
    std::string error;
    std::unique_ptr<PeerProcess> proxy =
        test_support::start_tinyproxy(dir(), "alice", "s3cret", error);
    ASSERT_NE(proxy, nullptr) << error;
    net::http_set_proxy(net::PROXY_HTTP, "127.0.0.1", proxy->port(), "alice", "wrong");
    test_support::Outcome o = fetch(origin_.url("/page"));
    // tinyproxy answers a wrong credential with 401; either way no third try.
    EXPECT_EQ(o.flags, net::HF_FAILED);
    EXPECT_EQ(o.status, 401);
    EXPECT_EQ(sent_headers_.size(), 2u);
    EXPECT_TRUE(origin_.requests().empty());
}

TEST_F(ProxyPeersTest, MicrosocksWithUserAndPassword) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    std::string error;
    std::unique_ptr<PeerProcess> proxy = test_support::start_microsocks(dir(), "bob", "pw", error);
    ASSERT_NE(proxy, nullptr) << error;
    net::http_set_proxy(net::PROXY_SOCKS5, "127.0.0.1", proxy->port(), "bob", "pw");
    test_support::Outcome o = fetch(origin_.url("/moved"), 2);
    EXPECT_EQ(o.flags, net::HF_OK);
    EXPECT_EQ(o.body, "<html>through</html>");
    EXPECT_EQ(o.redirects, 1);
    ASSERT_EQ(origin_.requests().size(), 2u);
    EXPECT_EQ(origin_.requests()[1], "GET /page " + kDirect);

    // A refused password ends the negotiation; the proxy closes.
    net::http_set_proxy(net::PROXY_SOCKS5, "127.0.0.1", proxy->port(), "bob", "nope");
    test_support::Outcome refused = fetch(origin_.url("/page"));
    EXPECT_EQ(refused.flags, net::HF_FAILED);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(origin_.requests().size(), 2u);
}

TEST_F(ProxyPeersTest, AServerAskingFor407ThroughSocksLearnsNoPassword) {
    // A site reached through the SOCKS5 tunnel answers 407, hoping for the
    // proxy's password: it is a plain failure, asked once, with no
    // credential in any request.
    std::string error;
    std::unique_ptr<PeerProcess> proxy = test_support::start_microsocks(dir(), "bob", "pw", error);
    ASSERT_NE(proxy, nullptr) << error;
    origin_.route("/greedy", FixtureServer::answer(407, "your password, please",
                                                   "Proxy-Authenticate: Basic realm=x\r\n"));
    net::http_set_proxy(net::PROXY_SOCKS5, "127.0.0.1", proxy->port(), "bob", "pw");
    test_support::Outcome o = fetch(origin_.url("/greedy"));
    EXPECT_EQ(o.flags, net::HF_FAILED);
    EXPECT_EQ(o.status, 407);
    test_support::Outcome after = fetch(origin_.url("/page"));
    EXPECT_EQ(after.flags, net::HF_OK);
    ASSERT_EQ(origin_.requests().size(), 2u);
    for (const std::string& r : origin_.requests())
        EXPECT_EQ(r.find("Proxy-Authorization"), std::string::npos) << r;
}

TEST_F(ProxyPeersTest, MicrosocksWithoutAuthentication) {
    std::string error;
    std::unique_ptr<PeerProcess> proxy = test_support::start_microsocks(dir(), "", "", error);
    ASSERT_NE(proxy, nullptr) << error;
    net::http_set_proxy(net::PROXY_SOCKS5, "127.0.0.1", proxy->port(), "", "");
    test_support::Outcome o = fetch(origin_.url("/page"));
    EXPECT_EQ(o.flags, net::HF_OK);
    EXPECT_EQ(o.body, "<html>through</html>");
}

TEST_F(ProxyPeersTest, DanteSocks4) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    std::string error;
    std::unique_ptr<PeerProcess> proxy = test_support::start_danted(dir(), error);
    ASSERT_NE(proxy, nullptr) << error;
    net::http_set_proxy(net::PROXY_SOCKS4, "127.0.0.1", proxy->port(), "", "");
    test_support::Outcome o = fetch(origin_.url("/page"));
    EXPECT_EQ(o.flags, net::HF_OK);
    EXPECT_EQ(o.body, "<html>through</html>");
    ASSERT_EQ(origin_.requests().size(), 1u);
    EXPECT_EQ(origin_.requests()[0], "GET /page " + kDirect);

    // A named destination is looked up here: SOCKS4 carries an address.
    std::string named = "http://localhost:" + std::to_string(origin_.port()) + "/page";
    test_support::Outcome by_name = fetch(named);
    EXPECT_EQ(by_name.flags, net::HF_OK);
    EXPECT_TRUE(saw(net::NE_RESOLVED));
}

// Each kind of proxy with kept connections: a SOCKS tunnel leads to one
// destination and is kept as one (the origin sees one connection carry
// every request); the HTTP proxy gets HTTP/1.1 and keeps its connection
// when it says it will.
TEST_F(ProxyPeersTest, KeptConnectionsThroughEachKindOfProxy) {
    origin_.keep_connections(test_support::KeepMode::Keep);
    origin_.route("/kept", FixtureServer::answer11(200, "<html>kept</html>"));
    struct Peer {
        const char* name;
        int32_t type;
        bool tunnel;
    };
    const Peer peers[] = {
        {"tinyproxy", net::PROXY_HTTP, false},
        {"microsocks", net::PROXY_SOCKS5, true},
        {"dante", net::PROXY_SOCKS4, true},
    };
    for (const Peer& peer : peers) {
        SCOPED_TRACE(peer.name);
        std::string error;
        std::unique_ptr<PeerProcess> proxy =
            peer.type == net::PROXY_HTTP     ? test_support::start_tinyproxy(dir(), "", "", error)
            : peer.type == net::PROXY_SOCKS5 ? test_support::start_microsocks(dir(), "", "", error)
                                             : test_support::start_danted(dir(), error);
        ASSERT_NE(proxy, nullptr) << error;
        net::http_set_proxy(peer.type, "127.0.0.1", proxy->port(), "", "");
        const int connections_before = origin_.connections();
        const std::size_t requests_before = origin_.requests().size();
        sent_headers_.clear();
        for (int i = 0; i < 3; ++i) {
            test_support::Outcome o = fetch(origin_.url("/kept"));
            EXPECT_EQ(o.flags, net::HF_OK);
            EXPECT_EQ(o.body, "<html>kept</html>");
        }
        EXPECT_EQ(origin_.requests().size(), requests_before + 3);
        for (const std::string& h : sent_headers_) {
            EXPECT_EQ(h.rfind("HTTP/1.1\r\nConnection: keep-alive\r\n", 0), 0u) << h;
        }
        if (peer.tunnel) {
            EXPECT_EQ(origin_.connections(), connections_before + 1);
        }
        net::http_set_proxy(net::PROXY_NONE, "", 0, "", "");
    }
}

}  // namespace

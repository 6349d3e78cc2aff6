// Where a transfer ends when the peer does not close: a complete answer ends
// at its length, a page at its limit, and a transfer that never quite stops
// at its deadline (a page) or its lowest speed (a download). The watchdog
// is set far beyond the tests' wait, so an answer left to it fails the wait.
#include <gtest/gtest.h>

#include <string>

#include "net/http_client.h"
#include "tests/net/client_fixture.h"
#include "tests/support/fixture_server.h"

namespace {

using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::on_complete;
using test_support::Outcome;
using test_support::Owner;
using test_support::Route;

class TransferEndTest : public test_support::HttpClientTest {
  protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        net::http_set_tick(1000);  // a stall would take eleven seconds
    }

    bool saw_text(const std::string& text) const {
        for (const std::string& t : texts_)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(TransferEndTest, ACompleteAnswerEndsAtItsLengthThoughTheConnectionStaysOpen) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    FixtureServer server;
    FixtureServer proxy;  // a proxy that keeps the connection alive after each answer
    const std::string whole = FixtureServer::answer(200, "<html>all of it</html>");
    server.route("/page", Route{{whole}, Behaviour::StallAfter});
    server.route("/probe",
                 Route{{"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n"}, Behaviour::StallAfter});
    server.route("/empty", Route{{"HTTP/1.0 204 No Content\r\n\r\n"}, Behaviour::StallAfter});
    proxy.route("http://example.test/page", Route{{whole}, Behaviour::StallAfter});
    struct Case {
        const char* what;
        std::string url;
        bool head;
        bool proxied;
        uint16_t flags;
        const char* body;
    };
    const Case cases[] = {
        {"a page", server.url("/page"), false, false, net::HF_OK, "<html>all of it</html>"},
        {"a HEAD answer has no body", server.url("/probe"), true, false, net::HF_HEAD | net::HF_OK,
         ""},
        {"a 204 has no body", server.url("/empty"), false, false, net::HF_FAILED, ""},
        {"through a proxy", "http://example.test/page", false, true, net::HF_OK,
         "<html>all of it</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.proxied) {
            net::http_set_proxy(net::PROXY_HTTP, "127.0.0.1", proxy.port(), "", "");
        } else {
            net::http_set_proxy(net::PROXY_NONE, "", 0, "", "");
        }
        Owner owner;
        ASSERT_NE(c.head ? net::http_head(c.url.c_str(), "", 0, &owner, on_complete)
                         : net::http_fetch(c.url.c_str(), "", 0, &owner, on_complete),
                  nullptr);
        ASSERT_TRUE(wait_for(owner, 1));
        EXPECT_EQ(owner.outcomes[0].flags, c.flags);
        EXPECT_EQ(owner.outcomes[0].body, c.body);
    }
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].rfind(
                  "GET http://example.test/page HTTP/1.0\r\nConnection: close\r\n", 0),
              0u);
}

TEST_F(TransferEndTest, APageFetchThatNeverStopsFailsAtItsDeadline) {
    FixtureServer server;
    // Without a length the drip could be a page forever; with a length it
    // would be one in a few weeks.
    server.route("/drip", Route{{"HTTP/1.0 200 OK\r\n\r\n<html>"}, Behaviour::Drip});
    server.route("/long", Route{{"HTTP/1.0 200 OK\r\nContent-Length: 99999\r\n\r\n<html>"},
                                Behaviour::Drip});
    server.route("/slow-head", Route{{"HTTP/1.0 200 OK\r\n"}, Behaviour::Drip});
    net::http_set_deadline(300);
    Owner owner;
    ASSERT_NE(net::http_fetch(server.url("/drip").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_NE(net::http_fetch(server.url("/long").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_NE(net::http_head(server.url("/slow-head").c_str(), "", 0, &owner, on_complete),
              nullptr);
    ASSERT_TRUE(wait_for(owner, 3));
    for (const Outcome& o : owner.outcomes) {
        SCOPED_TRACE(o.url);
        // A time-out and a failure, never an answer.
        EXPECT_EQ(o.flags & ~net::HF_HEAD, net::HF_TIMEOUT | net::HF_FAILED);
    }
    EXPECT_TRUE(saw_text(" The transfer took longer than 0.3 seconds"));
}

TEST_F(TransferEndTest, ADownloadBelowTheLowestSpeedFails) {
    FixtureServer server;
    server.route("/drip.mp3", Route{{"HTTP/1.0 200 OK\r\n\r\nID3"}, Behaviour::Drip});
    server.route("/song.mp3", FixtureServer::answer(200, std::string(300000, 's')));
    // The deadline of pages is not a download's: only its speed counts.
    net::http_set_deadline(1);
    net::http_set_lowest_speed(10000, 300);
    Owner owner;
    ASSERT_NE(
        net::http_download(server.url("/drip.mp3").c_str(), "drip.mp3", 0, &owner, on_complete),
        nullptr);
    ASSERT_NE(
        net::http_download(server.url("/song.mp3").c_str(), "song.mp3", 0, &owner, on_complete),
        nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    for (const Outcome& o : owner.outcomes) {
        SCOPED_TRACE(o.url);
        EXPECT_EQ(o.flags,
                  o.url.ends_with("/song.mp3") ? net::HF_OK : net::HF_TIMEOUT | net::HF_FAILED);
    }
    EXPECT_EQ(test_support::read_file("song.mp3").size(), 300000u);
    EXPECT_TRUE(saw_text(" Download slower than 10000 bytes/s for 0.3 seconds"));
}

TEST_F(TransferEndTest, APageIsKeptUpToItsLimit) {
    FixtureServer server;
    server.route("/endless", Route{{"HTTP/1.0 200 OK\r\n\r\n<html>"}, Behaviour::Endless});
    server.route("/small", FixtureServer::answer(200, std::string(4000, 'p')));
    for (const char* path : {"/endless", "/small"}) {
        SCOPED_TRACE(path);
        Owner owner;
        net::HttpConnection* c =
            net::http_fetch(server.url(path).c_str(), "", 0, &owner, on_complete);
        ASSERT_NE(c, nullptr);
        c->body_limit = 5000;
        ASSERT_TRUE(wait_for(owner, 1));
        const Outcome& o = owner.outcomes[0];
        // Ended on purpose: the owner judges what came, as after a byte limit.
        EXPECT_EQ(o.flags, net::HF_OK);
        if (std::string(path) == "/small") {
            EXPECT_EQ(o.body.size(), 4000u);
        } else {
            EXPECT_GT(o.body.size(), 5000u);
            EXPECT_LE(o.body.size(), 5000u + net::kReadSize);
        }
    }
}

}  // namespace

#include "net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/message_loop.h"
#include "tests/net/client_fixture.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"

namespace {

using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::HttpClientTest;
using test_support::on_complete;
using test_support::Outcome;
using test_support::Owner;
using test_support::Route;

TEST_F(HttpClientTest, GetAnAnswer) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    FixtureServer server;
    server.route("/page",
                 FixtureServer::answer(200, "<html>hello</html>",
                                       "Last-Modified: Tue, 15 Nov 1994 12:45:26 GMT\r\n"));
    Owner owner;
    net::HttpConnection* c =
        net::http_fetch(server.url("/page").c_str(), "Page", 0, &owner, on_complete);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->number, 0);
    EXPECT_EQ(net::http_connection_count(), 1);
    ASSERT_TRUE(wait_for(owner, 1));
    const Outcome& o = owner.outcomes[0];
    EXPECT_EQ(o.flags, net::HF_OK);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body, "<html>hello</html>");
    EXPECT_EQ(o.content_length, 18);
    EXPECT_EQ(o.last_modified, "15 Nov 1994 12:45:26 GMT");
    EXPECT_EQ(net::http_connection_count(), 0);
    EXPECT_EQ(net::http_is_live(c), nullptr);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(
        server.requests()[0],
        "GET /page HTTP/1.0\r\nConnection: close\r\nUser-Agent: Netscape\r\nHost: 127.0.0.1\r\n"
        "Accept: */*\r\nAccept-Charset: iso-8859-1,*,utf-8\r\n\r\n");
    // A numeric host is never looked up.
    EXPECT_TRUE(saw(net::NE_RESOLVING));
    EXPECT_FALSE(saw(net::NE_RESOLVED));
    EXPECT_TRUE(saw(net::NE_CONNECTING));
    ASSERT_EQ(sent_headers_.size(), 1u);
    EXPECT_EQ(sent_headers_[0], server.requests()[0].substr(std::string("GET /page ").size()));
    EXPECT_TRUE(saw(net::NE_PROGRESS));
    EXPECT_TRUE(saw(net::NE_CLOSING));
    EXPECT_EQ(events_.back(), net::NE_ALL_DONE);
}

TEST_F(HttpClientTest, NamedHostsAreLookedUp) {
    FixtureServer server;
    server.route("/", FixtureServer::answer(200, "ok"));
    Owner owner;
    std::string url = "http://localhost:" + std::to_string(server.port()) + "/";
    ASSERT_NE(net::http_fetch(url.c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_OK);
    EXPECT_TRUE(saw(net::NE_RESOLVED));
}

TEST_F(HttpClientTest, RefusedAndInvalidRequests) {
    EXPECT_EQ(net::http_fetch("ftp://127.0.0.1/", "", 0, nullptr, on_complete), nullptr);
    EXPECT_EQ(net::http_fetch(nullptr, "", 0, nullptr, on_complete), nullptr);
    uint16_t port = 0;
    {
        FixtureServer gone;
        port = gone.port();
    }
    Owner owner;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    ASSERT_NE(net::http_fetch(url.c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_FAILED);
    EXPECT_EQ(owner.outcomes[0].status, 0);
    ASSERT_FALSE(socket_errors_.empty());
    EXPECT_EQ(socket_errors_[0], 10061);
}

TEST_F(HttpClientTest, RedirectsAreFollowedWhenTheOwnerAsks) {
    FixtureServer server;
    server.route("/dir/a.html", FixtureServer::answer(302, "", "Location: b.html\r\n"));
    server.route("/dir/b.html", FixtureServer::answer(302, "", "Location: /final\r\n"));
    server.route("/final", FixtureServer::answer(302, "moved to " + server.url("/real") + "\r\n"));
    server.route("/real", FixtureServer::answer(200, "here"));
    Owner owner;
    owner.answer = 2;
    ASSERT_NE(net::http_fetch(server.url("/dir/a.html").c_str(), "", 0, &owner, on_complete),
              nullptr);
    ASSERT_TRUE(wait_for(owner, 4));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_MOVED | net::HF_FAILED);
    EXPECT_EQ(owner.outcomes[1].url, server.url("/dir/b.html"));
    EXPECT_EQ(owner.outcomes[2].url, server.url("/final"));
    EXPECT_EQ(owner.outcomes[3].url, server.url("/real"));
    EXPECT_EQ(owner.outcomes[3].flags, net::HF_OK);
    EXPECT_EQ(owner.outcomes[3].body, "here");
    EXPECT_EQ(owner.outcomes[3].redirects, 3);
}

TEST_F(HttpClientTest, RedirectsStopAfterFiveRestarts) {
    FixtureServer server;
    server.route("/a", FixtureServer::answer(302, "", "Location: /b\r\n"));
    server.route("/b", FixtureServer::answer(302, "", "Location: /a\r\n"));
    Owner owner;
    owner.answer = 2;
    ASSERT_NE(net::http_fetch(server.url("/a").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 6));
    loop_.pump(50);
    EXPECT_EQ(owner.outcomes.size(), 6u);
    EXPECT_EQ(net::http_connection_count(), 0);
}

TEST_F(HttpClientTest, HeadAndByteLimit) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    FixtureServer server;
    server.route("/file.mp3", "HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n");
    server.route("/big", FixtureServer::answer(200, std::string(20000, 'b')));
    Owner owner;
    ASSERT_NE(net::http_head(server.url("/file.mp3").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_NE(net::http_fetch(server.url("/big").c_str(), "", 5000, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    for (const Outcome& o : owner.outcomes) {
        if (o.url.ends_with("/file.mp3")) {
            EXPECT_EQ(o.flags, net::HF_HEAD | net::HF_OK);
            EXPECT_EQ(o.content_length, 1234);
            EXPECT_EQ(o.body, "");
        } else {
            EXPECT_EQ(o.flags, net::HF_OK);
            EXPECT_GT(o.received, 5000);
            EXPECT_LE(o.received, 5000 + net::kReadSize);
        }
    }
    EXPECT_EQ(server.requests()[0].rfind("HEAD /file.mp3 HTTP/1.0\r\n", 0) == 0 ||
                  server.requests()[1].rfind("HEAD /file.mp3 HTTP/1.0\r\n", 0) == 0,
              true);
}

TEST_F(HttpClientTest, WatchdogEndsSilentAndStalledAnswers) {
    FixtureServer server;
    server.route("/silent", Route{{""}, Behaviour::NeverAnswer});
    server.route("/stall", Route{{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npart"},
                                 Behaviour::StallAfter});
    net::http_set_tick(20);
    Owner owner;
    ASSERT_NE(net::http_fetch(server.url("/silent").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_NE(net::http_fetch(server.url("/stall").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    for (const Outcome& o : owner.outcomes) {
        if (o.url.ends_with("/silent")) {
            EXPECT_EQ(o.flags, net::HF_FAILED);  // nothing arrived: the failure alone
        } else {
            // Four of the hundred bytes announced: a failure, not an answer.
            EXPECT_EQ(o.flags, net::HF_FAILED | net::HF_TIMEOUT);
            EXPECT_EQ(o.body, "part");
        }
    }
}

TEST_F(HttpClientTest, ARedirectNeverLeadsToAPost) {
    FixtureServer server;
    server.route("/go",
                 FixtureServer::answer(
                     302, "", "Location: " + server.url("/POST /cgi/find $HTTPq=a") + "\r\n"));
    Owner owner;
    owner.answer = 2;  // follow redirects
    ASSERT_NE(net::http_fetch(server.url("/go").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_MOVED | net::HF_FAILED);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("GET /go ", 0), 0u);
}

TEST_F(HttpClientTest, AnAnswerShortOfItsLengthIsAFailure) {
    FixtureServer server;
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n";
    server.route("/short", head + "only ten b");
    server.route("/whole", head + std::string(100, 'x'));
    server.route("/file", head + "cut");
    Owner owner;
    ASSERT_NE(net::http_fetch(server.url("/short").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_FAILED);
    ASSERT_NE(net::http_fetch(server.url("/whole").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    EXPECT_EQ(owner.outcomes[1].flags, net::HF_OK);
    // A fetch that stops at its own byte limit ended on purpose.
    ASSERT_NE(net::http_fetch(server.url("/whole").c_str(), "", 50, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 3));
    EXPECT_EQ(owner.outcomes[2].flags, net::HF_OK);
    ASSERT_NE(net::http_download(server.url("/file").c_str(), "cut.mp3", 0, &owner, on_complete),
              nullptr);
    ASSERT_TRUE(wait_for(owner, 4));
    EXPECT_EQ(owner.outcomes[3].flags, net::HF_FAILED);
}

TEST_F(HttpClientTest, DownloadsStopAtTheCapAndNeverFollowALink) {
    FixtureServer server;
    server.route("/big.mp3", FixtureServer::answer(200, std::string(5000, 'b')));
    net::http_set_download_cap(3000);
    Owner owner;
    ASSERT_NE(net::http_download(server.url("/big.mp3").c_str(), "big.mp3", 0, &owner, on_complete),
              nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags & net::HF_FAILED, net::HF_FAILED);
    EXPECT_EQ(owner.outcomes[0].flags & net::HF_OK, 0);
    net::http_set_download_cap(0);  // the default again

    // The file is never written through a symbolic link put in its place.
    test_support::write_file("precious.txt", "keep me");
    ASSERT_EQ(::symlink("precious.txt", "trap.mp3"), 0);
    ASSERT_NE(
        net::http_download(server.url("/big.mp3").c_str(), "trap.mp3", 0, &owner, on_complete),
        nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    EXPECT_EQ(owner.outcomes[1].flags & net::HF_OK, 0);
    EXPECT_EQ(test_support::read_file("precious.txt"), "keep me");
}

TEST_F(HttpClientTest, AnswersWithoutEndStopAtTheCap) {
    FixtureServer server;
    server.route("/endless", Route{{"HTTP/1.0 200 OK\r\n\r\n"}, Behaviour::Endless});
    Owner owner;
    ASSERT_NE(net::http_fetch(server.url("/endless").c_str(), "", 0, &owner, on_complete), nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (owner.outcomes.empty() && std::chrono::steady_clock::now() < end) loop_.pump(20);
    ASSERT_EQ(owner.outcomes.size(), 1u);
    EXPECT_EQ(owner.outcomes[0].flags & net::HF_FAILED, net::HF_FAILED);
    EXPECT_LE(owner.outcomes[0].received, net::kMaxAnswerInMemory);
}

TEST_F(HttpClientTest, CancelAllCallsEveryOwnerOnce) {
    FixtureServer server;
    server.route("*", Route{{""}, Behaviour::NeverAnswer});
    Owner owner;
    std::vector<net::HttpConnection*> started;
    for (int i = 0; i < 3; ++i) {
        started.push_back(net::http_fetch(server.url("/x" + std::to_string(i)).c_str(), "", 0,
                                          &owner, on_complete));
        ASSERT_NE(started.back(), nullptr);
        EXPECT_EQ(started.back()->number, i);
    }
    loop_.pump(20);
    net::http_cancel_all();
    ASSERT_EQ(owner.outcomes.size(), 3u);
    for (const Outcome& o : owner.outcomes) EXPECT_EQ(o.flags, net::HF_CANCELLED | net::HF_FAILED);
    EXPECT_EQ(net::http_connection_count(), 0);
    EXPECT_EQ(events_.back(), net::NE_ALL_DONE);
}

TEST_F(HttpClientTest, DownloadWritesTheBodyToTheFile) {
    FixtureServer server;
    std::string body;
    for (int i = 0; i < 3000; ++i) body += static_cast<char>(i * 7);
    server.route("/song.mp3", FixtureServer::answer(200, body));
    Owner owner;
    ASSERT_NE(
        net::http_download(server.url("/song.mp3").c_str(), "song.mp3", 0, &owner, on_complete),
        nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_OK);
    EXPECT_EQ(test_support::read_file("song.mp3"), body);
}

TEST_F(HttpClientTest, ProxyAuthenticationIsRetriedOnceWithTheCredential) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    FixtureServer proxy;
    Route r;
    r.answers = {FixtureServer::answer(407, "who are you?"), FixtureServer::answer(200, "welcome")};
    proxy.route("http://example.test/page", r);
    net::http_set_proxy(net::PROXY_HTTP, "127.0.0.1", proxy.port(), "Aladdin", "open sesame");
    Owner owner;
    ASSERT_NE(net::http_fetch("http://example.test/page", "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_OK);
    EXPECT_EQ(owner.outcomes[0].body, "welcome");
    std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(
        requests[0].rfind("GET http://example.test/page HTTP/1.0\r\nConnection: close\r\n", 0), 0u);
    EXPECT_EQ(requests[0].find("Proxy-Authorization"), std::string::npos);
    EXPECT_NE(requests[1].find("Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"),
              std::string::npos);
}

TEST_F(HttpClientTest, TheCredentialNeverGoesToAHostReachedDirectly) {
    FixtureServer proxy;
    Route r;
    r.answers = {FixtureServer::answer(407, "who are you?"), FixtureServer::answer(200, "welcome")};
    proxy.route("http://example.test/page", r);
    FixtureServer direct;
    direct.route("/page", FixtureServer::answer(407, "me too"));
    net::http_set_proxy(net::PROXY_HTTP, "127.0.0.1", proxy.port(), "Aladdin", "open sesame");
    net::http_set_proxy_bypass("127.0.0.1");
    Owner owner;
    ASSERT_NE(net::http_fetch("http://example.test/page", "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_OK);  // the credential is now known
    // The host of no_proxy is reached directly: neither the cached credential
    // nor a new one from its 407.
    ASSERT_NE(net::http_fetch(direct.url("/page").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    EXPECT_EQ(owner.outcomes[1].flags, net::HF_FAILED);
    EXPECT_EQ(owner.outcomes[1].status, 407);
    ASSERT_EQ(direct.requests().size(), 1u);
    EXPECT_EQ(direct.requests()[0].find("Proxy-Authorization"), std::string::npos);
}

TEST_F(HttpClientTest, HeadersWithoutEndStopAtTheCap) {
    FixtureServer server;
    server.route("/endless", Route{{"HTTP/1.0 200 OK\r\nX-Long: "}, Behaviour::Endless});
    Owner owner;
    ASSERT_NE(net::http_fetch(server.url("/endless").c_str(), "", 0, &owner, on_complete), nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (owner.outcomes.empty() && std::chrono::steady_clock::now() < end) loop_.pump(20);
    ASSERT_EQ(owner.outcomes.size(), 1u);
    EXPECT_EQ(owner.outcomes[0].flags & (net::HF_OK | net::HF_FAILED), net::HF_FAILED);
    EXPECT_EQ(owner.outcomes[0].body, "");
}

// A redirect answer that ends with the byte limit while the closed socket is
// drained: the drain must leave the restarted attempt alone.
TEST_F(HttpClientTest, RedirectFromTheDrainOfAClosedSocket) {
    FixtureServer server;
    server.route("/big",
                 FixtureServer::answer(302, std::string(20000, 'm'), "Location: /final\r\n"));
    server.route("/final", FixtureServer::answer(200, "done"));
    Owner owner;
    owner.answer = 2;
    ASSERT_NE(net::http_fetch(server.url("/big").c_str(), "", 1000, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_MOVED | net::HF_FAILED);
    EXPECT_EQ(owner.outcomes[1].flags, net::HF_OK);
    EXPECT_EQ(owner.outcomes[1].body, "done");
    EXPECT_EQ(net::http_connection_count(), 0);
}

// A request larger than the socket takes at once goes out as the peer reads;
// a peer that never reads is ended by the watchdog, and the loop never stops
// for it meanwhile.
TEST_F(HttpClientTest, LargeRequestsNeverBlockTheLoop) {
    FixtureServer server;
    server.route("/cgi", FixtureServer::answer(200, "got it"));
    const std::string body(4 << 20, 'q');
    Owner owner;
    std::string post = server.url("/POST /cgi $HTTP") + body;
    ASSERT_NE(net::http_fetch(post.c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_OK);
    EXPECT_EQ(owner.outcomes[0].body, "got it");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].size(), server.requests()[0].find("\r\n\r\n") + 4 + body.size());

    // A listener that never accepts: the connection completes in the
    // backlog, and nobody ever reads.
    int deaf = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(deaf, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(deaf, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(deaf, reinterpret_cast<sockaddr*>(&a), &len);
    net::http_set_tick(20);
    std::string deaf_post =
        "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/POST /cgi $HTTP" + body;
    ASSERT_NE(net::http_fetch(deaf_post.c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    EXPECT_EQ(owner.outcomes[1].flags, net::HF_FAILED);
    ::close(deaf);
}

TEST_F(HttpClientTest, DownloadThatCannotBeWrittenFails) {
    FixtureServer server;
    server.route("/song.mp3", FixtureServer::answer(200, "tune"));
    Owner owner;
    ASSERT_NE(net::http_download(server.url("/song.mp3").c_str(), "no/such/dir/song.mp3", 0, &owner,
                                 on_complete),
              nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags & net::HF_FAILED, net::HF_FAILED);
    EXPECT_NE(std::find(texts_.begin(), texts_.end(), " File Write Error"), texts_.end());
}

// Hosts of the bypass list are reached directly while the proxy applies to
// the rest; the choice is made again for each attempt.
TEST_F(HttpClientTest, ProxyBypassList) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    FixtureServer server;
    FixtureServer proxy;
    // Another loopback address: not in the list, so it goes through the proxy.
    const std::string other = "http://127.0.0.2:" + std::to_string(server.port()) + "/x";
    server.route("/direct", FixtureServer::answer(302, "", "Location: " + other + "\r\n"));
    proxy.route(other, FixtureServer::answer(200, "via the proxy"));
    net::http_set_proxy(net::PROXY_HTTP, "127.0.0.1", proxy.port(), "", "");
    net::http_set_proxy_bypass("localhost, 127.0.0.1");
    Owner owner;
    owner.answer = 2;
    ASSERT_NE(net::http_fetch(server.url("/direct").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 2));
    EXPECT_EQ(owner.outcomes[1].flags, net::HF_OK);
    EXPECT_EQ(owner.outcomes[1].body, "via the proxy");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("GET /direct HTTP/1.0\r\nConnection: close\r\n", 0), 0u);
    EXPECT_EQ(proxy.requests().size(), 1u);
}

// A new start keeps nothing of an earlier one: no proxy, no bypass list, no
// watchdog period of its own. (A start-up followed by another's test must
// not leave that test behind a proxy.)
TEST_F(HttpClientTest, InitialisingStartsFromFreshSettings) {
    net::http_set_proxy(net::PROXY_SOCKS4, "mine.local", 1080, "u", "p");
    net::http_set_proxy_bypass("localhost");
    net::http_set_tick(20);
    net::http_set_keepalive(false);
    net::http_init(&loop_, "Again", nullptr);
    EXPECT_TRUE(net::http_settings().keep_alive);
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    EXPECT_FALSE(net::is_proxied(net::http_settings()));
    EXPECT_EQ(net::http_settings().proxy_type, net::PROXY_NONE);
    EXPECT_EQ(net::http_settings().proxy_user, "");
    EXPECT_EQ(net::http_settings().user_agent, "Again");
    EXPECT_EQ(net::http_set_tick(0), 64000);

    FixtureServer server;
    server.route("/page", FixtureServer::answer(200, "straight"));
    Owner owner;
    ASSERT_NE(net::http_fetch(server.url("/page").c_str(), "", 0, &owner, on_complete), nullptr);
    ASSERT_TRUE(wait_for(owner, 1));
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_OK);
    EXPECT_EQ(owner.outcomes[0].body, "straight");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("GET /page HTTP/1.0\r\nConnection: close\r\n"
                                         "User-Agent: Again\r\n",
                                         0),
              0u);
}

// Notes whether the owner had its outcome when the loop got to this message.
class Marker : public platform::MessageHandler {
  public:
    explicit Marker(const Owner& owner) : owner_(owner) {}
    void on_message(uint32_t, uintptr_t, intptr_t) override {
        seen = true;
        outcomes_then = owner_.outcomes.size();
    }
    bool seen = false;
    std::size_t outcomes_then = 0;

  private:
    const Owner& owner_;
};

// What waits after the peer closed is read by messages of the loop, a part
// per turn, never by waiting inside a handler: a message posted meanwhile is
// handled before the answer completes, and the answer still arrives whole.
TEST_F(HttpClientTest, ReadingAfterTheCloseGoesOnByMessages) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/big";
    Owner owner;
    ASSERT_NE(net::http_fetch(url.c_str(), "", 0, &owner, on_complete), nullptr);

    // The peer takes the whole request before it answers.
    int peer = -1;
    std::string request;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
        loop_.pump(5);
        if (peer < 0) peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        char buffer[512];
        ssize_t n = peer < 0 ? -1 : ::recv(peer, buffer, sizeof buffer, 0);
        if (n > 0) request.append(buffer, static_cast<std::size_t>(n));
    }
    ASSERT_NE(request.find("\r\n\r\n"), std::string::npos);

    // The whole answer and the close wait in the socket before the client
    // reads any of it.
    std::string body;
    for (int i = 0; i < 40000; ++i) body += static_cast<char>('a' + i % 26);
    const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + body;
    std::size_t sent = 0;
    while (sent < answer.size() && std::chrono::steady_clock::now() < end) {
        ssize_t n = ::send(peer, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(sent, answer.size());
    ::close(peer);
    ::close(listener);

    loop_.pump(50);
    EXPECT_TRUE(owner.outcomes.empty());  // one turn does not read it all
    Marker marker(owner);
    loop_.post(&marker, 1);
    ASSERT_TRUE(wait_for(owner, 1));
    loop_.forget(&marker);
    EXPECT_TRUE(marker.seen);
    EXPECT_EQ(marker.outcomes_then, 0u);
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_OK);
    EXPECT_TRUE(owner.outcomes[0].body == body);
    EXPECT_EQ(net::http_connection_count(), 0);
}

}  // namespace

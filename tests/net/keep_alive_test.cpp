// The client on kept connections against the fixture server and nginx: the
// server counts how many requests each connection carried. Chunked and gzip
// answers, a server that closes between requests or as a kept connection is
// reused (the retry rule), answers that would spill into the next one, and
// framings that must fail rather than hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/http_client.h"
#include "tests/net/client_fixture.h"
#include "tests/net/gzip_text.h"
#include "tests/support/fixture_server.h"
#include "tests/support/peer_process.h"

namespace {

using test_support::gzip_of;

using test_support::FixtureServer;
using test_support::KeepMode;
using test_support::Outcome;
using test_support::Owner;
using test_support::Route;

class KeepAliveTest : public test_support::HttpClientTest {
  protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        // The watchdog is the bound of a transfer that would hang.
        net::http_set_tick(500);
    }

    // One transaction to its end (a page, a HEAD or a download).
    Outcome get(const std::string& url, char kind = 'g') {
        Owner owner;
        net::HttpConnection* c =
            kind == 'h'   ? net::http_head(url.c_str(), "", 0, &owner, test_support::on_complete)
            : kind == 'd' ? net::http_download(url.c_str(), (dir() + "/file").c_str(), 0, &owner,
                                               test_support::on_complete)
                          : net::http_fetch(url.c_str(), "", 0, &owner, test_support::on_complete);
        EXPECT_NE(c, nullptr);
        EXPECT_TRUE(wait_for(owner, 1)) << url;
        return owner.outcomes.empty() ? Outcome{} : owner.outcomes.back();
    }
};

TEST_F(KeepAliveTest, OneConnectionCarriesRequestAfterRequest) {
    FixtureServer server;
    server.keep_connections(KeepMode::Keep);
    server.route("/a", FixtureServer::answer11(200, "<html>a</html>"));
    server.route("/b", FixtureServer::answer11(200, "<html>b</html>"));
    server.route("/h", "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(get(server.url("/a")).body, "<html>a</html>");
        const Outcome b = get(server.url("/b"));
        EXPECT_EQ(b.flags, net::HF_OK);
        EXPECT_EQ(b.body, "<html>b</html>");
    }
    // A HEAD keeps the connection too: its answer has no body.
    EXPECT_EQ(get(server.url("/h"), 'h').flags, net::HF_OK | net::HF_HEAD);
    EXPECT_EQ(get(server.url("/b")).body, "<html>b</html>");
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.reused_requests(), 7);
    const std::vector<std::string> requests = server.requests();
    EXPECT_EQ(requests[0],
              "GET /a HTTP/1.1\r\nConnection: keep-alive\r\nUser-Agent: Netscape\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(server.port()) +
                  "\r\nAccept: */*\r\nAccept-Charset: iso-8859-1,*,utf-8\r\n"
                  "Accept-Encoding: gzip\r\n\r\n");
    // Only a page is asked for compressed.
    EXPECT_EQ(requests[6].rfind("HEAD /h HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(requests[6].find("Accept-Encoding"), std::string::npos);
}

TEST_F(KeepAliveTest, AConnectionIdlePastItsTimeOutIsClosedNotReused) {
    FixtureServer server;
    server.keep_connections(KeepMode::Keep);
    server.route("/a", FixtureServer::answer11(200, "<html>a</html>"));
    net::http_set_keepalive_idle(30);
    EXPECT_EQ(get(server.url("/a")).flags, net::HF_OK);
    // Closed by the busy tick, or found expired by the next request.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) loop_.pump(20);
    EXPECT_EQ(get(server.url("/a")).flags, net::HF_OK);
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.reused_requests(), 0);
}

TEST_F(KeepAliveTest, TheHttp10WireIsByteForByteOneRequestPerConnection) {
    net::http_set_keepalive(false);
    FixtureServer server;
    server.keep_connections(KeepMode::Keep);
    server.route("/a", FixtureServer::answer11(200, "<html>a</html>"));
    EXPECT_EQ(get(server.url("/a")).flags, net::HF_OK);
    EXPECT_EQ(get(server.url("/a")).flags, net::HF_OK);
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.reused_requests(), 0);
    for (const std::string& r : server.requests()) {
        EXPECT_EQ(r,
                  "GET /a HTTP/1.0\r\nConnection: close\r\nUser-Agent: Netscape\r\n"
                  "Host: 127.0.0.1\r\nAccept: */*\r\nAccept-Charset: iso-8859-1,*,utf-8\r\n\r\n");
    }
}

TEST_F(KeepAliveTest, ChunkedAndGzipAnswersAreDecodedBeforeTheOwnerSeesThem) {
    FixtureServer server;
    server.keep_connections(KeepMode::Keep);
    std::string page;
    for (int i = 0; i < 300; ++i) page += "<p>line " + std::to_string(i) + "</p>\n";
    const std::string gz = gzip_of(page);
    const std::string gzip_header = "Content-Encoding: gzip\r\n";
    struct Case {
        const char* path;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"/chunked", FixtureServer::chunked(200, page, 1000)},
        {"/tiny-chunks", FixtureServer::chunked(200, page, 7)},
        {"/gzip", FixtureServer::answer11(200, gz, gzip_header)},
        {"/gzip-chunked", FixtureServer::chunked(200, gz, 100, gzip_header)},
    };
    for (const Case& c : cases) server.route(c.path, c.answer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome o = get(server.url(c.path));
        EXPECT_EQ(o.flags, net::HF_OK);
        EXPECT_EQ(o.body, page);
        // The count sees the header block and the decoded body.
        const std::size_t header = c.answer.find("\r\n\r\n") + 4;
        EXPECT_EQ(o.received, static_cast<int32_t>(header + page.size()));
    }
    EXPECT_EQ(server.connections(), 1);
    // A download is never inflated, and never asks for compression.
    server.route("/song.mp3", FixtureServer::answer11(200, gz, gzip_header));
    EXPECT_EQ(get(server.url("/song.mp3"), 'd').flags, net::HF_OK);
    EXPECT_EQ(test_support::read_file(dir() + "/file"), gz);
    EXPECT_EQ(server.requests().back().find("Accept-Encoding"), std::string::npos);
}

TEST_F(KeepAliveTest, AServerThatClosesBetweenRequestsCostsNoFailure) {
    // The server answers as HTTP/1.1 and closes anyway.
    FixtureServer closing;
    closing.route("/a", FixtureServer::answer11(200, "<html>a</html>"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(get(closing.url("/a")).flags, net::HF_OK);
    EXPECT_EQ(closing.connections(), 3);
    EXPECT_EQ(closing.requests().size(), 3u);
}

TEST_F(KeepAliveTest, AReusedConnectionClosedAtItsRequestIsRetriedOnceUnlessAPost) {
    FixtureServer server;
    server.keep_connections(KeepMode::DropReused);
    server.route("/a", FixtureServer::answer11(200, "<html>a</html>"));
    server.route("/h", "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n");
    EXPECT_EQ(get(server.url("/a")).flags, net::HF_OK);
    // The kept connection is dropped as the request comes: asked again on a
    // fresh one, the owner sees the answer.
    const Outcome get_again = get(server.url("/a"));
    EXPECT_EQ(get_again.flags, net::HF_OK);
    EXPECT_EQ(get_again.body, "<html>a</html>");
    EXPECT_EQ(get(server.url("/h"), 'h').flags, net::HF_OK | net::HF_HEAD);
    EXPECT_EQ(server.requests().size(), 5u);
    EXPECT_EQ(server.connections(), 3);

    // A POST is never sent twice: it fails as on any connection.
    server.route("/form", FixtureServer::answer11(200, "<html>sent</html>"));
    const Outcome post = get(server.url("/POST /form $HTTPq=rock"));
    EXPECT_NE(post.flags & net::HF_FAILED, 0);
    const std::vector<std::string> requests = server.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& r) { return r.starts_with("POST /form"); }),
              1);
}

TEST_F(KeepAliveTest, BytesPastAnAnswerNeverBecomeTheNextPage) {
    // The socket is read in pieces of kReadSize bytes: extra bytes inside
    // the answer's last piece, and extra bytes that begin exactly where a
    // piece ends (the answer itself ends on the piece's boundary).
    auto sized = [](std::size_t total) {
        std::string body;
        while (FixtureServer::answer11(200, body).size() < total) body += 'x';
        return body;
    };
    const std::vector<std::string> firsts = {"hello", sized(net::kReadSize),
                                             sized(3 * net::kReadSize)};
    for (const std::string& first : firsts) {
        FixtureServer server;
        server.keep_connections(KeepMode::Keep);
        server.route("/a",
                     FixtureServer::answer11(200, first) + FixtureServer::answer11(200, "EVIL"));
        server.route("/b", FixtureServer::answer11(200, "<html>b</html>"));
        const Outcome a = get(server.url("/a"));
        EXPECT_EQ(a.flags, net::HF_OK) << first.size();
        EXPECT_EQ(a.body, first);
        const Outcome b = get(server.url("/b"));
        EXPECT_EQ(b.flags, net::HF_OK) << first.size();
        EXPECT_EQ(b.body, "<html>b</html>");
        EXPECT_EQ(server.connections(), 2) << first.size();
    }
}

TEST_F(KeepAliveTest, FramingsThatCannotBeTrustedFailClearly) {
    // Each answer but one stays open after its last byte: the client must
    // end it by itself.
    FixtureServer server;
    const std::string ok = "HTTP/1.1 200 Fixture\r\n";
    const std::string gz = gzip_of(std::string(4000, 'g'));
    struct Case {
        const char* path;
        std::string answer;
        test_support::Behaviour behaviour;
        const char* text;
    };
    using test_support::Behaviour;
    const std::vector<Case> cases = {
        {"/both",
         ok + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         Behaviour::StallAfter, "both a Content-Length and a transfer coding"},
        {"/two-lengths", ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!",
         Behaviour::StallAfter, "Content-Length values differ"},
        {"/overflow", ok + "Transfer-Encoding: chunked\r\n\r\nfffffffffffffffffff\r\nx",
         Behaviour::StallAfter, "chunk size too large"},
        {"/endless-size", ok + "Transfer-Encoding: chunked\r\n\r\n1" + std::string(6000, ' '),
         Behaviour::StallAfter, "chunk-size line without end"},
        {"/damaged", ok + "Content-Encoding: gzip\r\nContent-Length: 12\r\n\r\nnot gzip at ",
         Behaviour::StallAfter, "damaged"},
        {"/truncated",
         ok + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gz.size() - 9) +
             "\r\n\r\n" + gz.substr(0, gz.size() - 9),
         Behaviour::StallAfter, "truncated"},
        {"/truncated-by-close",
         ok + "Content-Encoding: gzip\r\nConnection: close\r\n\r\n" + gz.substr(0, gz.size() - 9),
         Behaviour::Answer, "ended before"},
        {"/bomb",
         FixtureServer::chunked(200, gzip_of(std::string(40 << 20, '\0')), 4096,
                                "Content-Encoding: gzip\r\n"),
         Behaviour::StallAfter, "Answer too large"},
    };
    for (const Case& c : cases) server.route(c.path, Route{{c.answer}, c.behaviour});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        texts_.clear();
        const Outcome o = get(server.url(c.path));
        EXPECT_NE(o.flags & net::HF_FAILED, 0);
        EXPECT_EQ(o.flags & net::HF_TIMEOUT, 0);  // a failure of its own, not the watchdog's
        bool told = false;
        for (const std::string& t : texts_) told = told || t.find(c.text) != std::string::npos;
        EXPECT_TRUE(told) << (texts_.empty() ? "" : texts_.back());
        EXPECT_LE(o.body.size(), std::size_t{net::kMaxAnswerInMemory});
    }
}

TEST_F(KeepAliveTest, NginxKeepsTheConnectionAndServesChunkedGzip) {
    std::string page;
    for (int i = 0; i < 200; ++i) page += "line " + std::to_string(i) + " of the page\n";
    std::filesystem::create_directories(dir() + "/nginx/www");
    test_support::write_file(dir() + "/nginx/www/page.txt", page);
    test_support::NginxOptions options;
    options.extra =
        "    add_header X-Requests $connection_requests;\n"
        "    gzip on;\n    gzip_min_length 1;\n    gzip_types text/plain;\n";
    std::string error;
    std::unique_ptr<test_support::PeerProcess> nginx =
        test_support::start_nginx(dir() + "/nginx", error, options);
    ASSERT_NE(nginx, nullptr) << error;
    const std::string url = "http://127.0.0.1:" + std::to_string(nginx->port()) + "/page.txt";
    for (int i = 1; i <= 3; ++i) {
        Owner owner;
        std::string head;
        ASSERT_NE(net::http_fetch(url.c_str(), "", 0, &owner,
                                  [](net::HttpConnection* c, void* user) {
                                      test_support::on_complete(c, user);
                                      static_cast<Owner*>(user)->outcomes.back().url =
                                          std::string(c->block().substr(
                                              0, static_cast<std::size_t>(c->body_offset)));
                                      return 0;
                                  }),
                  nullptr);
        ASSERT_TRUE(wait_for(owner, 1));
        const Outcome& o = owner.outcomes.back();
        EXPECT_EQ(o.flags, net::HF_OK);
        EXPECT_EQ(o.body, page);
        const std::string& header = o.url;  // the header block, as the callback kept it
        EXPECT_NE(header.find("X-Requests: " + std::to_string(i) + "\r\n"), std::string::npos)
            << header;
        EXPECT_NE(header.find("Content-Encoding: gzip\r\n"), std::string::npos) << header;
        EXPECT_NE(header.find("Transfer-Encoding: chunked\r\n"), std::string::npos) << header;
    }
}

}  // namespace

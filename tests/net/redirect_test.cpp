// Redirect answers from a server on 127.0.0.1, followed as the owner asks:
// each code, the forms of Location, what is no Location, and where a
// request goes on after a POST.
#include <gtest/gtest.h>

#include <string>

#include "net/http_client.h"
#include "tests/net/client_fixture.h"
#include "tests/support/fixture_server.h"

namespace {

using test_support::FixtureServer;
using test_support::on_complete;
using test_support::Outcome;
using test_support::Owner;

// Fixture that follows redirects against its own FixtureServer and reads the server's log to check
// which requests each case made.
class RedirectTest : public test_support::HttpClientTest {
  protected:
    // Fetches the path, following redirects; the last outcome.
    Outcome follow(const std::string& url) {
        Owner owner;
        owner.answer = 2;
        EXPECT_NE(net::http_fetch(url.c_str(), "", 0, &owner, on_complete), nullptr);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits until no connection is open, giving up after five seconds. This lets a redirect's
        // second request finish before the outcome is read.
        while (net::http_connection_count() > 0 && std::chrono::steady_clock::now() < end)
            loop_.pump(20);
        EXPECT_FALSE(owner.outcomes.empty());
        // The last outcome is the one after every redirect. If no outcome arrived, a default
        // Outcome is returned so the failed expectation is reported instead of calling back() on
        // an empty vector.
        return owner.outcomes.empty() ? Outcome{} : owner.outcomes.back();
    }

    // The request lines the server received, from the n-th on.
    std::vector<std::string> request_lines(std::size_t from) const {
        std::vector<std::string> lines;
        const std::vector<std::string> all = server_.requests();
        for (std::size_t i = from; i < all.size(); ++i)
            lines.push_back(all[i].substr(0, all[i].find(" HTTP/1.0")));
        return lines;
    }

    FixtureServer server_;
};

TEST_F(RedirectTest, EachCodeAndFormOfLocationIsFollowed) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    server_.route("/dest", FixtureServer::answer(200, "arrived"));
    server_.route("/dir/dest", FixtureServer::answer(200, "arrived"));
    server_.route("/dest?x=1", FixtureServer::answer(200, "arrived"));
    const std::string host = "127.0.0.1:" + std::to_string(server_.port());
    struct Case {
        int status;
        std::string location_line;
        const char* arrives_at;
    };
    // Relative forms resolve against /dir/moved: "dest" gives /dir/dest and "../dest?x=1" gives
    // /dest?x=1. A "//host" form keeps the scheme, and "./" segments drop out. The header name
    // matches in any case, with or without a blank after the colon.
    const Case cases[] = {
        {301, "Location: /dest", "/dest"},
        {302, "Location:/dest", "/dest"},
        {303, "location: dest", "/dir/dest"},
        {307, "Location: ../dest?x=1", "/dest?x=1"},
        {308, "Location: //" + host + "/dest", "/dest"},
        {302, "Location: http://" + host + "/dir/./dest", "/dir/dest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location_line);
        server_.route("/dir/moved", FixtureServer::answer(c.status, "", c.location_line + "\r\n"));
        // The server's log grows across cases, so only requests from this count on belong to this
        // case.
        const std::size_t before = server_.requests().size();
        const Outcome o = follow(server_.url("/dir/moved"));
        EXPECT_EQ(o.flags, net::HF_OK);
        EXPECT_EQ(o.body, "arrived");
        EXPECT_EQ(o.url, server_.url(c.arrives_at));
        // Exactly two requests are made: the redirect is followed once and nothing else is
        // fetched.
        EXPECT_EQ(request_lines(before),
                  (std::vector<std::string>{"GET /dir/moved", std::string("GET ") + c.arrives_at}));
    }
}

TEST_F(RedirectTest, WhatIsNoLocationLeadsNowhere) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    struct Case {
        const char* what;
        std::string answer;
        uint16_t flags;
        const char* text;  // the error text, "" for none
    };
    // An empty Location, or only a Content-Location, leaves the answer as a moved failure with no
    // error text. A Location whose scheme is neither http nor https is refused with a text and
    // without HF_MOVED.
    const Case cases[] = {
        {"an empty Location", FixtureServer::answer(302, "", "Location:\r\nX-Next: /dest\r\n"),
         net::HF_MOVED | net::HF_FAILED, ""},
        {"Content-Location", FixtureServer::answer(302, "", "Content-Location: /dest\r\n"),
         net::HF_MOVED | net::HF_FAILED, ""},
        {"a scheme that is not fetched",
         FixtureServer::answer(301, "", "Location: ftp://127.0.0.1/dest\r\n"), net::HF_FAILED,
         " Redirect refused: not an http or https address"},
        {"mailto", FixtureServer::answer(302, "", "Location: mailto:me@127.0.0.1\r\n"),
         net::HF_FAILED, " Redirect refused: not an http or https address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server_.route("/moved", c.answer);
        // Cleared so that the last text, if any, comes from this case.
        texts_.clear();
        const std::size_t before = server_.requests().size();
        const Outcome o = follow(server_.url("/moved"));
        EXPECT_EQ(o.flags, c.flags);
        EXPECT_EQ(o.url, server_.url("/moved"));
        // No case makes a second request, and the outcome keeps the original address.
        EXPECT_EQ(request_lines(before), (std::vector<std::string>{"GET /moved"}));
        EXPECT_EQ(texts_.empty() ? std::string() : texts_.back(), c.text);
    }
}

TEST_F(RedirectTest, AfterAPostA303GetsAnd307And308PostAgain) {
    net::http_set_keepalive(false);  // the HTTP/1.0 wire, byte for byte
    server_.route("/result", FixtureServer::answer(200, "found"));
    struct Case {
        int status;
        const char* second_request;
    };
    // After a POST, 302 and 303 turn into a GET without a body, while 307 and 308 repeat the POST
    // with its body.
    const Case cases[] = {
        {303, "GET /result HTTP/1.0\r\n"},
        {302, "GET /result HTTP/1.0\r\n"},
        {307, "POST /result HTTP/1.0\r\n"},
        {308, "POST /result HTTP/1.0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server_.route("/form", FixtureServer::answer(c.status, "", "Location: /result\r\n"));
        const std::size_t before = server_.requests().size();
        // The path encodes a POST to /form whose body is "q=rock".
        const Outcome o = follow(server_.url("/POST /form $HTTPq=rock"));
        EXPECT_EQ(o.flags, net::HF_OK);
        EXPECT_EQ(o.body, "found");
        const std::vector<std::string> requests = server_.requests();
        ASSERT_EQ(requests.size(), before + 2);
        // rfind with position 0 is a starts-with check.
        EXPECT_EQ(requests[before].rfind("POST /form HTTP/1.0\r\n", 0), 0u);
        const std::string& second = requests[before + 1];
        EXPECT_EQ(second.rfind(c.second_request, 0), 0u) << second;
        // The body follows the blank line only when the second request is a POST.
        EXPECT_EQ(second.ends_with("\r\n\r\nq=rock"), c.second_request[0] == 'P') << second;
    }
}

}  // namespace

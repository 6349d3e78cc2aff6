/*
 * Tests the per-host gate of the crawler. Host keys and paths are split out of addresses. A
 * robots.txt answer is turned into a verdict or a rule set. In live crawls against two local
 * fixture servers, a slow host's robots.txt or transfer limit must not stall the other host. Each
 * crawl test starts the crawl singleton on a list of addresses. It then pumps the message loop
 * until the recording owner shows the expected arrivals or finish, and compares the sorted request
 * lines each server received.
 */
#include "crawl/host_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "crawl/crawl_session.h"
#include "net/http_client.h"
#include "platform/message_loop.h"
#include "tests/crawl/crawl_fixture.h"
#include "tests/crawl/recording_owner.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"

namespace {

using crawl::RobotsVerdict;
using crawl_test::RecordingOwner;
using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::Route;

TEST(HostGate, HostKeysAndPaths) {
    struct Case {
        const char* address;
        const char* key;
        const char* path;
    };
    // The default port is dropped only when it matches the scheme: http with 80 and https with
    // 443. An https address on port 80 keeps ":80". The fragment is dropped from the path, the
    // query is kept, and an address with no path gets "/". An empty or missing host gives an empty
    // key.
    const Case cases[] = {
        {"http://Example.COM/a/b.html?x=1#top", "http://example.com", "/a/b.html?x=1"},
        {"http://example.com:80/", "http://example.com", "/"},
        {"https://example.com:443", "https://example.com", "/"},
        {"https://example.com:80/", "https://example.com:80", "/"},
        {"http://127.0.0.1:8080?q", "http://127.0.0.1:8080", "?q"},
        {"http:///x", "", "/x"},
        {"no address", "", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crawl::host_key(c.address), c.key) << c.address;
        EXPECT_EQ(crawl::address_path(c.address), c.path) << c.address;
    }
}

// The status of the robots.txt answer decides before its text does.
TEST(HostGate, RobotsAnswers) {
    struct Case {
        int status;
        bool timed_out;
        RobotsVerdict verdict;
    };
    // 2xx answers give rules, 3xx and 4xx other than 429 allow everything, and 429, 5xx, status 0,
    // unknown codes such as 999 and any timed-out fetch forbid everything, even with status 200.
    const Case cases[] = {
        {200, false, RobotsVerdict::kRules},       {206, false, RobotsVerdict::kRules},
        {301, false, RobotsVerdict::kAllowAll},    {404, false, RobotsVerdict::kAllowAll},
        {401, false, RobotsVerdict::kAllowAll},    {429, false, RobotsVerdict::kDisallowAll},
        {500, false, RobotsVerdict::kDisallowAll}, {503, false, RobotsVerdict::kDisallowAll},
        {0, false, RobotsVerdict::kDisallowAll},   {200, true, RobotsVerdict::kDisallowAll},
        {999, false, RobotsVerdict::kDisallowAll},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            crawl::robots_from_answer(c.status, c.timed_out, "User-agent: *\nDisallow: /\n", "bot")
                .verdict,
            c.verdict)
            << c.status;
    }
    // Only the first 500 KiB are read, and not the line the limit cuts.
    const std::string cut = "User-agent: *\nDisallow: /a\n" +
                            std::string(crawl::kRobotsReadLimit - 30, '#') + "\nDisallow: /b\n";
    // The prefix is 27 characters, so the '#' run ends at limit−3. "Disallow: /b" then spans from
    // limit−2 past the limit and is dropped whole, which leaves /b allowed while /a stays
    // forbidden.
    const crawl::RobotsRules rules = crawl::robots_from_answer(200, false, cut, "bot");
    EXPECT_FALSE(crawl::robots_allows(rules, "/a"));
    EXPECT_TRUE(crawl::robots_allows(rules, "/b"));
}

// A crawl under a host policy, on two servers of 127.0.0.1 (two hosts).
class HostGateCrawlTest : public crawl_test::CrawlTest {
  protected:
    // Each address is added as a bare page to a crawl started with no scope, and the crawl is run
    // once all of them are queued.
    void start(const std::vector<std::string>& urls) {
        crawl::CrawlClass& s = crawl::CrawlClass::instance();
        ASSERT_TRUE(s.Start_Crawl(&owner_, "", crawl::kScopeNone, 2));
        for (const std::string& u : urls) {
            crawl::CrawlPage p;
            p.url.set(u);
            s.Add_Link(p);
        }
        s.Run_Crawl();
    }

    // Pumps until the condition holds; false after ten seconds.
    bool pump_until(const std::function<bool()>& done) {
        // Ten seconds of wall-clock time bounds a hung crawl so the test fails instead of
        // blocking.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop_.pump(10);
        }
        return true;
    }

    static std::vector<std::string> asked(const FixtureServer& server) {
        std::vector<std::string> out;
        // Everything from " HTTP/" on is cut, leaving method and path. Sorting makes the
        // comparison independent of the order in which requests arrived.
        for (const std::string& r : server.requests()) out.push_back(r.substr(0, r.find(" HTTP/")));
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::string page(const std::string& body) {
        return FixtureServer::answer(200, "<html><body>" + body + "</body></html>");
    }

    FixtureServer slow_;  // its robots.txt comes when the test lets it
    FixtureServer quick_;
};

// While one host's robots.txt is on its way, the other host's pages go on;
// the first host's pages then follow what its file says.
TEST_F(HostGateCrawlTest, AHostWaitingForItsRobotsHoldsUpNoOther) {
    // The held answer is kept back until release("/robots.txt"), which keeps the slow host waiting
    // on its rules.
    slow_.route("/robots.txt", Route{{FixtureServer::answer(200, "User-agent: *\nDisallow: /no")},
                                     Behaviour::Held});
    slow_.route("/a.html", page("<a href=/no.html>no</a>"));
    quick_.route("/b.html", page("<a href=/c.html>c</a>"));
    quick_.route("/c.html", page(""));
    // Robots checking applies to every host, so the quick server is asked for its robots.txt too.
    owner_.policy.robots = true;
    owner_.policy.agent_token = "bot";
    start({slow_.url("/a.html"), quick_.url("/b.html")});
    // The two arrivals are b.html and c.html from the quick host. The slow server must also have
    // seen its request, or the next checks could run before it was asked.
    ASSERT_TRUE(
        pump_until([this] { return owner_.arrived.size() == 2 && !slow_.requests().empty(); }));
    EXPECT_EQ(asked(slow_), (std::vector<std::string>{"GET /robots.txt"}));
    EXPECT_EQ(asked(quick_),
              (std::vector<std::string>{"GET /b.html", "GET /c.html", "GET /robots.txt"}));
    EXPECT_EQ(owner_.finished, 0);

    // Only after its robots.txt answers does the slow host get a.html. Its link to /no.html is
    // then refused by the "Disallow: /no" prefix instead of being fetched.
    slow_.release("/robots.txt");
    ASSERT_TRUE(pump_until([this] { return owner_.finished == 1; }));
    EXPECT_EQ(asked(slow_), (std::vector<std::string>{"GET /a.html", "GET /robots.txt"}));
    EXPECT_EQ(owner_.refused, (std::vector<std::string>{"robots " + slow_.url("/no.html")}));
    EXPECT_TRUE(owner_.failed.empty());
}

// The transfers to one host are held to the limit; another host's are not.
TEST_F(HostGateCrawlTest, PerHostLimit) {
    for (const char* p : {"/1.html", "/2.html", "/3.html"}) {
        slow_.route(p, Route{{page("")}, Behaviour::Held});
    }
    quick_.route("/4.html", page(""));
    quick_.route("/5.html", page(""));
    // One transfer at a time per host: the held first page blocks the other two slow pages but not
    // the quick host's two.
    owner_.policy.per_host = 1;
    start({slow_.url("/1.html"), slow_.url("/2.html"), slow_.url("/3.html"), quick_.url("/4.html"),
           quick_.url("/5.html")});
    ASSERT_TRUE(
        pump_until([this] { return owner_.arrived.size() == 2 && !slow_.requests().empty(); }));
    // The quick host is done; the slow one has had one request all along.
    EXPECT_EQ(slow_.requests().size(), 1u);
    // Releasing every held path lets the slow host's pages be fetched one after another until the
    // crawl finishes.
    for (const char* p : {"/1.html", "/2.html", "/3.html"}) slow_.release(p);
    ASSERT_TRUE(pump_until([this] { return owner_.finished == 1; }));
    EXPECT_EQ(asked(slow_),
              (std::vector<std::string>{"GET /1.html", "GET /2.html", "GET /3.html"}));
}

// A host whose robots.txt never comes is forbidden once the fetch times
// out; the crawl ends.
TEST_F(HostGateCrawlTest, RobotsThatNeverComeForbidTheHost) {
    // Shortened client timing lets the unanswered robots.txt fetch time out before pump_until
    // gives up.
    net::http_set_tick(60);
    net::http_set_deadline(300);
    slow_.route("/robots.txt", Route{{""}, Behaviour::NeverAnswer});
    owner_.policy.robots = true;
    start({slow_.url("/a.html")});
    ASSERT_TRUE(pump_until([this] { return owner_.finished == 1; }));
    EXPECT_EQ(asked(slow_), (std::vector<std::string>{"GET /robots.txt"}));
    // The timed-out robots fetch forbids the host, so a.html is refused without ever being
    // requested.
    EXPECT_EQ(owner_.refused, (std::vector<std::string>{"robots " + slow_.url("/a.html")}));
}

}  // namespace

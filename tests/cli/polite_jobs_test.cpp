#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/log.h"
#include "tests/cli/run_cli.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"
#include "tests/support/peer_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::read_file;
using test_support::Route;
using test_support::write_file;
using Clock = std::chrono::steady_clock;

// What a site asks of a crawler (robots.txt, a pace, a wait) and what a
// server that refuses HEAD needs, seen from the server's side.
class PoliteJobsTest : public test_support::CliHomeTest {
  protected:
    void page(FixtureServer& server, const std::string& path, const std::string& body) {
        server.route(path, FixtureServer::answer(200, body, "Content-Type: text/html\r\n"));
    }

    // The targets the server was asked for, sorted, with their methods.
    static std::vector<std::string> asked(const FixtureServer& server) {
        std::vector<std::string> out;
        for (const std::string& r : server.requests()) {
            if (r.size() > 4) out.push_back(r.substr(0, r.find(" HTTP/")));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The shortest time between two requests the server saw.
    static Clock::duration shortest_gap(const FixtureServer& server) {
        const std::vector<Clock::time_point> times = server.arrivals();
        Clock::duration gap = Clock::duration::max();
        for (std::size_t i = 1; i < times.size(); ++i) gap = std::min(gap, times[i] - times[i - 1]);
        return gap;
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        std::sort(out.begin(), out.end());
        return out;
    }

    // A project whose Search folder holds one file link.
    void project_with_file(const std::string& url) {
        write_file("home/links.mws", "N0=song\nU=" + url + "\nT=0\n");
        ASSERT_EQ(run({"project", "open", "links"}).status, 0);
    }
};

// Each robots.txt answer decides which pages of the site are fetched:
// disallowed pages are never requested, and each is listed as skipped.
TEST_F(PoliteJobsTest, RobotsAnswersDecideWhatTheSpiderFetches) {
    const std::string rules =
        "\xEF\xBB\xBFUser-agent: *\nDisallow: /\n\n"
        "User-agent: netscape\r\nDisallow: /private/\r\nAllow: /private/open.html\r\n";
    // Past the first 500 KiB nothing is read: this rule must not count.
    const std::string huge =
        "User-agent: *\n" + std::string(std::size_t{600} * 1024, '#') + "\nDisallow: /private/\n";
    std::string many_groups;
    for (int i = 0; i < 10000; ++i) {
        many_groups += "User-agent: bot" + std::to_string(i) + "\nDisallow: /\n\n";
    }
    many_groups += "User-agent: Netscape\nDisallow: /private/\nAllow: /private/open.html\n";
    struct Case {
        const char* what;
        std::vector<std::string> robots;  // the answers to /robots.txt in turn
        Behaviour behaviour;
        std::vector<std::string> extra_args;
        std::vector<std::string> fetched;  // the page paths asked for
        std::vector<std::string> skipped;  // the paths listed as robots-skipped
    };
    const std::vector<std::string> all = {"/a.html", "/index.html", "/private/open.html",
                                          "/private/x.html"};
    const std::vector<std::string> allowed = {"/a.html", "/index.html", "/private/open.html"};
    const Case cases[] = {
        {"rules for our token",
         {FixtureServer::answer(200, rules)},
         Behaviour::Answer,
         {},
         allowed,
         {"/private/x.html"}},
        {"no robots check",
         {FixtureServer::answer(200, rules)},
         Behaviour::Answer,
         {"--no-robots"},
         all,
         {}},
        {"404: all allowed", {FixtureServer::answer(404, "")}, Behaviour::Answer, {}, all, {}},
        {"503: nothing allowed",
         {FixtureServer::answer(503, "")},
         Behaviour::Answer,
         {},
         {},
         {"/index.html"}},
        {"redirected",
         {"HTTP/1.0 301 Moved\r\nLocation: /real-robots.txt\r\n\r\n"},
         Behaviour::Answer,
         {},
         allowed,
         {"/private/x.html"}},
        {"huge", {FixtureServer::answer(200, huge)}, Behaviour::Answer, {}, all, {}},
        {"10,000 groups",
         {FixtureServer::answer(200, many_groups)},
         Behaviour::Answer,
         {},
         allowed,
         {"/private/x.html"}},
        {"binary, no line ends",
         {FixtureServer::answer(200, std::string("\0\xff\x01", 3) + "Disallow: /")},
         Behaviour::Answer,
         {},
         all,
         {}},
        {"timing out", {""}, Behaviour::NeverAnswer, {}, {}, {"/index.html"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureServer server;
        page(server, "/index.html",
             "<a href=/a.html>A</a><a href=/private/x.html>X</a>"
             "<a href=/private/open.html>O</a>");
        page(server, "/a.html", "<a href=/private/x.html>X again</a>");
        page(server, "/private/x.html", "x");
        page(server, "/private/open.html", "o");
        server.route("/robots.txt", Route{c.robots, c.behaviour});
        server.route("/real-robots.txt", FixtureServer::answer(200, rules));
        write_file("home/config.ini", "timeout=100\nmaxtime=1\n");
        std::vector<std::string> args = {"--json",  "spider",     server.url("/index.html"),
                                         "--depth", "3",          "--limit",
                                         "domain",  "--rejected", "rejected.txt"};
        args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.fetched.empty() ? 1 : 0) << r.err;

        std::vector<std::string> expected_asked;
        for (const std::string& p : c.fetched) expected_asked.push_back("GET " + p);
        if (c.extra_args.empty()) expected_asked.push_back("GET /robots.txt");
        if (std::string(c.what) == "redirected") expected_asked.push_back("GET /real-robots.txt");
        std::sort(expected_asked.begin(), expected_asked.end());
        EXPECT_EQ(asked(server), expected_asked);

        std::vector<std::string> rejected;
        std::vector<std::string> json;
        for (const std::string& p : c.skipped) {
            rejected.push_back("robots\t" + server.url(p));
            json.push_back("{\"skipped\":\"robots\",\"url\":\"" + server.url(p) + "\"}");
        }
        std::sort(rejected.begin(), rejected.end());
        EXPECT_EQ(lines(read_file("rejected.txt")), rejected);
        std::vector<std::string> json_skips;
        for (const std::string& line : lines(r.out)) {
            if (line.find("\"skipped\":\"robots\"") != std::string::npos)
                json_skips.push_back(line);
        }
        std::sort(json.begin(), json.end());
        EXPECT_EQ(json_skips, json);
    }
}

// A real server's robots.txt, with its access log as the witness.
TEST_F(PoliteJobsTest, NginxSiteWithRobotsTxt) {
    fs::create_directories("nginx/www/private");
    write_file("nginx/www/robots.txt",
               "# the site's rules\nUser-agent: *\nDisallow: /private/\nAllow: /private/ok\n");
    write_file("nginx/www/index.html",
               "<a href=/a.html>A</a><a href=/private/x.html>X</a><a href=/private/ok.html>OK</a>"
               "<a href=/song.mp3>Song</a>");
    write_file("nginx/www/a.html", "<a href=/private/x.html>X</a>");
    write_file("nginx/www/private/x.html", "x");
    write_file("nginx/www/private/ok.html", "ok");
    std::string error;
    test_support::NginxOptions options;
    options.extra = "access_log " + dir() + "/nginx/access.log;";
    std::unique_ptr<test_support::PeerProcess> nginx =
        test_support::start_nginx(dir() + "/nginx", error, options);
    ASSERT_NE(nginx, nullptr) << error;
    const std::string site = "http://127.0.0.1:" + std::to_string(nginx->port());
    const Result r = run({"spider", site + "/index.html", "--depth", "2", "--limit", "domain",
                          "--rejected", "rejected.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "song.mp3\t" + site + "/song.mp3\t" + site + "/index.html\n");
    EXPECT_EQ(read_file("rejected.txt"), "robots\t" + site + "/private/x.html\n");
    nginx->stop();
    std::vector<std::string> asked;
    for (const std::string& line : lines(read_file("nginx/access.log"))) {
        const std::size_t from = line.find('"');
        asked.push_back(line.substr(from + 1, line.find(" HTTP/", from) - from - 1));
    }
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"GET /a.html", "GET /index.html",
                                               "GET /private/ok.html", "GET /robots.txt"}));
}

// nginx refusing HEAD, and nginx always busy, over http and https alike.
TEST_F(PoliteJobsTest, NginxRefusingHeadOrBusyOverHttpAndHttps) {
    std::string error;
    ASSERT_TRUE(test_support::make_test_certificates(dir(), error)) << error;
    fs::create_directories("nginx/www/nohead");
    write_file("nginx/www/nohead/song.mp3", std::string(100000, 'x'));
    const std::string rules =
        "location /nohead/ { if ($request_method = HEAD) { return 405; } }\n"
        "location /busy/ { add_header Retry-After 0 always; return 429; }\n";
    test_support::NginxOptions plain;
    plain.extra = rules + "access_log " + dir() + "/nginx/plain-access.log;";
    test_support::NginxOptions tls;
    tls.name = "tls";
    tls.certificate = dir() + "/server.pem";
    tls.key = dir() + "/server.key";
    tls.extra = rules + "access_log " + dir() + "/nginx/tls-access.log;";
    auto plain_server = test_support::start_nginx(dir() + "/nginx", error, plain);
    ASSERT_NE(plain_server, nullptr) << error;
    auto tls_server = test_support::start_nginx(dir() + "/nginx", error, tls);
    ASSERT_NE(tls_server, nullptr) << error;
    ::setenv("DRAVONEL_CA_FILE", (dir() + "/ca.pem").c_str(), 1);
    const std::string http = "http://127.0.0.1:" + std::to_string(plain_server->port());
    const std::string https = "https://127.0.0.1:" + std::to_string(tls_server->port());
    write_file("home/links.mws", "N0=a\nU=" + http + "/nohead/song.mp3\nT=0\n" +
                                     "N0=b\nU=" + https + "/nohead/song.mp3\nT=0\n" +
                                     "N0=c\nU=" + http + "/busy/song.mp3\nT=0\n" +
                                     "N0=d\nU=" + https + "/busy/song.mp3\nT=0\n");
    ASSERT_EQ(run({"project", "open", "links"}).status, 0);
    const Result r = run({"verify"});
    ::unsetenv("DRAVONEL_CA_FILE");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "Failed\tc\t" + http + "/busy/song.mp3", "Failed\td\t" + https + "/busy/song.mp3",
                  "OK\ta\t" + http + "/nohead/song.mp3", "OK\tb\t" + https + "/nohead/song.mp3"}));
    plain_server->stop();
    tls_server->stop();
    for (const char* log : {"nginx/plain-access.log", "nginx/tls-access.log"}) {
        SCOPED_TRACE(log);
        // Method, target and status of each request.
        std::vector<std::string> seen;
        for (const std::string& line : lines(read_file(log))) {
            const std::size_t from = line.find('"') + 1;
            const std::size_t to = line.find('"', from);
            const std::string request = line.substr(from, line.find(" HTTP/", from) - from);
            seen.push_back(request + " " + line.substr(to + 2, 3));
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{
                            "GET /nohead/song.mp3 206", "HEAD /busy/song.mp3 429",
                            "HEAD /busy/song.mp3 429", "HEAD /nohead/song.mp3 405"}));
    }
}

// The other reasons reach the log too, once per address.
TEST_F(PoliteJobsTest, RejectedLogNamesEveryReason) {
    FixtureServer server;
    page(server, "/index.html",
         "<a href=/a.html>A</a><a href=/skip-me.html>I</a><a href=/private/x.html>X</a>"
         "<a href=http://127.0.0.1:1/far.html>Far</a>");
    // A page fetched is never cut off by the depth, met again as deep as it may be.
    page(server, "/a.html",
         "<a href=/b.html>B</a><a href=http://127.0.0.1:1/far.html>Far</a>"
         "<a href=/index.html>Home</a>");
    server.route("/robots.txt", FixtureServer::answer(200, "User-agent: *\nDisallow: /private\n"));
    const Result r = run({"spider", server.url("/index.html"), "--depth", "1", "--limit", "domain",
                          "--ignore", "skip-me", "--rejected", "rejected.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        lines(read_file("rejected.txt")),
        (std::vector<std::string>{
            "depth\t" + server.url("/b.html"), "ignore\t" + server.url("/skip-me.html"),
            "robots\t" + server.url("/private/x.html"), "scope\thttp://127.0.0.1:1/far.html"}));
}

// The pause between two requests to one host: a site's Crawl-delay when
// the user set none, else the user's; seen on the server, never early.
TEST_F(PoliteJobsTest, RequestsToOneHostKeepTheirDistance) {
    struct Case {
        const char* what;
        std::string robots;
        std::vector<std::string> args;
        int least_ms;
    };
    const Case cases[] = {
        {"Crawl-delay", "User-agent: *\nCrawl-delay: 0.3\n", {}, 300},
        {"--wait", "", {"--wait", "250", "--no-robots"}, 250},
        {"--wait over Crawl-delay", "User-agent: *\nCrawl-delay: 30\n", {"--wait", "200"}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureServer server;
        page(server, "/index.html", "<a href=/a.html>A</a><a href=/b.html>B</a>");
        page(server, "/a.html", "a");
        page(server, "/b.html", "b");
        server.route("/robots.txt", FixtureServer::answer(200, c.robots));
        std::vector<std::string> args = {
            "spider", server.url("/index.html"), "--depth", "1", "--limit",
            "domain", "--connections",           "4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(server.requests().size(), c.args.size() == 3 ? 3u : 4u);
        // The server sees each request a moment after it was sent; that
        // moment may differ by a few milliseconds from one to the next.
        EXPECT_GE(shortest_gap(server), std::chrono::milliseconds(c.least_ms - 20));
    }
}

// A server that asks to be asked later: waited for once when the wait is
// short enough, with a text naming the status and the wait otherwise.
TEST_F(PoliteJobsTest, RetryAfterIsWaitedForOnce) {
    const std::string ok = FixtureServer::answer(200, "fine");
    struct Case {
        const char* what;
        std::vector<std::string> answers;
        int64_t status;
        std::size_t requests;
        const char* text;  // in the client's texts on stderr
        int64_t least_ms;  // between the two requests
    };
    const Case cases[] = {
        {"seconds", {FixtureServer::answer(429, "", "Retry-After: 1\r\n"), ok}, 0, 2, "", 1000},
        {"a past date",
         {FixtureServer::answer(503, "", "Retry-After: Sun, 06 Nov 1994 08:49:37 GMT\r\n"), ok},
         0,
         2,
         "",
         0},
        {"too long",
         {FixtureServer::answer(429, "", "Retry-After: 300\r\n"), ok},
         1,
         1,
         "Status 429: the server asked to wait 300 s",
         0},
        {"absurd",
         {FixtureServer::answer(503, "", "Retry-After: 99999999999999999999\r\n"), ok},
         1,
         1,
         "Status 503: the server asked to wait",
         0},
        {"asked twice",
         {FixtureServer::answer(429, "", "Retry-After: 0\r\n")},
         1,
         2,
         "Status 429: the server asked to wait 0 s again",
         0},
        {"negative", {FixtureServer::answer(429, "", "Retry-After: -5\r\n"), ok}, 1, 1, "", 0},
        {"malformed date",
         {FixtureServer::answer(429, "", "Retry-After: Sun, 99 Nov 1994 GMT\r\n"), ok},
         1,
         1,
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureServer server;
        server.route("/page.html", Route{c.answers});
        const Result r = run({"fetch", server.url("/page.html")});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(server.requests().size(), c.requests);
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.out.find("fine"), std::string::npos);
        }
        if (c.requests == 2) {
            EXPECT_GE(shortest_gap(server), std::chrono::milliseconds(c.least_ms - 20));
        }
    }
}

// Verification with a server that answers every probe 429: each probe is
// asked once more, then fails; the job ends.
TEST_F(PoliteJobsTest, VerifyAgainstAServerThatIsAlwaysBusy) {
    FixtureServer server;
    server.route("*", FixtureServer::answer(429, "", "Retry-After: 0\r\n"));
    project_with_file(server.url("/song.mp3"));
    const Result r = run({"verify"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 7), "Failed\t");
    EXPECT_EQ(asked(server), (std::vector<std::string>{"HEAD /song.mp3", "HEAD /song.mp3"}));
}

// A download asked to wait is waited for, and its file is the second
// answer's.
TEST_F(PoliteJobsTest, DownloadWaitsAsTheServerAsks) {
    FixtureServer server;
    server.route("/song.mp3", Route{{FixtureServer::answer(503, "busy", "Retry-After: 0\r\n"),
                                     FixtureServer::answer(200, "ID3 the song")}});
    project_with_file(server.url("/song.mp3"));
    const Result r = run({"download", "--dir", "out"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("home/out/song.mp3"), "ID3 the song");
    EXPECT_EQ(server.requests().size(), 2u);
}

// A HEAD the server refuses is asked again as a GET of the first byte, and
// that answer alone decides; nothing past its header block is read (the
// server below never stops sending).
TEST_F(PoliteJobsTest, HeadRefusedIsProbedWithARangedGet) {
    struct Case {
        const char* what;
        std::string refusal;
        std::string then;
        const char* word;
    };
    const std::string endless =
        "HTTP/1.0 206 Partial\r\nContent-Range: bytes 0-0/99999999\r\n"
        "Content-Length: 99999999\r\n\r\n";
    const Case cases[] = {
        {"405 then 206", FixtureServer::answer(405, ""), endless, "OK"},
        {"501 then 200", FixtureServer::answer(501, ""),
         "HTTP/1.0 200 OK\r\nContent-Length: 99999999\r\n\r\n", "OK"},
        {"405 then 404", FixtureServer::answer(405, ""), FixtureServer::answer(404, ""), "Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureServer server;
        server.route("/song.mp3", Route{{c.refusal, c.then}, Behaviour::Endless});
        project_with_file(server.url("/song.mp3"));
        const Result r = run({"verify"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\t')), c.word) << r.out;
        const std::vector<std::string> requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].substr(0, 5), "HEAD ");
        EXPECT_EQ(requests[1].substr(0, 4), "GET ");
        EXPECT_NE(requests[1].find("\r\nRange: bytes=0-0\r\n"), std::string::npos);
    }
}

}  // namespace

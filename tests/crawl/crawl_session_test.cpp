#include "crawl/crawl_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "crawl/page_harvest.h"
#include "net/http_client.h"
#include "platform/message_loop.h"
#include "tests/crawl/crawl_fixture.h"
#include "tests/crawl/recording_owner.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"

namespace {

using crawl_test::RecordingOwner;
using test_support::FixtureServer;

constexpr int64_t kLimit = 150000;

class CrawlSessionTest : public crawl_test::CrawlTest {
  protected:
    void SetUp() override {
        CrawlTest::SetUp();
        crawl::set_page_limit(kLimit);  // pages over it are made quickly
    }
    void TearDown() override {
        crawl::set_page_limit(0);
        CrawlTest::TearDown();
    }

    void add(const std::string& path, int32_t depth = 0, uint32_t flags = 0) {
        crawl::CrawlPage p;
        p.name = path.c_str();
        p.url.set(server_.url(path));
        p.depth = depth;
        p.link_flags = flags;
        crawl::CrawlClass::instance().Add_Link(p);
    }

    // Starts a session, adds the paths, runs it and pumps until it finishes.
    bool crawl(const std::vector<std::string>& paths, int32_t max_depth = 2,
               int32_t scope = crawl::kScopeNone) {
        crawl::CrawlClass& s = crawl::CrawlClass::instance();
        if (!s.Start_Crawl(&owner_, server_.url("/"), scope, max_depth)) return false;
        for (const std::string& p : paths) add(p);
        s.Run_Crawl();
        return pump();
    }

    bool pump() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (owner_.finished == 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop_.pump(20);
        }
        return true;
    }

    // Request lines received, in arrival order ("GET /a.html").
    std::vector<std::string> requested() const {
        std::vector<std::string> lines;
        for (const std::string& r : server_.requests()) {
            std::string line = r.substr(0, r.find(" HTTP/"));
            lines.push_back(line);
        }
        return lines;
    }

    static std::string page(const std::string& links) {
        return FixtureServer::answer(200, "<html><body>" + links + "</body></html>");
    }

    FixtureServer server_;
};

TEST_F(CrawlSessionTest, OneConnectionServesPagesInAddressOrder) {
    for (const char* p : {"/c.html", "/a.html", "/b.html"}) server_.route(p, page("x"));
    owner_.max_connections = 1;
    owner_.on_finish = [this] {
        // Finishing happens when the last transfer is done.
        EXPECT_EQ(crawl::CrawlClass::instance().Active_Count(), 0u);
    };
    ASSERT_TRUE(crawl({"/c.html", "/a.html", "/b.html"}));
    EXPECT_EQ(requested(), (std::vector<std::string>{"GET /a.html", "GET /b.html", "GET /c.html"}));
    ASSERT_EQ(owner_.arrived.size(), 3u);
    EXPECT_EQ(owner_.arrived[0].url, server_.url("/a.html"));
    EXPECT_EQ(owner_.arrived[0].flags, crawl::kLinkAddedByOwner);
    EXPECT_EQ(owner_.finished, 1);
    EXPECT_EQ(crawl::CrawlClass::instance().Done_Count(), 3u);
    EXPECT_TRUE(test_support::file_exists("out/Crawl.xml"));
    EXPECT_EQ(test_support::read_file("out/Crawl.xml"), "");
    EXPECT_EQ(test_support::read_file("lastfile.dat"), "<html><body>x</body></html>");
    EXPECT_EQ(test_support::read_file("lastfile.siz").size(), 4u);
}

TEST_F(CrawlSessionTest, AddingAnAddressTwiceQueuesItOnce) {
    crawl::CrawlClass& s = crawl::CrawlClass::instance();
    ASSERT_TRUE(s.Start_Crawl(&owner_, "", crawl::kScopeNone, 2));
    crawl::CrawlPage p;
    p.url.set("http://127.0.0.1:1/a.html");
    EXPECT_TRUE(s.Add_Link(p));
    EXPECT_FALSE(s.Add_Link(p));
    EXPECT_EQ(s.Pending_Count(), 1u);
}

TEST_F(CrawlSessionTest, LinksAreFollowedToTheMaximumDepthAndFetchedOnce) {
    server_.route("/index.html", page("<a href=d1.html>1</a><a href=index.html>self</a>"
                                      "<a href=d1.html>again</a><a href=x.html#top>frag</a>"));
    server_.route("/d1.html", page("<a href=d2.html>2</a><a href=/index.html>home</a>"));
    server_.route("/d2.html", page("<a href=d3.html>3</a>"));
    server_.route("/d3.html", page("deep"));
    ASSERT_TRUE(crawl({"/index.html"}));
    std::vector<std::string> got = requested();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"GET /d1.html", "GET /d2.html", "GET /index.html"}));
    // The depth-3 link was still reported and asked about.
    auto asked_d3 = std::find_if(owner_.asked.begin(), owner_.asked.end(), [this](const auto& a) {
        return a.url == server_.url("/d3.html");
    });
    ASSERT_NE(asked_d3, owner_.asked.end());
    EXPECT_EQ(asked_d3->depth, 3);
}

TEST_F(CrawlSessionTest, TwoRedirectsAreFollowedAndTheThirdFails) {
    auto moved = [](const std::string& to) {
        return FixtureServer::answer(302, "", "Location: " + to + "\r\n");
    };
    server_.route("/s1.html", moved("/s2.html"));
    server_.route("/s2.html", moved("/s3.html"));
    server_.route("/s3.html", page("arrived"));
    server_.route("/r1.html", moved("/r2.html"));
    server_.route("/r2.html", moved("/r3.html"));
    server_.route("/r3.html", moved("/r4.html"));
    server_.route("/r4.html", page("never"));
    ASSERT_TRUE(crawl({"/s1.html", "/r1.html"}));
    ASSERT_EQ(owner_.arrived.size(), 1u);
    EXPECT_EQ(owner_.arrived[0].url, server_.url("/s3.html"));
    EXPECT_EQ(owner_.arrived[0].redirects, 2);
    ASSERT_EQ(owner_.failed.size(), 1u);
    EXPECT_EQ(owner_.failed[0].url, server_.url("/r1.html"));
    EXPECT_EQ(owner_.failed[0].redirects, 3);
    std::vector<std::string> got = requested();
    EXPECT_EQ(std::count(got.begin(), got.end(), "GET /r4.html"), 0);
}

TEST_F(CrawlSessionTest, ARedirectWithoutATargetFailsInsteadOfHanging) {
    server_.route("/nowhere.html", FixtureServer::answer(302, ""));
    ASSERT_TRUE(crawl({"/nowhere.html"}));
    EXPECT_EQ(owner_.failed.size(), 1u);
}

TEST_F(CrawlSessionTest, FailedPagesAreReportedAndDone) {
    server_.route("/missing.html", FixtureServer::answer(404, "no"));
    ASSERT_TRUE(crawl({"/missing.html"}));
    EXPECT_TRUE(owner_.arrived.empty());
    ASSERT_EQ(owner_.failed.size(), 1u);
    EXPECT_EQ(crawl::CrawlClass::instance().Done_Count(), 1u);
}

TEST_F(CrawlSessionTest, TooLargePagesAreNeverFetchedAgain) {
    std::string big = "<a href=a.html>a</a>" + std::string(kLimit - 19, ' ');
    server_.route("/big.html", FixtureServer::answer(200, big));
    server_.route("/a.html", page("a"));
    server_.route("/start.html", page("<a href=big.html>big</a>"));
    ASSERT_TRUE(crawl({"/start.html"}));
    EXPECT_EQ(requested(), (std::vector<std::string>{"GET /start.html", "GET /big.html"}));
    EXPECT_EQ(owner_.found.size(), 1u);  // the link to big.html, nothing of big.html

    // A new session (as in a later run: the store is reopened from its file).
    owner_.finished = 0;
    ASSERT_TRUE(crawl({"/start.html"}));
    EXPECT_EQ(requested().size(), 3u);
    EXPECT_EQ(requested().back(), "GET /start.html");
    const std::string expected = "Ignored File because of size restrictions\nUrl<" +
                                 server_.url("/big.html") + ">\nSize<150001>\n";
    EXPECT_NE(test_support::read_file("Default.log").find(expected), std::string::npos);
}

// Today's pages are large: one of 2 MB is read to its last link. A page
// that never ends is kept only up to the limit, so that each connection
// holds at most a page's worth; it is judged too large and kept out.
TEST_F(CrawlSessionTest, LargePagesAreHarvestedAndEndlessOnesStopAtTheLimit) {
    crawl::set_page_limit(0);  // the default
    server_.route("/big.html", page("<a href=first.html>f</a>" + std::string(2 << 20, ' ') +
                                    "<a href=last.html>l</a>"));
    server_.route("/start.html", page("<a href=big.html>b</a>"));
    ASSERT_TRUE(crawl({"/start.html"}, 1));
    std::vector<std::string> found;
    for (const auto& f : owner_.found) found.push_back(f.url);
    EXPECT_EQ(found, (std::vector<std::string>{server_.url("/big.html"), server_.url("/first.html"),
                                               server_.url("/last.html")}));

    crawl::set_page_limit(kLimit);
    server_.route("/endless.html",
                  test_support::Route{{"HTTP/1.0 200 OK\r\n\r\n<html><a href=a.html>a</a>"},
                                      test_support::Behaviour::Endless});
    server_.route("/start.html", page("<a href=endless.html>e</a>"));
    owner_.found.clear();
    owner_.finished = 0;
    ASSERT_TRUE(crawl({"/start.html"}));
    EXPECT_EQ(owner_.found.size(), 1u);  // the link to endless.html, nothing of it
    EXPECT_NE(test_support::read_file("Default.log")
                  .find("File Ignored, Too Large.\nLink<" + server_.url("/endless.html") + ">"),
              std::string::npos);
    const std::size_t before = requested().size();
    owner_.finished = 0;
    ASSERT_TRUE(crawl({"/start.html"}));
    EXPECT_EQ(requested().size(), before + 1);  // the start page alone
}

TEST_F(CrawlSessionTest, TheIgnoreStoreKeepsOutOnlyPagesReadForTheirLinks) {
    std::string big = "<a href=a.html>a</a>" + std::string(kLimit - 19, ' ');
    server_.route("/big.html", FixtureServer::answer(200, big));
    owner_.follow = false;  // the start of the page that a partial fetch reads links a.html
    crawl::CrawlClass& s = crawl::CrawlClass::instance();
    const struct {
        const char* what;
        int32_t depth;
        uint32_t flags;
        bool fetched;
    } rows[] = {
        {"a start page (a profile's request) of a first run", 0, 0, true},
        {"a link queued by the owner below the start", 1, 0, false},
        {"a start page again: one large answer does not refuse it", 0, 0, true},
        {"a HEAD probe (verification)", 1, crawl::kLinkProbeHead, true},
        {"a partial fetch", 1, crawl::kLinkFetchStart, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::size_t before = requested().size();
        owner_.finished = 0;
        ASSERT_TRUE(s.Start_Crawl(&owner_, "", crawl::kScopeNone, 2));
        add("/big.html", r.depth, r.flags);
        s.Run_Crawl();
        ASSERT_TRUE(pump());
        EXPECT_EQ(requested().size() - before, r.fetched ? 1u : 0u);
    }
}

TEST_F(CrawlSessionTest, TheStopFlagLetsActiveTransfersFinishAndStartsNoMore) {
    for (const char* p : {"/a.html", "/b.html", "/c.html"}) server_.route(p, page("x"));
    owner_.max_connections = 1;
    crawl::CrawlClass& s = crawl::CrawlClass::instance();
    ASSERT_TRUE(s.Start_Crawl(&owner_, "", crawl::kScopeNone, 2));
    add("/a.html");
    add("/b.html");
    add("/c.html");
    s.Run_Crawl();
    // The user's Cancel while the first transfer runs.
    crawl::set_crawl_stop(true);
    ASSERT_TRUE(pump());
    EXPECT_EQ(requested(), (std::vector<std::string>{"GET /a.html"}));
    EXPECT_EQ(owner_.finished, 1);
    EXPECT_EQ(s.Pending_Count(), 2u);
}

// What a crawl of owner asked of the server and told the owner, sorted and
// each link with the least depth it had: pages harvested on the worker's
// thread reach the owner in another order, and a link met again no nearer
// the start is left out.
struct CrawlRecord {
    std::vector<std::string> requested;
    std::map<std::string, int32_t> found;  // each URL with the least depth it had
    std::map<std::string, int32_t> asked;
    int home_found = 0;  // every page links home
    bool operator==(const CrawlRecord& o) const {
        return requested == o.requested && found == o.found && asked == o.asked;
    }
};

void keep_least(std::map<std::string, int32_t>& depths, const crawl_test::Seen& s) {
    auto [it, added] = depths.try_emplace(s.url, s.depth);
    if (!added) it->second = std::min(it->second, s.depth);
}

TEST_F(CrawlSessionTest, PagesHarvestedApartYieldWhatPagesHarvestedHereDo) {
    // A tree of pages, one path to each (no page can be met closer to the
    // start later), every page with a file and a link home.
    for (int i = 0; i < 31; ++i) {
        std::string links =
            "<a href=/p0.html>home</a><a href=/f" + std::to_string(i) + ".mp3>f</a>";
        for (int child : {2 * i + 1, 2 * i + 2}) {
            links += "<a href=p" + std::to_string(child) + ".html>c</a><img src=i" +
                     std::to_string(child) + ".gif>";
        }
        server_.route("/p" + std::to_string(i) + ".html", page(links));
    }
    auto run = [this](bool apart, int connections) {
        RecordingOwner owner;
        owner.context = !apart;
        owner.apart = apart;
        owner.max_connections = connections;
        const std::size_t before = requested().size();
        crawl::CrawlClass& s = crawl::CrawlClass::instance();
        EXPECT_TRUE(s.Start_Crawl(&owner, server_.url("/"), crawl::kScopeNone, 3));
        add("/p0.html");
        s.Run_Crawl();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (owner.finished == 0 && std::chrono::steady_clock::now() < end) loop_.pump(20);
        EXPECT_EQ(owner.finished, 1);
        CrawlRecord r;
        const std::vector<std::string> lines = requested();
        r.requested.assign(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
        for (const auto& f : owner.found) {
            keep_least(r.found, f);
            if (f.url == server_.url("/p0.html")) ++r.home_found;
        }
        for (const auto& a : owner.asked) keep_least(r.asked, a);
        std::sort(r.requested.begin(), r.requested.end());
        return r;
    };
    for (int connections : {1, 20}) {
        const CrawlRecord here = run(false, connections);
        const CrawlRecord apart = run(true, connections);
        EXPECT_EQ(here.requested.size(), 15u);  // depths 0 to 3
        EXPECT_EQ(here.home_found, 15);
        EXPECT_TRUE(here == apart) << connections << " connections";
        // Met first on the start page itself (at depth 1), home is never
        // handed on again from a page further out.
        EXPECT_EQ(apart.home_found, 1) << connections << " connections";
    }
}

TEST_F(CrawlSessionTest, PagesWithTheWorkerAreDroppedWhenTheCrawlIsStoppedOrReplaced) {
    server_.route("/a.html", page("<a href=x.html>x</a><a href=f.mp3>f</a>"));
    server_.route("/b.html", page("<a href=y.html>y</a>"));
    server_.route("/x.html", page("x"));
    server_.route("/y.html", page("y"));
    owner_.context = false;
    owner_.apart = true;
    owner_.max_connections = 1;
    // The user's Cancel as the page arrives: it goes to the worker all the
    // same, and the crawl ends without waiting for it.
    owner_.on_arrival = [] { crawl::set_crawl_stop(true); };
    ASSERT_TRUE(crawl({"/a.html"}));
    EXPECT_EQ(owner_.finished, 1);
    // A new crawl at once: the stopped crawl's page may come back during
    // it, and must not reach it.
    crawl::set_crawl_stop(false);
    owner_.on_arrival = nullptr;
    owner_.finished = 0;
    owner_.found.clear();
    ASSERT_TRUE(crawl({"/b.html"}));
    loop_.pump(50);
    std::vector<std::string> found;
    for (const auto& f : owner_.found) found.push_back(f.url);
    EXPECT_EQ(found, (std::vector<std::string>{server_.url("/y.html")}));
    EXPECT_EQ(requested(), (std::vector<std::string>{"GET /a.html", "GET /b.html", "GET /y.html"}));
    EXPECT_EQ(owner_.finished, 1);
}

TEST_F(CrawlSessionTest, AFailureInsideIsReportedAndTheSessionGoesOn) {
    server_.route("/a.html", page("a"));
    server_.route("/b.html", page("b"));
    owner_.fail_on_arrival = true;
    test_support::CapturedMessages messages;
    ASSERT_TRUE(crawl({"/a.html", "/b.html"}));
    EXPECT_EQ(owner_.arrived.size(), 2u);
    ASSERT_EQ(messages.shown.size(), 2u);
    const std::string text = "Critical Error [CrawlClass-14]\nReport back to the developers.";
    EXPECT_EQ(messages.shown[0], (std::pair<std::string, std::string>{"Critical Error", text}));
    EXPECT_NE(test_support::read_file("Default.log").find(text), std::string::npos);
    EXPECT_EQ(crawl::CrawlClass::instance().Done_Count(), 2u);
}

TEST_F(CrawlSessionTest, NothingToDoFinishesAtOnce) {
    crawl::CrawlClass& s = crawl::CrawlClass::instance();
    ASSERT_TRUE(s.Start_Crawl(&owner_, "", crawl::kScopeNone, 2));
    EXPECT_FALSE(s.Run_Crawl());
    EXPECT_EQ(owner_.finished, 1);
    EXPECT_EQ(s.Owner(), nullptr);
}

TEST_F(CrawlSessionTest, ProbesAndPartialFetches) {
    server_.route("/probe.mp3", FixtureServer::answer(200, "x"));
    server_.route("/image.jpg", FixtureServer::answer(200, std::string(20000, 'j')));
    crawl::CrawlClass& s = crawl::CrawlClass::instance();
    ASSERT_TRUE(s.Start_Crawl(&owner_, "", crawl::kScopeNone, 2));
    add("/probe.mp3", 0, crawl::kLinkProbeHead);
    add("/image.jpg", 0, crawl::kLinkFetchStart);
    s.Run_Crawl();
    ASSERT_TRUE(pump());
    std::vector<std::string> got = requested();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"GET /image.jpg", "HEAD /probe.mp3"}));
    EXPECT_EQ(owner_.arrived.size(), 2u);
}

TEST_F(CrawlSessionTest, ALinkThatCannotStartFailsAfterItsPagesHarvest) {
    // The link without a host name fails as soon as it is followed, in the
    // middle of the page; the owner hears of it once the page's links are
    // all through. An ftp link is not even harvested.
    server_.route("/list.html", page("<a href=ftp://127.0.0.1/pub/>ftp</a>"
                                     "<a href=http://:80/pub/>none</a><a href=b.mp3>b</a>"));
    ASSERT_TRUE(crawl({"/list.html"}));
    const std::string base = server_.url("/");
    EXPECT_EQ(owner_.events,
              (std::vector<std::string>{"found http://:80/pub/", "found " + base + "b.mp3",
                                        "failed http://:80/pub/"}));
    EXPECT_EQ(owner_.finished, 1);
}

TEST_F(CrawlSessionTest, AnAddressTheClientCannotServeEndsAsFailed) {
    crawl::CrawlClass& s = crawl::CrawlClass::instance();
    ASSERT_TRUE(s.Start_Crawl(&owner_, "", crawl::kScopeNone, 2));
    crawl::CrawlPage p;
    p.url.set("ftp://127.0.0.1/file.mp3");
    s.Add_Link(p);
    s.Run_Crawl();
    EXPECT_EQ(owner_.failed.size(), 1u);
    EXPECT_EQ(owner_.finished, 1);
}

}  // namespace

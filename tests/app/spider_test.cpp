#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/job_control.h"
#include "app/link_jobs.h"
#include "app/spider_owner.h"
#include "app/status.h"
#include "crawl/crawl_session.h"
#include "crawl/media_types.h"
#include "net/http_client.h"
#include "platform/message_loop.h"
#include "project/project_file.h"
#include "project/settings_tables.h"
#include "project/spider_lists.h"
#include "tests/app/job_test.h"
#include "tests/support/other_host_server.h"

using test_support::read_file;

namespace {

using test_support::FixtureServer;

// Spider crawls of small sites on 127.0.0.1: what is fetched, listed and
// found.
class SpiderTest : public test_support::JobTest {
  protected:
    void SetUp() override {
        JobTest::SetUp();
        project::preferences().connections = 1;  // one transfer at a time: a fixed order
        project::reset_project_parameters(std::nullopt);
        app::clear_spider_lists();
        front_.on_spider_file = [this](const project::SpiderEntry& e) {
            shown_.push_back(e.node.url);
        };
    }

    void page(FixtureServer& server, const std::string& path, const std::string& body) {
        server.route(path, FixtureServer::answer(200, "<html><body>" + body + "</body></html>",
                                                 "Content-Type: text/html\r\n"));
    }
    void page(const std::string& path, const std::string& body) { page(server_, path, body); }
    void file(const std::string& path) {
        server_.route(path, FixtureServer::answer(200, "ID3", "Content-Type: audio/mpeg\r\n"));
    }

    // Runs a spider crawl from the path; true when it ended by itself.
    // Runs the job of the kind to its end; true when it ended by itself.
    bool run(const app::JobRequest& request) {
        if (!app::start_job(request)) return app::running_job() == app::JobKind::kNone;
        return wait_for_job();
    }

    bool spider(const std::string& path, int32_t limit, int32_t depth) {
        project::ProjectParameters& p = project::project_parameters();
        p.curl = url(path);
        p.limit = limit;
        p.depth = depth;
        EXPECT_TRUE(app::start_job(app::job_request(app::JobKind::kSpider)));
        return wait_for_job();
    }

    std::string url(const std::string& path) const { return server_.url(path); }

    static std::vector<std::string> paths(const FixtureServer& server) {
        std::vector<std::string> lines;
        for (const std::string& r : server.requests()) {
            // A transfer cancelled before its request leaves an empty one.
            if (r.size() > 4) lines.push_back(r.substr(4, r.find(" HTTP/") - 4));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::vector<std::string> fetched() const { return paths(server_); }

    static std::vector<std::string> urls(const project::SpiderList& list) {
        std::vector<std::string> out;
        for (const auto& e : list.entries) out.push_back(e->node.url);
        return out;
    }

    std::vector<std::string> shown_;
};

TEST_F(SpiderTest, ScopeModesDecideWhichPagesAreFetched) {
    FixtureServer far;
    page(far, "/far.html", "far away");
    page("/music/index.html",
         "<a href=a.html>A</a><a href=sub/b.html>B</a>"
         "<a href=/other/c.html>C</a><a href=" +
             far.url("/far.html") + ">Far</a>");
    page("/music/a.html", "<a href=deep.html>Deep</a>");
    page("/music/deep.html", "bottom");
    page("/music/sub/b.html", "b");
    page("/other/c.html", "c");
    struct Case {
        int32_t limit;
        int32_t depth;
        std::vector<std::string> pages;
        bool far;
    };
    const std::vector<Case> cases = {
        {crawl::kScopeStartOnly, 5, {"/music/index.html"}, false},
        {crawl::kScopeDirectory,
         5,
         {"/music/a.html", "/music/deep.html", "/music/index.html"},
         false},
        {crawl::kScopeDirectory, 1, {"/music/a.html", "/music/index.html"}, false},
        {crawl::kScopePath,
         5,
         {"/music/a.html", "/music/deep.html", "/music/index.html", "/music/sub/b.html"},
         false},
        {crawl::kScopeDomain,
         5,
         {"/music/a.html", "/music/deep.html", "/music/index.html", "/music/sub/b.html",
          "/other/c.html"},
         false},
        {crawl::kScopeNone,
         5,
         {"/music/a.html", "/music/deep.html", "/music/index.html", "/music/sub/b.html",
          "/other/c.html"},
         true},
    };
    std::size_t seen = 0;
    std::size_t far_seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + " depth " + std::to_string(c.depth));
        app::clear_spider_lists();
        ASSERT_TRUE(spider("/music/index.html", c.limit, c.depth));
        // The requests of this run only: the server keeps them all.
        std::vector<std::string> all = server_.requests();
        std::vector<std::string> mine;
        for (std::size_t i = seen; i < all.size(); ++i) {
            mine.push_back(all[i].substr(4, all[i].find(" HTTP/") - 4));
        }
        std::sort(mine.begin(), mine.end());
        EXPECT_EQ(mine, c.pages);
        seen = all.size();
        EXPECT_EQ(far.requests().size() - far_seen, c.far ? 1u : 0u);
        far_seen = far.requests().size();
        // Page links are listed whether they are in scope or not.
        if (c.limit == crawl::kScopeStartOnly) {
            EXPECT_EQ(project::link_list().size(), 4u);
        }
    }
}

// What robots.txt kept out is counted apart from what failed, by reason.
TEST_F(SpiderTest, SkippedPagesAreCountedByReasonNotAsBad) {
    project::preferences().robots = 1;
    server_.route("/robots.txt", FixtureServer::answer(200, "User-agent: *\nDisallow: /no\n"));
    page("/index.html", "<a href=/a.html>A</a><a href=/no.html>No</a><a href=/no2.html>No</a>");
    page("/a.html", "<a href=/no.html>No</a><a href=/deeper.html>D</a>");
    ASSERT_TRUE(spider("/index.html", crawl::kScopeDomain, 1));
    EXPECT_EQ(fetched(), (std::vector<std::string>{"/a.html", "/index.html", "/robots.txt"}));
    EXPECT_EQ(app::search_counters().bad, 0);
    EXPECT_EQ(app::counter_view().skipped, 3);
    EXPECT_EQ(app::skipped_summary(app::search_counters()), "robots 2, depth 1");
}

TEST_F(SpiderTest, AShareLinkToAnotherHostIsNotTheSite) {
    // The share page lives on another host, and its query names the start
    // page: the domain and path scopes must not take it for the site.
    test_support::OtherHostServer other("<a href=/shared.html>shared</a>");
    ASSERT_TRUE(other.listening());
    const std::string share = other.url("/share.html?u=" + url("/music/index.html"));
    page("/music/index.html", "<a href=a.html>A</a><a href=\"" + share + "\">Share</a>");
    page("/music/a.html", "a");
    const struct {
        int32_t limit;
        std::size_t other_requests;
    } cases[] = {
        {crawl::kScopeDomain, 0},
        {crawl::kScopePath, 0},
        {crawl::kScopeNone, 2},  // the share page and the page it links
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        app::clear_spider_lists();
        ASSERT_TRUE(spider("/music/index.html", c.limit, 5));
        EXPECT_EQ(other.request_lines().size() - seen, c.other_requests);
        seen = other.request_lines().size();
        // The share link is listed among the page links all the same.
        const std::vector<std::string> listed = urls(project::link_list());
        EXPECT_NE(std::find(listed.begin(), listed.end(), share), listed.end());
    }
    EXPECT_EQ(fetched(), (std::vector<std::string>{"/music/a.html", "/music/a.html",
                                                   "/music/a.html", "/music/index.html",
                                                   "/music/index.html", "/music/index.html"}));
}

TEST_F(SpiderTest, CrawlAndExtractTextsFilterPages) {
    page("/index.html", "jazz and blues <a href=/a.html>A</a><a href=/top.mp3>Top</a>");
    page("/a.html", "only blues here <a href=/b.html>B</a><a href=/a.mp3>Song</a>");
    page("/b.html", "jazz <a href=/b.mp3>B song</a>");
    file("/top.mp3");
    project::ProjectParameters& p = project::project_parameters();
    p.crawl = "jazz";
    ASSERT_TRUE(spider("/index.html", crawl::kScopeDomain, 5));
    // a.html lacks "jazz": its files are reported, its links not followed.
    EXPECT_EQ(fetched(), (std::vector<std::string>{"/a.html", "/index.html"}));
    EXPECT_EQ(urls(project::file_list()),
              (std::vector<std::string>{url("/top.mp3"), url("/a.mp3")}));

    p.crawl.reset();
    p.extract = "jazz";
    app::clear_spider_lists();
    shown_.clear();
    ASSERT_TRUE(spider("/index.html", crawl::kScopeDomain, 5));
    // Every page is followed; only pages with "jazz" report their files.
    EXPECT_EQ(shown_, (std::vector<std::string>{url("/top.mp3"), url("/b.mp3")}));
    EXPECT_EQ(app::search_counters().files, 2);
    EXPECT_EQ(app::search_counters().visited, 3);
}

TEST_F(SpiderTest, LinkListOrderIgnoreListAndFoundFileCounters) {
    page("/index.html",
         "<a href=/plain.html>Plain</a><a href=/best.html>Best MP3 downloads</a>"
         "<a href=/skip/x.html>Skipped</a><a href=/live.html>Live</a>"
         "<a href=/rock.html>Other</a>");
    page("/plain.html", "<a href=/p.mp3>P</a>");
    page("/best.html", "best");
    page("/live.html", "live");
    page("/rock.html", "rock");
    page("/skip/x.html", "never");
    project::ProjectParameters& p = project::project_parameters();
    p.ignore = "/SKIP/\r\n\r\n  nothing-matches  ";
    p.keywords = "rock,-live";
    ASSERT_TRUE(spider("/index.html", crawl::kScopeDomain, 5));
    const std::vector<std::string> got = fetched();
    EXPECT_EQ(std::count(got.begin(), got.end(), "/skip/x.html"), 0);
    // The keyword and "MP3" names come first (the later one in front); the
    // NOT term does not bring "live" forward.
    EXPECT_EQ(urls(project::link_list()),
              (std::vector<std::string>{url("/rock.html"), url("/best.html"), url("/plain.html"),
                                        url("/live.html")}));
    ASSERT_EQ(project::link_list().size(), 4u);
    const project::SpiderEntry& plain = project::link_list()[2];
    EXPECT_EQ(plain.files_found, 1u);
    EXPECT_EQ(plain.node.status, app::kStatusFilesFound);
    EXPECT_EQ(plain.node.marked, 1);
    EXPECT_EQ(project::link_list().front().files_found, 0u);
}

TEST_F(SpiderTest, LinkListShedsLinksThatLedToNoFile) {
    std::string body = "<a href=/first.html>First</a>";
    for (int i = 0; i < 214; ++i) body += "<a href=/p" + std::to_string(i) + ".html>p</a>";
    page("/index.html", body);
    ASSERT_TRUE(spider("/index.html", crawl::kScopeStartOnly, 2));
    // 215 listed; at the 207th and at the 215th the eight oldest after the
    // head went.
    ASSERT_EQ(project::link_list().size(), 199u);
    EXPECT_EQ(project::link_list().front().node.url, url("/first.html"));
    EXPECT_EQ(project::link_list()[1].node.url, url("/p16.html"));
    EXPECT_EQ(app::search_counters().examined, 215);
}

TEST_F(SpiderTest, FileFoundTwiceInAnyCaseIsListedOnce) {
    std::string body = "<a href=/a/Song.mp3>1</a><a href=/b.html>b</a>";
    // Enough files that the oldest are shed from the list before the
    // first one is met again.
    for (int i = 0; i < 210; ++i) body += "<a href=/f" + std::to_string(i) + ".wav>f</a>";
    page("/index.html", body);
    page("/b.html", "<a href=/A/SONG.MP3>again</a><a href=/f0.wav>again</a><a href=/x.mid>x</a>");
    ASSERT_TRUE(spider("/index.html", crawl::kScopeDomain, 5));
    EXPECT_EQ(shown_.size(), 212u);
    EXPECT_EQ(app::search_counters().files, 212);
    EXPECT_EQ(std::count(shown_.begin(), shown_.end(), url("/A/SONG.MP3")), 0);
    EXPECT_LE(project::file_list().size(), app::kFileListKeep + 1);
    ASSERT_FALSE(project::file_list().empty());
    EXPECT_EQ(project::file_list().back().node.url, url("/x.mid"));
    EXPECT_EQ(project::file_list().back().node.name, "x.mid");
    EXPECT_EQ(project::file_list().back().node.source, url("/b.html"));
}

TEST_F(SpiderTest, PagesAreMetFirstAlongTheirShortestPath) {
    // In address order c.html would first be met through a and b at depth
    // 3, where its link to d.html lies beyond the maximum; served nearest
    // the start first, q.html reaches it at depth 2 and it is fetched once.
    page("/index.html", "<a href=/a.html>a</a><a href=/q.html>q</a>");
    page("/a.html", "<a href=/b.html>b</a>");
    page("/b.html", "<a href=/c.html>c</a>");
    page("/c.html", "<a href=/d.html>d</a>");
    page("/q.html", "<a href=/c.html>c</a>");
    page("/d.html", "<a href=/d.mp3>d</a>");
    ASSERT_TRUE(spider("/index.html", crawl::kScopeDomain, 3));
    EXPECT_EQ(fetched(), (std::vector<std::string>{"/a.html", "/b.html", "/c.html", "/d.html",
                                                   "/index.html", "/q.html"}));
    EXPECT_EQ(shown_, (std::vector<std::string>{url("/d.mp3")}));
    EXPECT_EQ(crawl::CrawlClass::instance().Refetch_Count(), 0u);
}

TEST_F(SpiderTest, PageMetAgainCloserToTheStartReachesWhatDepthHadCut) {
    // The shorter path's page is slow: c.html is done at depth 3 through a
    // and b before slow.html links it at depth 2, so it is fetched again
    // for the link the depth had cut.
    project::preferences().connections = 2;
    page("/index.html", "<a href=/a.html>a</a><a href=/slow.html>s</a>");
    page("/a.html", "<a href=/b.html>b</a>");
    page("/b.html", "<a href=/c.html>c</a>");
    page("/c.html", "<a href=/d.html>d</a>");
    page("/d.html", "<a href=/d.mp3>d</a>");
    test_support::Route slow{
        {FixtureServer::answer(200, "<a href=/c.html>c</a>", "Content-Type: text/html\r\n")}};
    slow.behaviour = test_support::Behaviour::Held;
    server_.route("/slow.html", slow);
    project::ProjectParameters& p = project::project_parameters();
    p.curl = url("/index.html");
    p.limit = crawl::kScopeDomain;
    p.depth = 3;
    ASSERT_TRUE(app::start_job(app::job_request(app::JobKind::kSpider)));
    // Released once index, a, b and c have arrived.
    ASSERT_TRUE(wait_for_job([&] {
        if (app::search_counters().visited == 4) server_.release("/slow.html");
    }));
    EXPECT_EQ(fetched(), (std::vector<std::string>{"/a.html", "/b.html", "/c.html", "/c.html",
                                                   "/d.html", "/index.html", "/slow.html"}));
    EXPECT_EQ(shown_, (std::vector<std::string>{url("/d.mp3")}));
    EXPECT_EQ(crawl::CrawlClass::instance().Refetch_Count(), 1u);
}

TEST_F(SpiderTest, CancelStopsFollowingAndFailedStartEndsTheJob) {
    ASSERT_TRUE(spider("/nothing-here.html", crawl::kScopeDomain, 2));
    EXPECT_EQ(app::search_counters().bad, 1);
    EXPECT_EQ(app::search_counters().visited, 0);

    page("/index.html", "<a href=/a.html>a</a><a href=/b.html>b</a>");
    page("/a.html", "a");
    project::project_parameters().curl = url("/index.html");
    ASSERT_TRUE(app::start_job(app::job_request(app::JobKind::kSpider)));
    app::cancel_pressed();
    EXPECT_EQ(app::running_job(), app::JobKind::kNone);
    loop_.pump(50);
    EXPECT_TRUE(project::link_list().empty());
    const std::vector<std::string> got = fetched();
    EXPECT_EQ(std::count(got.begin(), got.end(), "/a.html"), 0);
}

TEST_F(SpiderTest, JobsOnTheSpidersLists) {
    page("/index.html",
         "<a href=/a.html>A</a><a href=/b.html>B</a><a href=/one.mp3>1</a>"
         "<a href=/gone.mp3>gone</a>");
    page("/a.html", "<a href=/two.mp3>2</a>");
    page("/b.html", "<a href=/three.mp3>3</a>");
    file("/one.mp3");
    file("/two.mp3");
    file("/three.mp3");
    server_.route("/gone.mp3", FixtureServer::answer(404, "not here"));
    ASSERT_TRUE(spider("/index.html", crawl::kScopeStartOnly, 2));
    EXPECT_EQ(project::file_list().size(), 2u);

    // A crawl from the marked page links (b.html only) adds what it finds.
    std::vector<project::ProjectNode*> marked;
    for (const auto& e : project::link_list().entries) {
        if (e->node.url == url("/b.html")) marked.push_back(&e->node);
    }
    ASSERT_TRUE(run(
        app::job_request(app::JobKind::kSpiderMarked, app::rows_of(project::link_list()), marked)));
    EXPECT_EQ(urls(project::file_list()),
              (std::vector<std::string>{url("/one.mp3"), url("/gone.mp3"), url("/three.mp3")}));

    // Verify every found file, then download them.
    std::vector<project::ProjectNode*> files;
    for (const auto& e : project::file_list().entries) files.push_back(&e->node);
    ASSERT_TRUE(run(app::job_request(app::JobKind::kVerifyFiles, files, files)));
    EXPECT_EQ(files[0]->status, app::kLinkOk);
    EXPECT_EQ(files[1]->status, app::kLinkFailed);
    EXPECT_EQ(files[2]->status, app::kLinkOk);

    std::string offered;
    front_.on_choose_directory = [&](const std::string& start) {
        offered = start;
        return std::optional<std::string>("chosen");
    };
    ASSERT_TRUE(run(app::job_request(app::JobKind::kDownloadFiles, files, {files[0], files[2]})));
    EXPECT_EQ(offered, "Download");
    EXPECT_EQ(read_file("chosen/one.mp3"), "ID3");
    EXPECT_EQ(read_file("chosen/three.mp3"), "ID3");
    EXPECT_FALSE(std::filesystem::exists("chosen/gone.mp3"));

    // Cancelling the folder chooser starts nothing; the next offer starts at
    // the last directory chosen.
    front_.on_choose_directory = [&](const std::string& start) {
        offered = start;
        return std::optional<std::string>();
    };
    const std::size_t requests = server_.requests().size();
    const std::size_t jobs = front_.started.size();
    EXPECT_FALSE(app::start_job(app::job_request(app::JobKind::kDownloadFiles, files, files)));
    EXPECT_EQ(app::running_job(), app::JobKind::kNone);
    EXPECT_EQ(offered, "chosen");
    EXPECT_EQ(server_.requests().size(), requests);
    EXPECT_EQ(front_.started.size(), jobs);  // nothing announced either
}

}  // namespace

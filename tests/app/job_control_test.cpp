/*
 * Drives app::start_job through whole jobs against the fixture server and checks what the
 * controller tells the test front end. Each case clears the front end's records and builds its
 * request, either by setting the project's start address or by adding nodes under the search root.
 * It then starts the job and pumps the loop until the front end hears that the job ended. Even a
 * request that starts nothing is expected to be announced once as started and once as ended, with
 * kNothingStarted. Routes that never answer keep a spider waiting, so refusals, status rows,
 * cancelling and connection limits can be checked while it runs.
 */
#include "app/job_control.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/link_jobs.h"
#include "app/preference_values.h"
#include "app/search_control.h"
#include "app/status.h"
#include "project/project_file.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "tests/app/job_test.h"

namespace {

using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::Route;
using Ended = std::pair<app::JobKind, app::JobOutcome>;

// The controller alone decides when a job has ended, and the front end
// hears of each job's start and end exactly once.
class JobControlTest : public test_support::JobTest {
  protected:
    void SetUp() override {
        JobTest::SetUp();
        // Clearing the project parameters leaves no start address behind from an earlier test; the
        // spider cases set or reset curl themselves.
        project::reset_project_parameters(std::nullopt);
        server_.route("/index.html", FixtureServer::answer(200, "<html>no links</html>",
                                                           "Content-Type: text/html\r\n"));
        server_.route("/a.mp3", FixtureServer::answer(200, "ID3", "Content-Type: audio/mpeg\r\n"));
    }

    // Adds a node of the given type under the search root, named by its path and addressed at the
    // fixture server, and returns the pointer that append_node gives back.
    project::ProjectNode* add(int16_t type, const std::string& path) {
        auto node = std::make_unique<project::ProjectNode>();
        node->type = type;
        node->name = path;
        node->url = server_.url(path);
        return project::append_node(project::search_root(), std::move(node));
    }
};

TEST_F(JobControlTest, EachJobIsAnnouncedOnceAndEndsWithItsOutcome) {
    struct Case {
        const char* what;
        std::function<app::JobRequest()> request;
        bool started;
        app::JobOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"a spider whose crawl finishes",
         [this] {
             project::project_parameters().curl = server_.url("/index.html");
             return app::job_request(app::JobKind::kSpider);
         },
         true, app::JobOutcome::kCompleted},
        {"a spider without a starting address",
         [] {
             project::project_parameters().curl.reset();
             return app::job_request(app::JobKind::kSpider);
         },
         false, app::JobOutcome::kNothingStarted},
        {"a verify job whose last connection goes",
         [this] {
             project::ProjectNode* n = add(project::kFileLink, "/a.mp3");
             return app::job_request(app::JobKind::kVerify, {n}, {n});
         },
         true, app::JobOutcome::kCompleted},
        {"a download whose last connection goes",
         [this] {
             project::ProjectNode* n = add(project::kFileLink, "/a.mp3");
             app::JobRequest r = app::job_request(app::JobKind::kDownload, {n}, {n});
             r.directory = "dl";
             return r;
         },
         true, app::JobOutcome::kCompleted},
        {"a refresh with no URL link chosen",
         [this] {
             project::ProjectNode* n = add(project::kFileLink, "/a.mp3");
             return app::job_request(app::JobKind::kRefresh, {n}, {});
         },
         false, app::JobOutcome::kNothingStarted},
    };
    // The records are cleared for each case, so each expectation sees only that case's
    // announcements; wait_for_job must also return true for the cases that start nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        front_.started.clear();
        front_.ended.clear();
        const app::JobRequest request = c.request();
        EXPECT_EQ(app::start_job(request), c.started);
        ASSERT_TRUE(wait_for_job());
        // Expected exactly once, also for the two cases where start_job returns false.
        EXPECT_EQ(front_.started, std::vector<app::JobKind>{request.kind});
        EXPECT_EQ(front_.ended, (std::vector<Ended>{{request.kind, c.outcome}}));
        EXPECT_EQ(app::running_job(), app::JobKind::kNone);
    }
    // Checked after the loop: the download case wrote the served bytes into dl/a.mp3, under its
    // request's directory.
    EXPECT_EQ(test_support::read_file("dl/a.mp3"), "ID3");
}

TEST_F(JobControlTest, ARunningJobIsNotReplacedAndUnknownKindsStartNothing) {
    // A route that never answers keeps the spider waiting, so it is still the running job when the
    // verify request arrives.
    server_.route("/stall.html", Route{{""}, Behaviour::NeverAnswer});
    project::project_parameters().curl = server_.url("/stall.html");
    ASSERT_TRUE(app::start_job(app::job_request(app::JobKind::kSpider)));
    project::ProjectNode* n = add(project::kFileLink, "/a.mp3");
    EXPECT_FALSE(app::start_job(app::job_request(app::JobKind::kVerify, {n}, {n})));
    EXPECT_EQ(n->marked, 0);  // the refused request changed nothing
    EXPECT_EQ(app::running_job(), app::JobKind::kSpider);
    // The cancelled outcome is checked without pumping the loop, so cancel_pressed ends the job
    // and tells the front end before it returns.
    app::cancel_pressed();
    EXPECT_EQ(front_.ended,
              (std::vector<Ended>{{app::JobKind::kSpider, app::JobOutcome::kCancelled}}));

    // None of these numbers starts a job, and the started count stays at the spider's single
    // announcement, so a refused kind is not announced either.
    for (int number : {0, 5, 18, 28, -1}) {
        EXPECT_FALSE(app::start_job(app::job_request(static_cast<app::JobKind>(number))));
    }
    EXPECT_EQ(front_.started.size(), 1u);
}

TEST_F(JobControlTest, TheCrawlsConnectionTextsReachTheStatusRows) {
    server_.route("/stall.html", Route{{""}, Behaviour::NeverAnswer});
    project::project_parameters().curl = server_.url("/stall.html");
    std::vector<std::string> shown;
    front_.on_connection_row = [&shown](std::size_t, const std::string& text) {
        if (!text.empty()) shown.push_back(text);
    };
    ASSERT_TRUE(app::start_job(app::job_request(app::JobKind::kSpider)));
    // The first status slot already holds the waiting text right after start_job, before any loop
    // turn.
    EXPECT_EQ(app::status_slots()[0], "Waiting for response..");
    app::cancel_pressed();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Waiting for response..");
}

TEST_F(JobControlTest, PreferencesAreReadClampedAndTheOneRunCountLastsForItsJob) {
    project::preferences().connections = 3;
    server_.route("/stall.html", Route{{""}, Behaviour::NeverAnswer});
    project::project_parameters().curl = server_.url("/stall.html");
    app::JobRequest request = app::job_request(app::JobKind::kSpider);
    request.connections = 7;
    ASSERT_TRUE(app::start_job(request));
    // The request's own count of 7 overrides the preference of 3 while its job runs; after the
    // cancel the limit falls back to the preference.
    EXPECT_EQ(app::connection_limit(), 7);
    app::cancel_pressed();
    EXPECT_EQ(app::connection_limit(), 3);
    project::preferences().connections = 50;  // entered out of range
    // 50 comes back as 20, the highest limit these checks show.
    EXPECT_EQ(app::connection_limit(), 20);
    // The watchdog period follows timeout_ms within bounds: 10 rises to 2000, 4000 stays, and
    // 90000 falls to 64000.
    for (auto [entered, used] : {std::pair{10, 2000}, {4000, 4000}, {90000, 64000}}) {
        project::preferences().timeout_ms = entered;
        EXPECT_EQ(app::watchdog_period(), used) << entered;
    }
}

}  // namespace

/*
 * Checks the verify and refresh jobs against a local FixtureServer. Each test puts link rows under
 * folder_, marks some of them, and starts a job with start_job(job_request(...)) or
 * verify_node/refresh_node. It then waits with run() and reads each row's status, its marked flag
 * and verify_owner().outcome(). heads() shows which requests reached the server, and
 * search_counters() holds the bad and visited totals. One test also checks how the verify job
 * prunes the found-files database.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/download_jobs.h"
#include "app/job_control.h"
#include "app/link_jobs.h"
#include "app/preferences_form.h"
#include "app/status.h"
#include "app/verify_owner.h"
#include "crawl/crawl_session.h"
#include "crawl/found_files.h"
#include "crawl/ignore_store.h"
#include "crawl/media_types.h"
#include "net/http_client.h"
#include "platform/message_loop.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "tests/app/job_test.h"
#include "tests/support/silent_name_server.h"

namespace {

using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::Route;

// Verification of the links of a folder against a site on 127.0.0.1.
class VerifyTest : public test_support::JobTest {
  protected:
    // folder_ starts as the search root. Tests can point it elsewhere so that add() appends under
    // another node.
    void SetUp() override {
        JobTest::SetUp();
        folder_ = project::search_root();
    }

    // Each row starts at kStatusNotVerified | 0x10. A test can therefore see which status bits a
    // job changes and that 0x10 survives. The row is appended last under folder_.
    project::ProjectNode* add(int16_t type, const std::string& name, const std::string& url) {
        auto node = std::make_unique<project::ProjectNode>();
        node->type = type;
        node->name = name;
        node->url = url;
        node->status = project::kStatusNotVerified | 0x10;
        return project::append_node(folder_, std::move(node));
    }

    bool run() { return wait_for_job(); }

    // Each request is cut down to its request line without the protocol, such as "HEAD /a.mp3".
    // The lines are sorted because probes run at the same time and may arrive in any order.
    std::vector<std::string> heads() const {
        std::vector<std::string> out;
        for (const std::string& r : server_.requests())
            out.push_back(r.substr(0, r.find(" HTTP/")));
        std::sort(out.begin(), out.end());
        return out;
    }

    project::ProjectNode* folder_ = nullptr;
};

TEST_F(VerifyTest, OutcomesBecomeStatuses) {
    server_.route("/ok.mp3", FixtureServer::answer(200, ""));
    server_.route("/gone.mp3", FixtureServer::answer(404, ""));
    // The redirect is followed to /ok2.mp3, so this row ends answered. /loop.mp3 redirects to
    // itself and ends failed with HF_MOVED.
    server_.route("/moved.mp3", FixtureServer::answer(301, "", "Location: /ok2.mp3\r\n"));
    server_.route("/ok2.mp3", FixtureServer::answer(200, ""));
    server_.route("/loop.mp3", FixtureServer::answer(302, "", "Location: /loop.mp3\r\n"));
    // The header block never ends (a HEAD answer is whole at its end).
    server_.route("/stall.mp3",
                  Route{{"HTTP/1.0 200 OK\r\nContent-Length: 9\r\n"}, Behaviour::StallAfter});
    server_.route("/page.html", FixtureServer::answer(200, ""));
    net::http_set_tick(20);
    // A port nobody listens on: the connection is refused.
    const std::string refused = "http://127.0.0.1:1/nothing.mp3";
    struct Case {
        int16_t type;
        std::string path;
        uint16_t status;
        uint16_t outcome_bit;  // a flag the client reported, 0: none asked
    };
    const std::vector<Case> cases = {
        {project::kFileLink, "/ok.mp3", app::kStatusAnswered, net::HF_OK},
        {project::kFileLink, "/gone.mp3", app::kStatusFailed, net::HF_FAILED},
        {project::kFileLink, "/moved.mp3", app::kStatusAnswered, net::HF_OK},
        {project::kFileLink, "/loop.mp3", app::kStatusFailed, net::HF_MOVED},
        {project::kFileLink, "/stall.mp3", app::kStatusFailed, net::HF_TIMEOUT},
        {project::kUrlLink, "/page.html", app::kStatusAnswered, net::HF_OK},
        {project::kFileLink, "", app::kStatusFailed, net::HF_FAILED},
    };
    std::vector<project::ProjectNode*> nodes;
    nodes.reserve(cases.size());
    // A case with an empty path gets the refused address. Every other case gets its route on the
    // fixture server.
    for (const Case& c : cases)
        nodes.push_back(add(c.type, c.path, c.path.empty() ? refused : server_.url(c.path)));
    // Sub is selected but is a folder. The unmarked row is not selected at all, so it keeps its
    // starting status.
    project::ProjectNode* sub = add(project::kFolder, "Sub", "");
    project::ProjectNode* unmarked = add(project::kFileLink, "unmarked", server_.url("/ok.mp3"));
    std::vector<project::ProjectNode*> selected = nodes;
    selected.push_back(sub);
    app::mark_rows(app::rows_of(*folder_), selected, app::JobKind::kVerify);
    EXPECT_EQ(nodes[0]->status, 0x10);  // bit 7 cleared by the marking
    ASSERT_TRUE(
        app::start_job(app::job_request(app::JobKind::kVerify, app::rows_of(*folder_), selected)));
    // Right after the start, before any answer, every selected link already shows kStatusChecking.
    EXPECT_EQ(nodes[0]->status, app::kStatusChecking);
    ASSERT_TRUE(run());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(nodes[i]->status, cases[i].status);
        EXPECT_EQ(nodes[i]->marked, 0);
        EXPECT_NE(app::verify_owner().outcome(*nodes[i]) & cases[i].outcome_bit, 0);
    }
    // The job skips the folder and leaves both its status and its mark.
    EXPECT_EQ(sub->status, 0x10);  // passed over
    EXPECT_EQ(sub->marked, 1);
    EXPECT_EQ(unmarked->status, project::kStatusNotVerified | 0x10);
    // The bad rows are gone, loop, stall and refused, which makes 4. The visited rows are ok,
    // moved and page, which makes 3.
    EXPECT_EQ(app::search_counters().bad, 4);
    EXPECT_EQ(app::search_counters().visited, 3);
    // Only HEAD requests, and the folder and the unmarked row asked nothing.
    for (const std::string& h : heads()) EXPECT_EQ(h.rfind("HEAD ", 0), 0u) << h;
}

TEST_F(VerifyTest, RefreshReplacesAUrlLinksFilesAndWalksAFolder) {
    // All eight media kinds are switched on so that links in the list page count as files. The
    // last line of the test sets the media types back to the default for later tests.
    crawl::set_media_types(
        crawl::media_type_list(std::nullopt, {true, true, true, true, true, true, true, true}));
    server_.route("/list.html", FixtureServer::answer(200,
                                                      "<a href=/new.mp3>New</a>"
                                                      "<a href=/new.mp3>Again</a>"
                                                      "<a href=/page.html>Page</a>"));
    server_.route("/file.mp3", FixtureServer::answer(200, ""));
    project::ProjectNode* rock = add(project::kFolder, "Rock", "");
    folder_ = rock;
    project::ProjectNode* link = add(project::kUrlLink, "List", server_.url("/list.html"));
    // folder_ is pointed at the URL link so that Old is added as the link's child. It then goes
    // back to Rock.
    folder_ = link;
    add(project::kFileLink, "Old", server_.url("/old.mp3"));
    folder_ = rock;
    ASSERT_TRUE(app::refresh_node(*link));
    ASSERT_TRUE(run());
    EXPECT_EQ(link->status, app::kLinkOk);
    // The refresh replaces Old with the page's files. /new.mp3 appears twice but is added once,
    // under its first title, and /page.html is not added as a file.
    ASSERT_EQ(link->children.size(), 1u);
    EXPECT_EQ(link->children[0]->name, "New");
    EXPECT_EQ(link->children[0]->url, server_.url("/new.mp3"));
    EXPECT_EQ(link->children[0]->source, server_.url("/list.html"));

    // A folder: every child is refreshed; a file link is probed.
    project::ProjectNode* file = add(project::kFileLink, "File", server_.url("/file.mp3"));
    ASSERT_TRUE(app::refresh_node(*folder_));
    ASSERT_TRUE(run());
    EXPECT_EQ(file->status, app::kLinkOk);
    EXPECT_EQ(link->children.size(), 1u);  // what it has already is not added again
    crawl::set_media_types(std::nullopt);
}

TEST_F(VerifyTest, APageOnceTooLargeIsStillProbed) {
    server_.route("/big.html", FixtureServer::answer(200, ""));
    // big.html is recorded in the ignore store with a size of 200000. The store is closed before
    // verifying, and the row is still probed with a single HEAD.
    crawl::open_ignore_store();
    crawl::ignore_page(server_.url("/big.html"), 200000);
    crawl::close_ignore_store();
    project::ProjectNode* node = add(project::kUrlLink, "big", server_.url("/big.html"));
    ASSERT_TRUE(app::verify_node(*node));
    ASSERT_TRUE(run());
    EXPECT_EQ(node->status, app::kStatusAnswered);
    EXPECT_EQ(heads(), (std::vector<std::string>{"HEAD /big.html"}));
}

TEST_F(VerifyTest, UnknownHostFails) {
    // The loop's name servers are set to this server. The lookup for the host fails, and queries()
    // above 0 shows that the lookup did reach it.
    test_support::SilentNameServer names;
    ASSERT_TRUE(loop_.set_name_servers(names.address()));
    project::ProjectNode* node = add(project::kFileLink, "x", "http://no-such-host.test/x.mp3");
    ASSERT_TRUE(app::verify_node(*node));
    ASSERT_TRUE(run());
    EXPECT_EQ(node->status, app::kStatusFailed);
    EXPECT_EQ(app::verify_owner().outcome(*node), net::HF_FAILED);
    EXPECT_GT(names.queries(), 0);
    EXPECT_EQ(app::search_counters().bad, 1);
}

TEST_F(VerifyTest, RowsWithOneAddressShareOneProbe) {
    server_.route("/a.mp3", FixtureServer::answer(404, ""));
    project::ProjectNode* first = add(project::kFileLink, "one", server_.url("/a.mp3"));
    project::ProjectNode* second = add(project::kUrlLink, "two", server_.url("/a.mp3"));
    // The two rows share one address, so one HEAD is sent. Its failure is written to both rows,
    // and the mark on the second row is cleared as well.
    ASSERT_TRUE(app::start_job(
        app::job_request(app::JobKind::kVerify, app::rows_of(*folder_), {first, second})));
    ASSERT_TRUE(run());
    EXPECT_EQ(heads(), (std::vector<std::string>{"HEAD /a.mp3"}));
    EXPECT_EQ(first->status, app::kStatusFailed);
    EXPECT_EQ(second->status, app::kStatusFailed);
    EXPECT_EQ(second->marked, 0);
}

TEST_F(VerifyTest, AtMostTwentyProbesAtOnceAndCancelKeepsTheRest) {
    server_.route("*", Route{{""}, Behaviour::NeverAnswer});
    project::preferences().connections = 2;  // the user's limit does not apply here
    std::vector<project::ProjectNode*> nodes;
    nodes.reserve(25);
    // There are 25 rows against a server that never answers. kVerifyConnections probes open and
    // the 5 that are left wait in the crawl class's pending list.
    for (int i = 0; i < 25; ++i) {
        nodes.push_back(
            add(project::kFileLink, "f", server_.url("/f" + std::to_string(i) + ".mp3")));
    }
    ASSERT_TRUE(
        app::start_job(app::job_request(app::JobKind::kVerify, app::rows_of(*folder_), nodes)));
    EXPECT_EQ(net::http_connection_count(), app::kVerifyConnections);
    EXPECT_EQ(crawl::CrawlClass::instance().Pending_Count(), 5u);
    app::cancel_pressed();
    EXPECT_EQ(app::running_job(), app::JobKind::kNone);
    ASSERT_EQ(front_.ended.size(), 1u);
    EXPECT_EQ(front_.ended[0].second, app::JobOutcome::kCancelled);
    int failed = 0;
    int waiting = 0;
    // Cancelling ends the job as cancelled. The 20 probes in flight end failed and unmarked, while
    // the 5 waiting rows stay checking and marked.
    for (project::ProjectNode* n : nodes) {
        if (n->status == app::kStatusFailed && n->marked == 0) ++failed;
        if (n->status == app::kStatusChecking && n->marked != 0) ++waiting;
    }
    EXPECT_EQ(failed, 20);
    EXPECT_EQ(waiting, 5);
}

TEST_F(VerifyTest, NothingMarkedEndsAtOnceAndRemovedRowsAreLeftAlone) {
    project::ProjectNode* node = add(project::kFileLink, "a", server_.url("/a.mp3"));
    // With no rows selected, start_job returns false, no job runs, and the front end is told
    // kNothingStarted.
    EXPECT_FALSE(app::start_job(app::job_request(app::JobKind::kVerify, {node}, {})));
    EXPECT_EQ(app::running_job(), app::JobKind::kNone);
    ASSERT_EQ(front_.ended.size(), 1u);
    EXPECT_EQ(front_.ended[0].second, app::JobOutcome::kNothingStarted);

    server_.route("/a.mp3", Route{{""}, Behaviour::NeverAnswer});
    ASSERT_TRUE(app::verify_node(*node));
    project::remove_node(node);  // the answer must not reach the freed row
    app::cancel_pressed();
    EXPECT_EQ(app::running_job(), app::JobKind::kNone);
}

// "Auto Delete Invalid Links": a file link found invalid leaves the files
// database while the switch is on; a valid one, a namesake found at another
// address, and every link while the switch is off stay.
TEST_F(VerifyTest, AutoDeleteRemovesInvalidFileLinksFromTheFilesDatabase) {
    server_.route("/ok.mp3", FixtureServer::answer(200, ""));
    server_.route("/gone.mp3", FixtureServer::answer(404, ""));
    ASSERT_NE(crawl::Found_Files_Open(), nullptr);
    // A name already in the database is not stored again, so the second pass keeps what the first
    // pass left.
    const auto store = [](const std::string& name, const std::string& url) {
        if (!crawl::Found_Files()->Find(name.c_str()).Is_Null()) return;
        crawl::CrawlPage page;
        page.name = name.c_str();
        page.url.set(url.c_str());
        page.source.set("http://site.test/list.html");
        EXPECT_FALSE(crawl::Store_Found_File(page).Is_Null()) << name;
    };
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        store("ok.mp3", server_.url("/ok.mp3"));
        store("gone.mp3", server_.url("/gone.mp3"));
        store("namesake.mp3", server_.url("/elsewhere.mp3"));
        app::PreferencesForm form = app::preferences_form();
        form.auto_delete = on;
        app::apply_preferences_form(form);
        // The namesake row points at /gone.mp3 and fails. Its database entry was stored with
        // /elsewhere.mp3, so the entry stays.
        std::vector<project::ProjectNode*> nodes = {
            add(project::kFileLink, "ok.mp3", server_.url("/ok.mp3")),
            add(project::kFileLink, "gone.mp3", server_.url("/gone.mp3")),
            add(project::kFileLink, "namesake.mp3", server_.url("/gone.mp3"))};
        ASSERT_TRUE(
            app::start_job(app::job_request(app::JobKind::kVerify, app::rows_of(*folder_), nodes)));
        ASSERT_TRUE(run());
        EXPECT_EQ(nodes[1]->status, app::kStatusFailed);
        const core::FlatFile* files = crawl::Found_Files();
        EXPECT_FALSE(files->Find("ok.mp3").Is_Null());
        EXPECT_EQ(files->Find("gone.mp3").Is_Null(), on);
        EXPECT_FALSE(files->Find("namesake.mp3").Is_Null());
        // The rows are removed at the end of each pass so the next pass starts with an empty
        // folder.
        for (project::ProjectNode* n : nodes) project::remove_node(n);
    }
    while (crawl::Found_Files() != nullptr) crawl::Found_Files_Close();
}

}  // namespace

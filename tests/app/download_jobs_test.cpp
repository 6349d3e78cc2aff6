#include "app/download_jobs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/job_control.h"
#include "app/status.h"
#include "crawl/crawl_session.h"
#include "net/http_client.h"
#include "platform/message_loop.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"
#include "tests/support/test_front_end.h"

namespace {

namespace fs = std::filesystem;
using app::DownloadMode;
using test_support::Behaviour;
using test_support::FixtureServer;
using test_support::read_file;
using test_support::Route;
using test_support::write_file;

// What the front end heard of one finished item.
struct Reported {
    // Null in a report when the node was removed, or its tree cleared, while the item was in the
    // job.
    project::ProjectNode* node = nullptr;
    std::string text;
    // kLinkOk, kLinkFailed, kLinkMoved or kLinkTimeout in the tests below, and 0 for a cancelled
    // item.
    uint16_t link_status = 0;
    // A path of the form "dl/name". It is empty for failed, timed-out and cancelled downloads.
    std::string file;
    // The final URL, which after a redirect is the target rather than the node's url.
    std::string url;
};

// Link jobs against sites on 127.0.0.1, downloading into "dl".
class DownloadJobsTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // Totals and counters are checked as absolute numbers, so each test starts from a reset
        // state.
        app::reset_app_state();
        // mkdir only returns 0 when it creates the folder, so each test starts with a fresh, empty
        // "dl".
        ASSERT_EQ(::mkdir("dl", 0755), 0);
        // Each event reaches the general handler first and the download engine second.
        net::http_init(&loop_, "Test",
                       [](int code, net::HttpConnection* c, long value, const char* text) {
                           app::on_network_event(code, c, value, text);
                           app::download_event(code, c, value, text);
                       });
        // link() appends to the search root by default, so the root must exist first.
        project::insert_search_root();
        // Tests that need more data at report time replace this hook, as
        // FourDownloadsFromOneHostStartThreeAtOnce does.
        app::download_hooks().item_finished = [this](const app::DownloadResult& r) {
            reported_.push_back({r.node, r.text, r.link_status, r.file, r.url});
        };
        // Keeps every status-line text with its connection slot, in the order shown.
        front_.on_connection_row = [this](std::size_t slot, const std::string& text) {
            rows_.emplace_back(slot, text);
        };
    }
    void TearDown() override {
        app::reset_app_state();
        DataDirTest::TearDown();
    }

    // The node is owned by the tree, and the pointer that append_node returns is kept for the
    // checks. When no parent is given, the node goes under the search root.
    project::ProjectNode* link(const std::string& name, const std::string& url,
                               int16_t type = project::kFileLink,
                               project::ProjectNode* parent = nullptr) {
        auto node = std::make_unique<project::ProjectNode>();
        node->name = name;
        node->url = url;
        node->type = type;
        return project::append_node(parent != nullptr ? parent : project::search_root(),
                                    std::move(node));
    }

    // Sets the job up and starts what the limits allow; the number started.
    int start(DownloadMode mode, const std::vector<project::ProjectNode*>& items) {
        // start_next_jobs returns true for each job it starts. It stops at the first refusal,
        // which comes from the per-host or total connection limit, the stop flag, or an empty
        // queue.
        app::start_download_engine(mode, items, "dl");
        int started = 0;
        while (app::start_next_jobs()) ++started;
        return started;
    }

    // Pumps until `count` items were reported (or ten seconds passed).
    bool wait_reported(std::size_t count) {
        // Returning false at the deadline lets ASSERT_TRUE fail rather than hang.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reported_.size() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop_.pump(20);
        }
        return true;
    }

    // Waits for one report per item, so it fits only jobs where every item is reported. Refresh
    // passes a folder over, so that test calls wait_reported itself.
    bool run(DownloadMode mode, const std::vector<project::ProjectNode*>& items) {
        start(mode, items);
        return wait_reported(items.size());
    }

    // Returns the first report whose URL ends with url_end, or nullptr. Reports arrive in
    // finishing order, so this finds an item regardless of order.
    const Reported* reported(const std::string& url_end) const {
        for (const Reported& r : reported_) {
            if (r.url.ends_with(url_end)) return &r;
        }
        return nullptr;
    }

    // Every entry of a directory, hidden ones too, sorted.
    static std::vector<std::string> entries(const std::string& directory) {
        // Sorted, so comparisons do not depend on the order the directory lists its entries.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(directory))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool row_shown(const std::string& text) const {
        return std::any_of(rows_.begin(), rows_.end(),
                           [&](const auto& row) { return row.second == text; });
    }

    // Requests the server read, as "METHOD /path".
    static std::vector<std::string> request_lines(const FixtureServer& server) {
        // Cuts the " HTTP/..." tail to leave the method and path. The list is sorted because
        // concurrent jobs reach the server in any order.
        std::vector<std::string> lines;
        for (const std::string& r : server.requests())
            lines.push_back(r.substr(0, r.find(" HTTP/")));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    platform::MessageLoop loop_;
    test_support::TestFrontEnd front_;
    FixtureServer server_;
    std::vector<Reported> reported_;
    std::vector<std::pair<std::size_t, std::string>> rows_;
};

TEST_F(DownloadJobsTest, DownloadWritesTheNextFreeNumberedName) {
    const std::string answer = FixtureServer::answer(200, "ID3 new song");
    server_.route("/music/song.mp3", answer);
    // song.mp3 and song(2).mp3 are already taken, so the next free name is song(3).mp3 and both
    // old files stay untouched.
    write_file("dl/song.mp3", "one");
    write_file("dl/song(2).mp3", "two");
    project::ProjectNode* song = link("Song", server_.url("/music/song.mp3"));
    ASSERT_TRUE(run(DownloadMode::kDownloadItems, {song}));

    ASSERT_EQ(reported_.size(), 1u);
    const Reported& r = reported_[0];
    EXPECT_EQ(r.node, song);
    EXPECT_EQ(r.file, "dl/song(3).mp3");
    // The byte count is the size of the whole answer, headers included, while the file holds only
    // the body "ID3 new song".
    EXPECT_EQ(r.text, "Downloaded " + std::to_string(answer.size()) + " bytes");
    EXPECT_EQ(r.link_status, app::kLinkOk);
    EXPECT_EQ(song->status, app::kLinkOk);
    EXPECT_EQ(read_file("dl/song(3).mp3"), "ID3 new song");
    EXPECT_EQ(read_file("dl/song.mp3"), "one");
    EXPECT_EQ(entries("dl"), (std::vector<std::string>{"song(2).mp3", "song(3).mp3", "song.mp3"}));
    // The waiting text is shown on the row before any data arrives, and the result text replaces
    // it at the end.
    EXPECT_TRUE(row_shown("Waiting for response.."));
    EXPECT_TRUE(row_shown(r.text));

    EXPECT_EQ(app::download_totals().done, 1);
    EXPECT_EQ(app::download_totals().bytes, static_cast<int64_t>(answer.size()));
    // A successful download also counts once as visited, with its bytes, in the search counters.
    EXPECT_EQ(app::search_counters().visited, 1);
    EXPECT_EQ(app::search_counters().bytes, static_cast<int64_t>(answer.size()));
    EXPECT_EQ(app::search_counters().bad, 0);
}

TEST_F(DownloadJobsTest, ConcurrentDownloadsOfOneNameAreNumberedInStartOrder) {
    // The answer for /a is held back until released, so b, which starts second, finishes first.
    server_.route("/a/song.mp3", Route{{FixtureServer::answer(200, "from a")}, Behaviour::Held});
    server_.route("/b/song.mp3", FixtureServer::answer(200, "from b"));
    project::ProjectNode* a = link("A", server_.url("/a/song.mp3"));
    project::ProjectNode* b = link("B", server_.url("/b/song.mp3"));
    // Two jobs to one host both start, since the per-host limit is three.
    EXPECT_EQ(start(DownloadMode::kDownloadQueue, {a, b}), 2);
    // The second finishes first, yet the name the first one holds stays its.
    ASSERT_TRUE(wait_reported(1));
    EXPECT_EQ(reported_[0].node, b);
    // a was started first and keeps song.mp3, even though b finished earlier. So b gets the next
    // number.
    EXPECT_EQ(reported_[0].file, "dl/song(2).mp3");
    server_.release("/a/song.mp3");
    ASSERT_TRUE(wait_reported(2));
    EXPECT_EQ(reported_[1].file, "dl/song.mp3");
    EXPECT_EQ(read_file("dl/song.mp3"), "from a");
    EXPECT_EQ(read_file("dl/song(2).mp3"), "from b");
    EXPECT_EQ(entries("dl"), (std::vector<std::string>{"song(2).mp3", "song.mp3"}));
}

TEST_F(DownloadJobsTest, FinalNameTakenMeanwhileGetsTheNextNumber) {
    server_.route("/song.mp3", FixtureServer::answer(200, "downloaded"));
    project::ProjectNode* song = link("Song", server_.url("/song.mp3"));
    ASSERT_EQ(start(DownloadMode::kDownloadItems, {song}), 1);
    // A file now stands at the final name before any data has arrived. The engine takes the next
    // number instead of overwriting it.
    write_file("dl/song.mp3", "made by someone else");  // before any byte arrived
    ASSERT_TRUE(wait_reported(1));
    EXPECT_EQ(reported_[0].file, "dl/song(2).mp3");
    EXPECT_EQ(read_file("dl/song.mp3"), "made by someone else");
    EXPECT_EQ(read_file("dl/song(2).mp3"), "downloaded");
    EXPECT_EQ(entries("dl"), (std::vector<std::string>{"song(2).mp3", "song.mp3"}));
}

// Four items on one host: three start at once and the fourth waits for a free connection.
TEST_F(DownloadJobsTest, FourDownloadsFromOneHostStartThreeAtOnce) {
    std::vector<project::ProjectNode*> items;
    for (const char* name : {"a", "b", "c", "d"}) {
        server_.route(std::string("/") + name + ".mp3", FixtureServer::answer(200, name));
        items.push_back(link(name, server_.url(std::string("/") + name + ".mp3")));
    }
    std::vector<int> started_at_report;
    // Records the started total each time an item is reported. A 3 at the first report proves that
    // the fourth job started only after a completion.
    app::download_hooks().item_finished = [&](const app::DownloadResult& r) {
        started_at_report.push_back(app::download_totals().started);
        reported_.push_back({r.node, r.text, r.link_status, r.file, r.url});
    };
    // The connection count matches the three started jobs, and a further start_next_jobs call
    // refuses.
    EXPECT_EQ(start(DownloadMode::kDownloadQueue, items), 3);
    EXPECT_EQ(net::http_connection_count(), 3);
    EXPECT_FALSE(app::start_next_jobs());
    ASSERT_TRUE(wait_reported(4));
    // The fourth started only after the first had completed.
    EXPECT_EQ(started_at_report.front(), 3);
    EXPECT_EQ(app::download_totals().started, 4);
    EXPECT_EQ(entries("dl"), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
    EXPECT_EQ(read_file("dl/d.mp3"), "d");
}

TEST_F(DownloadJobsTest, TwentyConnectionsAtMost) {
    FixtureServer busy;
    busy.route("*", Route{{""}, Behaviour::NeverAnswer});
    // Nineteen unanswered fetches to another server hold connections open, so only one more fits
    // under the total of 20.
    for (int i = 0; i < 19; ++i) {
        ASSERT_NE(
            net::http_fetch(busy.url("/p" + std::to_string(i)).c_str(), "", 0, nullptr, nullptr),
            nullptr);
    }
    server_.route("*", Route{{""}, Behaviour::NeverAnswer});
    std::vector<project::ProjectNode*> items = {link("a", server_.url("/a.mp3")),
                                                link("b", server_.url("/b.mp3"))};
    // Only one of the two verify jobs starts, because the total limit of twenty connections is
    // already reached.
    EXPECT_EQ(start(DownloadMode::kVerifyLinks, items), 1);
    EXPECT_EQ(net::http_connection_count(), 20);
    EXPECT_FALSE(app::start_next_jobs());
}

TEST_F(DownloadJobsTest, NothingStartsWhileTheJobIsStopped) {
    server_.route("*", FixtureServer::answer(200, "x"));
    // While the crawl stop flag is set, start starts nothing and opens no connection.
    crawl::set_crawl_stop(true);
    EXPECT_EQ(start(DownloadMode::kDownloadItems, {link("a", server_.url("/a.mp3"))}), 0);
    EXPECT_EQ(net::http_connection_count(), 0);
    crawl::set_crawl_stop(false);
    // Once the flag is cleared, a single start_next_jobs call picks the waiting item up.
    EXPECT_TRUE(app::start_next_jobs());
    ASSERT_TRUE(wait_reported(1));
    EXPECT_EQ(entries("dl"), (std::vector<std::string>{"a.mp3"}));
}

TEST_F(DownloadJobsTest, RedirectedDownloadEndsInTheFirstTarget) {
    server_.route("/old.mp3", FixtureServer::answer(302, "<html>moved to new.mp3</html>",
                                                    "Location: /new.mp3\r\n"));
    const std::string final_answer = FixtureServer::answer(200, "NEW BODY");
    server_.route("/new.mp3", final_answer);
    // Runs in both queue and item modes, each with a new node for the same URL.
    for (DownloadMode mode : {DownloadMode::kDownloadQueue, DownloadMode::kDownloadItems}) {
        SCOPED_TRACE(static_cast<int>(mode));
        reported_.clear();
        rows_.clear();
        project::ProjectNode* item = link("Old", server_.url("/old.mp3"));
        ASSERT_TRUE(run(mode, {item}));
        const Reported& r = reported_[0];
        // The file is named after the first URL while holding the redirect target's body. The
        // reported URL is the target.
        EXPECT_EQ(r.file, "dl/old.mp3");
        EXPECT_EQ(r.url, server_.url("/new.mp3"));
        EXPECT_EQ(r.text, "Downloaded " + std::to_string(final_answer.size()) + " bytes");
        EXPECT_EQ(read_file("dl/old.mp3"), "NEW BODY");
        EXPECT_EQ(entries("dl"), (std::vector<std::string>{"old.mp3"}));
        // The moved text stood on the status line until the new attempt ended.
        auto moved = std::find_if(rows_.begin(), rows_.end(),
                                  [](const auto& row) { return row.second == "Moved (302)"; });
        auto done = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const auto& row) { return row.second == r.text; });
        EXPECT_LT(moved, done);
        // Removing the file lets the second mode write old.mp3 again instead of old(2).mp3.
        fs::remove("dl/old.mp3");
    }
}

TEST_F(DownloadJobsTest, FailedDownloadsLeaveNoFile) {
    server_.route("/missing.mp3", FixtureServer::answer(404, "<html>Not here</html>"));
    server_.route("/gone.mp3", FixtureServer::answer(302, "moved", "Location: /missing.mp3\r\n"));
    // A redirect to itself: the test expects it to end as Moved (302) with kLinkMoved rather than
    // as a failure.
    server_.route("/loop.mp3", FixtureServer::answer(302, "moved", "Location: /loop.mp3\r\n"));
    project::ProjectNode* missing = link("Missing", server_.url("/missing.mp3"));
    project::ProjectNode* gone = link("Gone", server_.url("/gone.mp3"));
    project::ProjectNode* loop = link("Loop", server_.url("/loop.mp3"));
    // A non-HTTP scheme fails without a status, so it is reported as "Download Failed (0)".
    project::ProjectNode* nowhere = link("Nowhere", "ftp://127.0.0.1/x.mp3");
    // The server closes after 3 of the 9,000 bytes it announced.
    server_.route("/cut.mp3", "HTTP/1.0 200 OK\r\nContent-Length: 9000\r\n\r\nID3");
    // The answer promises 9000 bytes but sends only "ID3", so the 200 is reported as a failure.
    project::ProjectNode* cut = link("Cut", server_.url("/cut.mp3"));
    ASSERT_TRUE(run(DownloadMode::kDownloadQueue, {missing, gone, loop, nowhere, cut}));

    struct Case {
        project::ProjectNode* node;
        const char* text;
        uint16_t link_status;
    };
    // A redirect to a 404 reports the 404 of the target. The report for each node and the node's
    // own status must agree.
    for (const Case& c : std::vector<Case>{{missing, "Download Failed (404)", app::kLinkFailed},
                                           {gone, "Download Failed (404)", app::kLinkFailed},
                                           {loop, "Moved (302)", app::kLinkMoved},
                                           {nowhere, "Download Failed (0)", app::kLinkFailed},
                                           {cut, "Download Failed (200)", app::kLinkFailed}}) {
        auto r = std::find_if(reported_.begin(), reported_.end(),
                              [&](const Reported& x) { return x.node == c.node; });
        ASSERT_NE(r, reported_.end()) << c.text;
        EXPECT_EQ(r->text, c.text) << c.node->name;
        EXPECT_EQ(r->link_status, c.link_status) << c.node->name;
        EXPECT_EQ(c.node->status, c.link_status) << c.node->name;
        EXPECT_EQ(r->file, "") << c.node->name;
    }
    EXPECT_TRUE(entries("dl").empty());
    // All five count as failed and bad, and none as visited. No file is left in "dl".
    EXPECT_EQ(app::download_totals().failed, 5);
    EXPECT_EQ(app::search_counters().bad, 5);
    EXPECT_EQ(app::search_counters().visited, 0);
}

TEST_F(DownloadJobsTest, TimedOutDownloadLeavesNoFile) {
    server_.route("/stall.mp3",
                  Route{{"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\npartial body"},
                        Behaviour::StallAfter});
    // The tick is set to 20 before the run, and the stalled answer is then reported as "Download
    // Timeout".
    net::http_set_tick(20);
    project::ProjectNode* item = link("Stall", server_.url("/stall.mp3"));
    ASSERT_TRUE(run(DownloadMode::kDownloadItems, {item}));
    EXPECT_EQ(reported_[0].text, "Download Timeout");
    EXPECT_EQ(reported_[0].link_status, app::kLinkTimeout);
    EXPECT_TRUE(entries("dl").empty());
}

TEST_F(DownloadJobsTest, CancelledDownloadsLeaveNoFileAndStartNoMore) {
    server_.route("*", Route{{"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\npartial body"},
                             Behaviour::StallAfter});
    std::vector<project::ProjectNode*> items;
    for (const char* name : {"a", "b", "c", "d"})
        items.push_back(link(name, server_.url(std::string("/") + name + ".mp3")));
    // Four items on one stalling host: three start and the fourth waits.
    ASSERT_EQ(start(DownloadMode::kDownloadQueue, items), 3);
    // Wait until all three wrote part of their bodies.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Pumps until three rows show "Downloading " text, which means each transfer wrote part of its
    // file, or until ten seconds have passed.
    while (std::count_if(rows_.begin(), rows_.end(),
                         [](const auto& row) { return row.second.starts_with("Downloading "); }) <
               3 &&
           std::chrono::steady_clock::now() < end)
        loop_.pump(20);
    ASSERT_EQ(entries("dl").size(), 3u);  // the partial files

    // The reports are checked right after the call, without pumping, so cancelling reports each
    // item at once.
    net::http_cancel_all();
    ASSERT_EQ(reported_.size(), 3u);
    for (const Reported& r : reported_) {
        EXPECT_EQ(r.text, "Cancelled");
        // A cancelled item gets link status 0, and its partial file is deleted.
        EXPECT_EQ(r.link_status, 0);
        EXPECT_EQ(r.node->status, 0);
        EXPECT_EQ(r.file, "");
    }
    EXPECT_TRUE(entries("dl").empty());
    EXPECT_EQ(net::http_connection_count(), 0);
    EXPECT_EQ(app::download_totals().cancelled, 3);
    EXPECT_EQ(app::download_totals().started, 3);
    EXPECT_FALSE(app::start_next_jobs());
}

TEST_F(DownloadJobsTest, StoppingTheEngineCancelsItsTransfers) {
    server_.route("*", Route{{""}, Behaviour::NeverAnswer});
    ASSERT_EQ(start(DownloadMode::kDownloadItems, {link("a", server_.url("/a.mp3"))}), 1);
    // The file is there as soon as the job starts, even though the server never answers.
    ASSERT_EQ(entries("dl").size(), 1u);
    // Stopping cancels the open transfer at once, deletes its file and returns the mode to kNone.
    app::stop_download_engine();
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0].text, "Cancelled");
    EXPECT_EQ(net::http_connection_count(), 0);
    EXPECT_TRUE(entries("dl").empty());
    EXPECT_EQ(app::download_mode(), DownloadMode::kNone);
    EXPECT_FALSE(app::start_next_jobs());
}

TEST_F(DownloadJobsTest, HostileFileNamesLandInsideTheDirectory) {
    server_.route("*", FixtureServer::answer(200, "payload"));
    // Encoded traversal, control bytes, empty and dot-only names, a query, and a name longer than
    // 255 characters.
    const std::vector<std::string> paths = {
        "/..",
        "/..%2F..%2Fescape.mp3",
        "/a%2F..%2Fb",
        "/%2e%2e",
        "/x%0D%0A%01name.mp3",
        "/",
        "/song.mp3%3F%23?query=../../up.mp3",
        "/" + std::string(300, 'n') + ".mp3",
    };
    std::vector<project::ProjectNode*> items;
    for (const std::string& p : paths) items.push_back(link(p, server_.url(p)));
    ASSERT_TRUE(run(DownloadMode::kDownloadQueue, items));

    const fs::path directory = fs::canonical("dl");
    for (const Reported& r : reported_) {
        SCOPED_TRACE(r.node->name);
        ASSERT_FALSE(r.file.empty()) << r.text;
        // Each file must sit directly in dl, hold the payload, and have a name of at most 255
        // characters with no control byte, DEL or backslash.
        EXPECT_EQ(fs::canonical(r.file).parent_path(), directory);
        EXPECT_EQ(read_file(r.file), "payload");
        const std::string name = fs::path(r.file).filename().string();
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F || ch == '\\';
        }));
    }
    // One distinct file per path, so no name collided, and no escape name appeared outside.
    EXPECT_EQ(entries("dl").size(), paths.size());
    for (const char* outside : {"escape.mp3", "b", "up.mp3", "../escape.mp3"})
        EXPECT_FALSE(test_support::file_exists(outside)) << outside;
}

TEST_F(DownloadJobsTest, VerifyingReportsEachAnswer) {
    server_.route("/ok.mp3", FixtureServer::answer(200, ""));
    server_.route("/missing.mp3", FixtureServer::answer(404, ""));
    server_.route("/moved.mp3", FixtureServer::answer(301, "", "Location: /elsewhere.mp3\r\n"));
    struct Case {
        const char* path;
        const char* text;
        uint16_t link_status;
    };
    const std::vector<Case> cases = {
        {"/ok.mp3", "OK", app::kLinkOk},
        {"/missing.mp3", "Failed (404)", app::kLinkFailed},
        {"/moved.mp3", "Moved (301)", app::kLinkMoved},
    };
    std::vector<project::ProjectNode*> items;
    for (const Case& c : cases) items.push_back(link(c.path, server_.url(c.path)));
    // Verifying sends HEAD requests only. A 301 is reported as Moved without being followed.
    ASSERT_TRUE(run(DownloadMode::kVerifyLinks, items));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Reported* r = reported(cases[i].path);
        ASSERT_NE(r, nullptr) << cases[i].path;
        EXPECT_EQ(r->node, items[i]);
        EXPECT_EQ(r->text, cases[i].text);
        EXPECT_EQ(r->link_status, cases[i].link_status);
        EXPECT_EQ(items[i]->status, cases[i].link_status);
    }
    // HEAD requests only, and the redirect is not followed.
    EXPECT_EQ(request_lines(server_),
              (std::vector<std::string>{"HEAD /missing.mp3", "HEAD /moved.mp3", "HEAD /ok.mp3"}));
    EXPECT_TRUE(entries("dl").empty());
    // Only the 200 counts as visited. Both the 404 and the 301 count as bad.
    EXPECT_EQ(app::search_counters().visited, 1);
    EXPECT_EQ(app::search_counters().bad, 2);
}

TEST_F(DownloadJobsTest, VerifyingReportsTimeOuts) {
    // The header block never ends (a HEAD answer is whole at its end).
    server_.route("/stall.mp3",
                  Route{{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n"}, Behaviour::StallAfter});
    // This host never answers at all, in contrast with the stalled header block above.
    server_.route("/silent.mp3", Route{{""}, Behaviour::NeverAnswer});
    net::http_set_tick(20);
    project::ProjectNode* stall = link("stall", server_.url("/stall.mp3"));
    project::ProjectNode* silent = link("silent", server_.url("/silent.mp3"));
    ASSERT_TRUE(run(DownloadMode::kVerifyLinks, {stall, silent}));
    EXPECT_EQ(reported("/stall.mp3")->text, "Timeout");
    EXPECT_EQ(stall->status, app::kLinkTimeout);
    // Nothing at all arrived: the client reports a plain failure then.
    EXPECT_EQ(reported("/silent.mp3")->text, "Failed (0)");
    // With no byte received, the failure has status 0 and the node gets kLinkFailed rather than
    // kLinkTimeout.
    EXPECT_EQ(silent->status, app::kLinkFailed);
}

TEST_F(DownloadJobsTest, RefreshFetchesUrlLinksAndProbesFiles) {
    server_.route("/page.html", FixtureServer::answer(302, "moved", "Location: /real.html\r\n"));
    server_.route("/real.html", FixtureServer::answer(200, "<a href=/x.mp3>x</a>"));
    server_.route("/broken.html", FixtureServer::answer(404, "no"));
    server_.route("/file.mp3", FixtureServer::answer(200, ""));
    project::ProjectNode* page = link("Page", server_.url("/page.html"), project::kUrlLink);
    project::ProjectNode* broken = link("Broken", server_.url("/broken.html"), project::kUrlLink);
    project::ProjectNode* file = link("File", server_.url("/file.mp3"));
    project::ProjectNode* folder = link("Folder", "", project::kFolder);

    std::vector<std::string> fetched;
    // Called only for URL links that ended in a 200. It gets the final URL and body after the
    // redirect, and the 404 page never reaches it.
    app::download_hooks().page_fetched = [&](project::ProjectNode& node,
                                             const net::HttpConnection& c) {
        fetched.push_back(node.name + " " + c.url + " " + std::string(c.body()));
    };
    // URL links are fetched with GET, the file link is probed with HEAD, and the folder is
    // skipped, so three reports are expected.
    start(DownloadMode::kRefresh, {page, broken, folder, file});
    ASSERT_TRUE(wait_reported(3));
    // The extra pump gives a fourth report time to show up if the folder were wrongly reported.
    loop_.pump(50);
    EXPECT_EQ(reported_.size(), 3u);  // the folder is passed over
    EXPECT_EQ(fetched, (std::vector<std::string>{"Page " + server_.url("/real.html") +
                                                 " <a href=/x.mp3>x</a>"}));
    EXPECT_EQ(page->status, app::kLinkOk);
    EXPECT_EQ(broken->status, app::kLinkFailed);
    EXPECT_EQ(reported("/broken.html")->text, "Failed (404)");
    EXPECT_EQ(file->status, app::kLinkOk);
    EXPECT_EQ(request_lines(server_),
              (std::vector<std::string>{"GET /broken.html", "GET /page.html", "GET /real.html",
                                        "HEAD /file.mp3"}));
}

TEST_F(DownloadJobsTest, RemovedItemsAreForgotten) {
    server_.route("*", FixtureServer::answer(200, "x"));
    auto favourites = std::make_unique<project::ProjectNode>();
    favourites->name = "Favourites";
    favourites->type = project::kFolder;
    project::ProjectNode* top = project::append_node(nullptr, std::move(favourites));
    project::ProjectNode* a = link("a", server_.url("/a.mp3"));
    project::ProjectNode* b = link("b", server_.url("/b.mp3"));
    project::ProjectNode* c = link("c", server_.url("/c.mp3"));
    project::ProjectNode* d = link("d", server_.url("/d.mp3"), project::kFileLink, top);
    ASSERT_EQ(start(DownloadMode::kDownloadQueue, {a, b, c, d}), 3);
    // a is already running, so its transfer still ends and writes dl/a.mp3, but its report carries
    // a null node.
    project::remove_node(a);    // running
    // d is still waiting under top, so removing the folder drops it before any request. The
    // request list shows no /d.mp3.
    project::remove_node(top);  // d waits, and goes with its folder
    ASSERT_TRUE(wait_reported(3));
    loop_.pump(50);
    ASSERT_EQ(reported_.size(), 3u);
    EXPECT_EQ(reported("/a.mp3")->node, nullptr);
    EXPECT_EQ(reported("/a.mp3")->file, "dl/a.mp3");  // its transfer still ended
    EXPECT_EQ(reported("/b.mp3")->node, b);
    EXPECT_EQ(request_lines(server_),
              (std::vector<std::string>{"GET /a.mp3", "GET /b.mp3", "GET /c.mp3"}));
}

TEST_F(DownloadJobsTest, ClearedTreeForgetsItsItemsOnly) {
    server_.route("*", FixtureServer::answer(200, "x"));
    project::ProjectNode outside;  // such as a found file of the spider
    outside.name = "outside";
    outside.url = server_.url("/outside.mp3");
    project::ProjectNode* inside = link("inside", server_.url("/inside.mp3"));
    // A node outside the tree can be given to the engine and is reported with its own pointer.
    ASSERT_EQ(start(DownloadMode::kDownloadItems, {inside, &outside}), 2);
    // Clearing the tree nulls only the node that was inside it. The outside node keeps its pointer
    // and gets its status.
    project::clear_tree();
    ASSERT_TRUE(wait_reported(2));
    EXPECT_EQ(reported("/inside.mp3")->node, nullptr);
    EXPECT_EQ(reported("/outside.mp3")->node, &outside);
    EXPECT_EQ(outside.status, app::kLinkOk);
    // The engine holds a pointer to the local node, so it is stopped before that node goes out of
    // scope.
    app::stop_download_engine();
}

TEST_F(DownloadJobsTest, ProgressAndErrorTextsReachTheStatusLines) {
    const std::string body(5000, 'z');
    server_.route("/big.mp3", FixtureServer::answer(200, body));
    project::ProjectNode* big = link("big", server_.url("/big.mp3"));
    ASSERT_TRUE(run(DownloadMode::kDownloadItems, {big}));
    std::vector<int> progress;
    for (const auto& [slot, text] : rows_) {
        if (text.starts_with("Downloading ")) {
            EXPECT_EQ(slot, 0u);
            // Drops the 12 characters of "Downloading " to read the byte count.
            progress.push_back(std::stoi(text.substr(12)));
        }
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The last count is larger than the 5000-byte body because the headers are counted too.
    EXPECT_GT(progress.back(), static_cast<int>(body.size()));  // headers included

    rows_.clear();
    // With two connections set, a text without a connection is shown on slots 0 and 1.
    project::preferences().connections = 2;
    app::download_event(net::NE_ERROR_TEXT, nullptr, 0, " Host Not Found");
    EXPECT_EQ(rows_, (std::vector<std::pair<std::size_t, std::string>>{{0, " Host Not Found"},
                                                                       {1, " Host Not Found"}}));
    rows_.clear();
    // Connecting and fatal events that carry no connection change no row.
    app::download_event(net::NE_CONNECTING, nullptr, 0, nullptr);
    app::download_event(net::NE_FATAL_TEXT, nullptr, 0, nullptr);
    EXPECT_TRUE(rows_.empty());
}

}  // namespace

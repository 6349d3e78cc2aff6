/*
 * Checks the demo music site: the catalogue read from a text file, the pages and files that
 * demo_answer returns for request paths, and a DemoSite serving them on 127.0.0.1. The fixture
 * writes a catalogue with a comment line and a malformed line, and loads it again for each test.
 * Pages changes its own copy of the catalogue. ServedOnLoopback sends a real request through the
 * HTTP client and pumps a MessageLoop until the store callback has filled a string with the
 * answer.
 */
#include "app/demo_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/http_client.h"
#include "platform/message_loop.h"
#include "rules/search_request.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::write_file;

class DemoSiteTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // The catalogue holds a "#" line and a line without "|" separators between three
        // well-formed entries. The Catalogue test expects a count of 3, so both of those lines are
        // passed over.
        write_file("catalogue.txt",
                   "# comment\nBlue Harbour|The Tidewaters|Morning Tide,Salt Wind\n"
                   "Rock and Roll Station|The Rivets|Station Rock,Roll Call\nbroken line\n"
                   "Night Train|Ella Marsh|Coal Smoke\n");
        catalogue_ = app::load_demo_catalogue("catalogue.txt");
    }
    // Each test gets a fresh copy, so the album that Pages appends does not reach the other tests.
    std::vector<app::DemoAlbum> catalogue_;
};

TEST_F(DemoSiteTest, Catalogue) {
    ASSERT_EQ(catalogue_.size(), 3u);
    // The slug is the lowercased title with spaces turned to hyphens, so "Rock and Roll Station"
    // becomes "rock-and-roll-station".
    EXPECT_EQ(catalogue_[1].slug, "rock-and-roll-station");
    EXPECT_EQ(catalogue_[1].tracks, (std::vector<std::string>{"Station Rock", "Roll Call"}));
    // Outer spaces are dropped and "!" is removed, so no hyphen stands at either end.
    EXPECT_EQ(app::demo_slug("  Live at the Roxy! "), "live-at-the-roxy");
}

TEST_F(DemoSiteTest, Pages) {
    // The query as a profile sends it: spaces became "+", then encoded.
    std::string request = rules::compose_search_request(
        "/search?q=$QUERY", std::string("harbour coal"), std::nullopt, std::nullopt);
    app::DemoAnswer results = app::demo_answer(catalogue_, request);
    EXPECT_EQ(results.status, 200);
    EXPECT_NE(results.body.find("<h1>Results</h1>"), std::string::npos);
    EXPECT_NE(results.body.find("<tr><td><a href=\"/album/blue-harbour\">"), std::string::npos);
    EXPECT_NE(results.body.find("<img src=\"/covers/blue-harbour.gif\""), std::string::npos);
    // The results page carries the offer link as well as the albums.
    EXPECT_NE(results.body.find("href=\"/ads/offer.html\""), std::string::npos);
    EXPECT_NE(results.body.find("/album/night-train\""), std::string::npos);
    EXPECT_EQ(results.body.find("/album/rock-and-roll-station"), std::string::npos);
    // Two hits fit on one page, so no "Next page" link is written.
    EXPECT_EQ(results.body.find("Next page"), std::string::npos);  // two albums: one page
    EXPECT_LT(results.body.find("Results"), results.body.find("End of results"));

    // Three albums a page; the rest through "Next page", before the end mark.
    app::DemoAnswer first = app::demo_answer(catalogue_, "/search?q=");
    // An empty query matches every album, Night Train included.
    EXPECT_NE(first.body.find("/album/night-train\""), std::string::npos);
    // Three albums fill one page exactly, so the link only appears once the fourth album is added.
    EXPECT_EQ(first.body.find("Next page"), std::string::npos);  // exactly three albums
    catalogue_.push_back(app::DemoAlbum{"Fourth", "Someone", "fourth", {"One"}});
    app::DemoAnswer paged = app::demo_answer(catalogue_, "/search?q=");
    // The link keeps the empty query and asks for page=2. The fourth album shows only on that
    // page.
    std::size_t next = paged.body.find("<a href=\"/search?q=&page=2\">Next page</a>");
    ASSERT_NE(next, std::string::npos) << paged.body;
    EXPECT_LT(next, paged.body.find("End of results"));
    EXPECT_EQ(paged.body.find("/album/fourth\""), std::string::npos);
    EXPECT_NE(app::demo_answer(catalogue_, "/search?q=&page=2").body.find("/album/fourth\""),
              std::string::npos);

    // An album path with a trailing slash is redirected with a 302 to the ".html" page of the same
    // slug.
    app::DemoAnswer moved = app::demo_answer(catalogue_, "/album/rock-and-roll-station/");
    EXPECT_EQ(moved.status, 302);
    EXPECT_EQ(moved.location, "/album/rock-and-roll-station.html");
    app::DemoAnswer album = app::demo_answer(catalogue_, "/album/rock-and-roll-station.html");
    // Track files are numbered from 01 in catalogue order and named by the slug of the track
    // title: "Roll Call" becomes "02-roll-call.mp3".
    EXPECT_NE(album.body.find("href=\"/files/rock-and-roll-station/01-station-rock.mp3\""),
              std::string::npos);
    EXPECT_NE(album.body.find("href=\"/files/rock-and-roll-station/02-roll-call.mp3\""),
              std::string::npos);

    app::DemoAnswer sound =
        app::demo_answer(catalogue_, "/files/rock-and-roll-station/01-station-rock.mp3");
    EXPECT_EQ(sound.content_type, "audio/mpeg");
    // The sound starts with an ID3 header. A second request for the same path returns identical
    // bytes.
    EXPECT_EQ(sound.body.substr(0, 3), "ID3");
    EXPECT_EQ(
        sound.body,
        app::demo_answer(catalogue_, "/files/rock-and-roll-station/01-station-rock.mp3").body);
    // Covers are answered as GIF89a images, here for an album that the request names only by its
    // slug.
    EXPECT_EQ(app::demo_answer(catalogue_, "/covers/night-train.gif").body.substr(0, 6), "GIF89a");
    EXPECT_EQ(app::demo_answer(catalogue_, "/nothing").status, 404);
    // A well-formed album path with an unknown slug gets a 404, the same as an unknown path.
    EXPECT_EQ(app::demo_answer(catalogue_, "/album/none.html").status, 404);
}

// Callback for http_fetch that writes "status body" into the string passed as user. The wait loop
// below ends as soon as that string is no longer empty.
int store(net::HttpConnection* c, void* user) {
    *static_cast<std::string*>(user) = std::to_string(c->status) + " " + std::string(c->body());
    return 0;
}

TEST_F(DemoSiteTest, ServedOnLoopback) {
    app::DemoSite site;
    std::string error;
    // Port 0 lets the site take any free port, which port() then reports.
    ASSERT_TRUE(site.start(catalogue_, 0, error)) << error;
    platform::MessageLoop loop;
    // The client needs the loop before any fetch. No event callback is passed here.
    net::http_init(&loop, "Test", nullptr);
    std::string got;
    std::string url = "http://127.0.0.1:" + std::to_string(site.port()) + "/search?q=rock";
    ASSERT_NE(net::http_fetch(url.c_str(), "", 0, &got, store), nullptr);
    // The loop is pumped in steps of 20 until the answer arrives or five seconds have passed. An
    // empty string then makes the checks below fail instead of hanging.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.empty() && std::chrono::steady_clock::now() < end) loop.pump(20);
    net::http_shutdown();
    EXPECT_EQ(got.substr(0, 4), "200 ");
    EXPECT_NE(got.find("Rock and Roll Station"), std::string::npos);
    // The one fetch is counted as exactly one request by the site.
    EXPECT_EQ(site.requests(), 1);

    app::DemoSite second;
    // The port is still held by the first site, so a second start on it fails and fills error with
    // the address.
    EXPECT_FALSE(second.start(catalogue_, site.port(), error));
    EXPECT_NE(error.find("cannot serve the demo site on 127.0.0.1:"), std::string::npos);
}

}  // namespace

/*
 * Runs whole searches: each test writes engines.dat from NAME|REQ|RULES lines, reloads the
 * profiles and rule table, and serves the engine's pages and files from the fixture server. It
 * then presses Search and pumps the loop until the job ends. Results are read back from the search
 * root's children, and the requests the server saw are compared as a sorted list of request lines,
 * so their order never matters. The tests cover the Start and End gate, Ignore, Follow and Extract
 * rules, eGotHttp handovers and queued requests, how the title is encoded, image naming, several
 * profiles with a trace log, and cancelling midway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/job_control.h"
#include "app/search_control.h"
#include "app/search_owner.h"
#include "app/status.h"
#include "crawl/crawl_session.h"
#include "crawl/found_files.h"
#include "crawl/media_types.h"
#include "net/http_client.h"
#include "platform/message_loop.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "rules/engine_profile.h"
#include "rules/rule_evaluation.h"
#include "rules/rule_trace.h"
#include "rules/search_request.h"
#include "rules/search_rule.h"
#include "tests/app/job_test.h"

namespace {

using test_support::FixtureServer;
using test_support::read_file;
using test_support::write_file;

// Whole engine searches against a site on 127.0.0.1, with profiles the
// tests write.
class SearchTest : public test_support::JobTest {
  protected:
    void SetUp() override {
        JobTest::SetUp();
        // All eight flags of the media type list are on. The found-files store is opened before
        // any search, and every result shown to the front end is recorded by name in shown_.
        crawl::set_media_types(crawl::media_type_list(
            std::nullopt, crawl::MediaTypeFlags{true, true, true, true, true, true, true, true}));
        crawl::Found_Files_Open();
        front_.on_result = [this](const project::ProjectNode& n) { shown_.push_back(n.name); };
    }

    // engines.dat from "NAME|REQ|RULES" lines; $PORT becomes the server's.
    void profiles(const std::vector<std::string>& lines, const std::string& head = "") {
        std::string text = head;
        for (const std::string& l : lines) {
            // a is the first bar and b the second, so the rules part keeps any later bars. Every
            // $PORT in the request template becomes the server's port, not just the first one,
            // while $QUERY is left for the engine to fill.
            std::size_t a = l.find('|');
            std::size_t b = l.find('|', a + 1);
            std::string req = l.substr(a + 1, b - a - 1);
            const std::string port = std::to_string(server_.port());
            for (std::size_t at = req.find("$PORT"); at != std::string::npos;
                 at = req.find("$PORT")) {
                req.replace(at, 5, port);
            }
            text += "NAME=" + l.substr(0, a) + "\nREQ=" + req + "\nRULES=" + l.substr(b + 1) + "\n";
        }
        write_file("engines.dat", text);
        // The old profiles and rule table are released before loading, so the profiles of an
        // earlier call do not stay loaded.
        rules::release_profiles();
        rules::release_rule_table();
        ASSERT_TRUE(rules::load_engine_profiles(std::nullopt));
    }

    void page(const std::string& path, const std::string& body) {
        server_.route(path, FixtureServer::answer(200, "<html><body>" + body + "</body></html>",
                                                  "Content-Type: text/html\r\n"));
    }
    void file(const std::string& path, const std::string& bytes = "ID3data") {
        server_.route(path, FixtureServer::answer(200, bytes, "Content-Type: audio/mpeg\r\n"));
    }

    // Runs a search for the title; true when it ended by itself.
    bool search(const std::string& title, const std::function<bool()>& cancel_when = nullptr) {
        project::preferences().search_title = title;
        app::search_pressed();
        // The cancel predicate is tested on every loop turn while the job runs. The result is
        // wait_for_job's, true once the front end heard the end within its time limit, whether the
        // search ended by itself or was cancelled.
        return wait_for_job([&cancel_when] {
            if (cancel_when && cancel_when()) app::cancel_pressed();
        });
    }

    // name \t url of each result under Search.
    std::vector<std::string> results() const {
        std::vector<std::string> out;
        // Only direct children of the search root are listed, in tree order.
        for (const auto& n : project::search_root()->children)
            out.push_back(n->name + "\t" + n->url);
        return out;
    }
    std::string url(const std::string& path) const { return server_.url(path); }

    std::vector<std::string> requested() const {
        std::vector<std::string> lines;
        for (const std::string& r : server_.requests())
            lines.push_back(r.substr(0, r.find(" HTTP/")));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::vector<std::string> shown_;
};

// Nothing before the text Results or after End of results is taken, and links containing /ads/ are
// ignored. Media-type files are extracted. A link is followed only when both sides of the + hold,
// so it must be a link that contains /album/.
constexpr const char* kResultsRules =
    "eStart:0:eTextPrecedes[Results],eEnd:0:eTextPrecedes[End of results],"
    "eIgnore:0:eLinkIfContains[/ads/],eExtract:0:eIsType[],"
    "eFollow:0:eIsLink[]+eFollow:0:eLinkIfContains[/album/]";

TEST_F(SearchTest, StartEndGateIgnoreFollowAndExtract) {
    profiles({std::string("Site|http://127.0.0.1:$PORT/search?q=$QUERY|") + kResultsRules});
    // The title blue sky is sent as blue%2Bsky: its space becomes + and that + is then
    // percent-encoded. Of the page's links only /album/one.html is followed: /album/x.html lies
    // before the gate, the ads album is ignored, /other.html lacks /album/, and /album/after.html
    // lies past the end.
    page("/search?q=blue%2Bsky",
         "<a href=/before.mp3>Before</a> <a href=/album/x.html>x</a> <h1>Results</h1>"
         "<table><tr><td><a href=/album/one.html>One</a></td></tr>"
         "<tr><td><a href=/ads/album/offer.html>Ad</a></td></tr>"
         "<tr><td><a href=/direct.mp3>Direct</a></td></tr>"
         "<tr><td><a href=/other.html>Other</a></td></tr></table>"
         "<p>End of results</p><a href=/album/after.html>After</a><a href=/after.mp3>After</a>");
    page("/album/one.html",
         "<a href=/files/a.mp3>Song A</a><a href=/files/b.wav>Song B</a>"
         "<a href=/direct.mp3>Again</a>");
    ASSERT_TRUE(search("blue sky"));
    EXPECT_EQ(requested(),
              (std::vector<std::string>{"GET /album/one.html", "GET /search?q=blue%2Bsky"}));
    EXPECT_EQ(results(), (std::vector<std::string>{"Direct\t" + url("/direct.mp3"),
                                                   "Song A\t" + url("/files/a.mp3"),
                                                   "Song B\t" + url("/files/b.wav")}));
    EXPECT_EQ(shown_, (std::vector<std::string>{"Direct", "Song A", "Song B"}));
    // Three found (the duplicate counts) and stored once each.
    EXPECT_EQ(app::search_counters().files, 4);
    EXPECT_EQ(app::search_counters().visited, 2);
    EXPECT_EQ(crawl::Found_Files()->Count(), 3);
    EXPECT_EQ(rules::find_profile("Site")->search_status, rules::kStatusFilesFound);
    // The source is the address text with its query decoded.
    EXPECT_EQ(project::search_root()->children[0]->source, url("/search?q=blue+sky"));

    // The next search offers the earlier finds first, without the engine.
    profiles({"Site|http://127.0.0.1:$PORT/none|eExtract:0:eTrue[]"});
    // The engine's page answers 404, counted once in bad. The two results can therefore only come
    // from the earlier finds whose names contain Song, and Direct is not among them.
    server_.route("/none", FixtureServer::answer(404, ""));
    ASSERT_TRUE(search("Song"));
    EXPECT_EQ(results(), (std::vector<std::string>{"Song A\t" + url("/files/a.mp3"),
                                                   "Song B\t" + url("/files/b.wav")}));
    EXPECT_EQ(app::search_counters().bad, 1);
}

TEST_F(SearchTest, TheGateHoldsAroundAFailedLinkAndEndsAtItsEnd) {
    // The album without a host name is followed and cannot even start; the
    // results after it
    // are still taken, the file after "End of results" is not, and a last
    // result right after "Results" is.
    profiles({std::string("Ftp|http://127.0.0.1:$PORT/ftp?q=$QUERY|") + kResultsRules,
              std::string("Last|http://127.0.0.1:$PORT/last?q=$QUERY|") + kResultsRules});
    page("/ftp?q=x",
         "<a href=/menu.mp3>Menu</a><h1>Results</h1><a href=/one.mp3>One</a>"
         "<a href=http://:80/album/>FTP album</a><a href=/two.mp3>Two</a>"
         "<a href=/three.mp3>Three</a><p>End of results</p><a href=/after.mp3>After</a>");
    // Last's page has no End of results, so its gate stays open to the end of the page and Only is
    // taken, while Menu before Results is not.
    page("/last?q=x", "<a href=/menu.mp3>Menu</a><h1>Results</h1><a href=/only.mp3>Only</a>");
    ASSERT_TRUE(search("x"));
    std::vector<std::string> got = results();
    // Sorted, since the two profiles' results are compared as a set, not in arrival order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got,
              (std::vector<std::string>{"One\t" + url("/one.mp3"), "Only\t" + url("/only.mp3"),
                                        "Three\t" + url("/three.mp3"), "Two\t" + url("/two.mp3")}));
    EXPECT_EQ(app::search_counters().bad, 1);  // the album
}

TEST_F(SearchTest, TheSearchTextReachesTheEngineAsOneValue) {
    // Each title goes percent-encoded into the single $QUERY value, with its spaces first turned
    // into + and then encoded as %2B. For example, #1 C++ becomes %231%2BC%2B%2B, so none of & = ;
    // # + can split or end the query.
    profiles({"Site|http://127.0.0.1:$PORT/s?q=$QUERY&n=1|eStart:0:eTrue[],eExtract:0:eIsType[]"});
    const struct {
        const char* title;
        const char* sent;
    } cases[] = {
        {"Simon & Garfunkel", "/s?q=Simon%2B%26%2BGarfunkel&n=1"},
        {"a=b;c", "/s?q=a%3Db%3Bc&n=1"},
        {"#1 C++", "/s?q=%231%2BC%2B%2B&n=1"},
    };
    for (const auto& c : cases) {
        page(c.sent, "<a href=/found.mp3>Found</a>");
        ASSERT_TRUE(search(c.title));
        const std::string last = server_.requests().back();
        EXPECT_EQ(last.substr(0, last.find(" HTTP/")), std::string("GET ") + c.sent) << c.title;
        EXPECT_EQ(results(), (std::vector<std::string>{"Found\t" + url("/found.mp3")})) << c.title;
        // Clearing the search root between cases keeps each results check to the find of its own
        // case.
        project::remove_children(project::search_root());
    }
}

TEST_F(SearchTest, ProfileWithoutFollowRulesFetchesOnlyItsRequest) {
    // Without eFollow only the request page is fetched; its album link is left alone and its one
    // media link is extracted.
    profiles({"NoFollow|http://127.0.0.1:$PORT/fixed.html|eStart:0:eTrue[],eExtract:0:eIsType[]"});
    page("/fixed.html", "<a href=/album/one.html>One</a><a href=/x.mp3>X</a>");
    ASSERT_TRUE(search("anything at all"));
    EXPECT_EQ(requested(), (std::vector<std::string>{"GET /fixed.html"}));
    EXPECT_EQ(results(), (std::vector<std::string>{"X\t" + url("/x.mp3")}));
}

TEST_F(SearchTest, GotHttpRulesRequestAndHandOnLinks) {
    // eGotHttp acts on arrived pages below the request page: a redirector
    // page hands its target on as a found link (eGotLink sets the owner's
    // bit, which eExtract asks for), another queues its target (eRequest,
    // eRequestPart) though no page links it.
    profiles(
        {"Got|http://127.0.0.1:$PORT/r?q=$QUERY|"
         "eStart:0:eTrue[],eFollow:0:eIsLink[],"
         "eGotHttp:0:eLinkIfContains[/get.html]+eGotHttp:0:eLinkRedir[f=]+"
         "eGotHttp:0:eGotLink[],"
         "eGotHttp:0:eLinkIfContains[/queue.html]+eGotHttp:0:eLinkRedir[to=]+"
         "eGotHttp:0:eRequest[],"
         "eGotHttp:0:eLinkIfContains[/part.html]+eGotHttp:0:eLinkRedir[to=]+"
         "eGotHttp:0:eRequestPart[],"
         "eExtract:0:eExternal[]+eExtract:0:eIsType[]"});
    // base is the server's own root, written unencoded into the queries of the redirector links;
    // the expected request lines show it going out percent-encoded.
    const std::string base = "http://127.0.0.1:" + std::to_string(server_.port());
    page("/r?q=x", "<a href=\"/get.html?f=" + base +
                       "/song.mp3\">get</a>"
                       "<a href=\"/queue.html?to=" +
                       base +
                       "/target.html\">queue</a>"
                       "<a href=\"/part.html?to=" +
                       base +
                       "/partial.html\">part</a>"
                       "<a href=/plain.mp3>plain</a>");
    page("*", "nothing here");
    ASSERT_TRUE(search("x"));
    // /song.mp3 becomes the only result without ever being requested, and /plain.mp3, linked
    // straight from the request page, is not a result. The pages queued by eRequest and
    // eRequestPart are fetched although no page links them.
    EXPECT_EQ(results(), (std::vector<std::string>{"get\t" + base + "/song.mp3"}));
    // Queries go out encoded.
    const std::string sent = "http%3A%2F%2F127.0.0.1%3A" + std::to_string(server_.port()) + "%2F";
    EXPECT_EQ(requested(),
              (std::vector<std::string>{
                  "GET /get.html?f=" + sent + "song.mp3",
                  "GET /part.html?to=" + sent + "partial.html", "GET /partial.html",
                  "GET /queue.html?to=" + sent + "target.html", "GET /r?q=x", "GET /target.html"}));
}

TEST_F(SearchTest, RedirectedLinksAndIdentifiedImages) {
    // The user's extensions make image names media files; the image
    // addresses themselves are not.
    crawl::set_media_types(crawl::media_type_list(
        std::string(".jpg.gif"),
        crawl::MediaTypeFlags{true, false, false, false, false, false, false, false}));
    // With one connection the two images are fetched in turn, and the expected numbering follows
    // that order.
    project::preferences().connections = 1;
    profiles(
        {"Img|http://127.0.0.1:$PORT/i?q=$QUERY|"
         "eStart:0:eTrue[],eFollow:0:eLinkIfContains[/img?],"
         "eExtract:0:eLinkIfContains[url=]+eExtract:0:eLinkRedir[url=],"
         "eExtract:0:eExternal[],"
         "eGotHttp:0:eIdentifyImage[]+eGotHttp:0:eGotLink[]"});
    page("/i?q=pics", "<a href=/go?url=http://127.0.0.1:" + std::to_string(server_.port()) +
                          "/real.mp3&ref=1>get</a><img src=/img?id=1><img src=/img?id=2>");
    // Both images are served as audio, and the extension each result name gets comes from the
    // image data itself.
    const std::string gif = std::string("GIF89a\x10\x00\x08\x00", 10) + std::string(30, '\0');
    file("/img?id=1", gif);
    file("/img?id=2", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(40, '\0'));
    // Names are expected relative to the counter's value before the search, and the counter
    // advances by exactly two.
    const int32_t before = rules::image_counter();
    ASSERT_TRUE(search("pics"));
    EXPECT_EQ(results(),
              (std::vector<std::string>{"get\t" + url("/real.mp3"),
                                        std::to_string(before) + ".gif\t" + url("/img?id=1"),
                                        std::to_string(before + 1) + ".jpg\t" + url("/img?id=2")}));
    EXPECT_EQ(rules::image_counter(), before + 2);
    // The image's size went into the store with it.
    crawl::CrawlPage stored;
    core::FlatFile* store = crawl::Found_Files();
    // The stored page of the gif is looked up by its generated name. Its link context is scanned
    // for an image record of 12 bytes, read as three int32 values. The callback returns true for
    // every record, and a later matching record would replace an earlier one.
    ASSERT_TRUE(
        crawl::Load_Found_File(store->Find((std::to_string(before) + ".gif").c_str()), stored));
    std::vector<int32_t> image;
    crawl::for_each_record(stored.link_context, [&](const crawl::ContextRecord& r) {
        if (r.type == crawl::kRecordImage && r.length == 12) {
            int32_t v[3];
            std::memcpy(v, r.payload, 12);
            image.assign(v, v + 3);
        }
        return true;
    });
    ASSERT_EQ(image.size(), 3u);
    // Only the first two of the three values are checked.
    EXPECT_EQ(image[0], 16);
    EXPECT_EQ(image[1], 8);
}

TEST_F(SearchTest, SeveralProfilesTemplateWithoutQueryAndTrace) {
    // The #SEARCHLOG_ON head line makes the search write its rule trace to SearchRules.log. Both
    // $QUERY places in One's template receive the encoded title, a/b becoming a%2Fb.
    profiles(
        {"One|http://127.0.0.1:$PORT/one?q=$QUERY&n=$QUERY|eStart:0:eTrue[],eExtract:0:eIsType[]",
         "Two|http://127.0.0.1:$PORT/two.html|eStart:0:eTrue[],eExtract:0:eIsType[]",
         "Off|http://127.0.0.1:$PORT/off.html|eStart:0:eTrue[],eExtract:0:eIsType[]"},
        "#SEARCHLOG_ON\n");
    // Off is deselected before the search, so it is never requested and its status stays 0.
    rules::profile_list()[2]->selected = false;
    page("/one?q=a%2Fb&n=a%2Fb", "<a href=/1.mp3>1</a>");
    page("/two.html", "<a href=/2.mp3>2</a>");
    ASSERT_TRUE(search("a/b"));
    EXPECT_EQ(requested(), (std::vector<std::string>{"GET /one?q=a%2Fb&n=a%2Fb", "GET /two.html"}));
    std::vector<std::string> got = results();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"1\t" + url("/1.mp3"), "2\t" + url("/2.mp3")}));
    EXPECT_EQ(rules::profile_list()[2]->search_status, 0);
    const std::string log = read_file("SearchRules.log");
    EXPECT_NE(log.find("Depth<1> Name<1> Url<" + url("/1.mp3") +
                       ">\nAccepted by eExtract at depth 1\n***************\n"
                       "True = eExtract:0:eIsType[]\n\n***************\n"),
              std::string::npos)
        << log;
}

TEST_F(SearchTest, CancelInTheMiddleKeepsWhatWasFound) {
    profiles(
        {"Slow|http://127.0.0.1:$PORT/s?q=$QUERY|eStart:0:eTrue[],eFollow:0:eIsLink[],"
         "eExtract:0:eIsType[]"});
    page("/s?q=x", "<a href=/first.mp3>first</a><a href=/stall.html>stall</a>");
    server_.route("/stall.html", test_support::Route{{""}, test_support::Behaviour::NeverAnswer});
    // The search is cancelled as soon as first.mp3 is under the search root, while the request for
    // /stall.html is still waiting for an answer that never comes.
    ASSERT_TRUE(search("x", [] { return !project::search_root()->children.empty(); }));
    // After the cancel the crawl reports stopped, no job is running, and the front end heard a
    // single kSearch end marked kCancelled, with the find kept.
    EXPECT_TRUE(crawl::crawl_stopped());
    EXPECT_EQ(results(), (std::vector<std::string>{"first\t" + url("/first.mp3")}));
    EXPECT_EQ(app::running_job(), app::JobKind::kNone);
    using Ended = std::pair<app::JobKind, app::JobOutcome>;
    EXPECT_EQ(front_.ended,
              (std::vector<Ended>{{app::JobKind::kSearch, app::JobOutcome::kCancelled}}));
}

}  // namespace

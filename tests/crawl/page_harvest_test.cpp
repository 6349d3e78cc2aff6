#include "crawl/page_harvest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/log.h"
#include "crawl/crawl_session.h"
#include "crawl/ignore_store.h"
#include "html/html_tokenizer.h"
#include "tests/crawl/recording_owner.h"
#include "tests/support/data_dir_test.h"

namespace {

using crawl_test::RecordingOwner;
using Rows = std::vector<std::pair<int32_t, std::string>>;

constexpr const char* kPageUrl = "http://site.test/music/index.html";

crawl::CrawlPage page_at(const char* url, int32_t depth = 0) {
    crawl::CrawlPage p;
    p.name = "Index";
    p.url.set(url);
    p.source.set("http://site.test/");
    p.depth = depth;
    p.link_flags = crawl::kLinkAddedByOwner;
    return p;
}

constexpr int64_t kLimit = 150000;

class HarvestTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        owner_.follow = false;
        // The size cases are stated at a configured limit: a hostile page
        // that fills it is made quickly.
        crawl::set_page_limit(kLimit);
    }
    void TearDown() override {
        crawl::set_page_limit(0);
        crawl::CrawlClass::instance().Finish_Crawl();
        crawl::CrawlClass::instance().Clear_Sets();
        DataDirTest::TearDown();
    }

    // Harvests and dispatches the page with the given bits.
    bool harvest(const std::string& body, uint32_t bits = 0xFFFF,
                 const crawl::CrawlPage& page = page_at(kPageUrl)) {
        return crawl::harvest_body(page, body, &owner_, bits, &crawl::CrawlClass::instance());
    }

    std::vector<std::string> found_urls() const {
        std::vector<std::string> urls;
        for (const auto& s : owner_.found) urls.push_back(s.url);
        return urls;
    }

    RecordingOwner owner_;
};

TEST_F(HarvestTest, LinksAreNamedAndMadeAbsolute) {
    // An owner without context gets its links through a list instead of
    // the stream: the same links.
    for (bool context : {true, false}) {
        owner_.context = context;
        owner_.found.clear();
        harvest(
            "<html><a href=\"song.mp3\">My <b>Song</b></a>"
            "<a href='/empty.html'></a>"
            "<img src=\"pics/cover.jpg\" alt=\"Cover\">"
            "<img src=\"http://other.test/art/front.gif\">"
            "<frame src=\"frames/left.html\">"
            "<frame src=\"http://other.test/\">"
            "<a href=\"http://far.test/x.html\">last</a></html>");
        struct Row {
            std::string name;
            std::string url;
            int32_t tag;
        };
        const Row expected[] = {
            {"My Song", "http://site.test/music/song.mp3", 10},
            {"No Title", "http://site.test/empty.html", 10},
            {"Cover", "http://site.test/music/pics/cover.jpg", 32},
            {"front.gif", "http://other.test/art/front.gif", 32},
            {"left.html", "http://site.test/music/frames/left.html", 68},
            {"No Title", "http://other.test/", 68},
            {"last", "http://far.test/x.html", 10},
        };
        ASSERT_EQ(owner_.found.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            const auto& s = owner_.found[i];
            EXPECT_EQ(s.name, expected[i].name) << i;
            EXPECT_EQ(s.url, expected[i].url) << i;
            EXPECT_EQ(s.tag, expected[i].tag) << i;
            EXPECT_EQ(s.source, kPageUrl);
            EXPECT_EQ(s.depth, 1);
            EXPECT_EQ(s.flags & crawl::kLinkAddedByOwner, 0u);
        }
    }
}

TEST_F(HarvestTest, OneLinkPageYieldsItsLinkWithTextAround) {
    harvest("Before text <a href=\"only.html\">Only</a> after");
    ASSERT_EQ(owner_.found.size(), 1u);
    // The anchor's own text is seen again as ordinary text, after the link.
    EXPECT_EQ(crawl_test::records_of(owner_.found[0].page),
              (Rows{{2, kPageUrl}, {3, "Before text "}, {4, ""}}));
}

TEST_F(HarvestTest, TextsBeforeAndAfterEachLink) {
    harvest("one <a href=a.html>A</a> two <a href=b.html>B</a> three");
    ASSERT_EQ(owner_.found.size(), 2u);
    EXPECT_EQ(crawl_test::records_of(owner_.found[0].page),
              (Rows{{2, kPageUrl}, {3, "one "}, {4, "A two "}}));
    EXPECT_EQ(crawl_test::records_of(owner_.found[1].page),
              (Rows{{2, kPageUrl}, {3, "A two "}, {4, ""}}));
}

TEST_F(HarvestTest, TableAndListFlags) {
    for (bool context : {true, false}) {
        owner_.context = context;
        owner_.found.clear();
        harvest(
            "<ul><li><table><tr><td><a href=in.html>in</a></td></tr></table></li></ul>"
            "<table><tr><td><a href=row.html>row</a></td></tr></table>"
            "<li><a href=item.html>item</a></li>"
            "<a href=out.html>out</a>");
        ASSERT_EQ(owner_.found.size(), 4u);
        EXPECT_EQ(owner_.found[0].flags, 0x03u);
        EXPECT_EQ(owner_.found[1].flags, 0x01u);
        EXPECT_EQ(owner_.found[2].flags, 0x02u);
        EXPECT_EQ(owner_.found[3].flags, 0x00u);
        // Without context a link carries no records.
        EXPECT_EQ(owner_.found[0].page.link_context.Write_Pos() == 0, !context);
    }
}

TEST_F(HarvestTest, RowsAndItemsEndWhereHtmlEndsThem) {
    const struct {
        const char* page;
        std::vector<uint32_t> flags;  // of the links x0, x1, ... in page order
    } cases[] = {
        // A new row ends the open one, the end of the table its rows.
        {"<table><tr><td><a href=x0.html>r1</a><tr><td><a href=x1.html>r2</a></table>"
         "<a href=x2.html>after</a>",
         {0x01, 0x01, 0x00}},
        // A new item ends the open one, the end of the list its items.
        {"<ul><li><a href=x0.html>i1</a><li><a href=x1.html>i2</a></ul><a href=x2.html>after</a>"
         "<ol><li><a href=x3.html>i</a></ol><menu><li><a href=x4.html>m</a></menu>"
         "<a href=x5.html>end</a>",
         {0x02, 0x02, 0x00, 0x02, 0x02, 0x00}},
        // Stray end tags close nothing and leave nothing owed.
        {"</tr></tr></li></table></ul><a href=x0.html>x</a><table><tr><td>"
         "<a href=x1.html>y</a></td></tr></table>",
         {0x00, 0x01}},
        // An inner table or list ends its own rows or items, not the outer
        // one's.
        {"<table><tr><td><table><tr><td>in</table><a href=x0.html>outer row</a></table>"
         "<ul><li><ul><li>in</ul><a href=x1.html>outer item</a></ul>"
         "<table><tr><td><ul><li><a href=x2.html>both</a></ul><a href=x3.html>row</a></table>"
         "<a href=x4.html>none</a>",
         {0x01, 0x02, 0x03, 0x01, 0x00}},
        // Rows and items outside any table or list count until their end.
        {"<tr><a href=x0.html>r</a></tr><li><a href=x1.html>i</a><li><a href=x2.html>j</a></li>"
         "<a href=x3.html>none</a>",
         {0x01, 0x02, 0x02, 0x00}},
    };
    for (const auto& c : cases) {
        owner_.found.clear();
        harvest(c.page);
        std::vector<uint32_t> flags;
        for (const auto& f : owner_.found) flags.push_back(f.flags);
        EXPECT_EQ(flags, c.flags) << c.page;
    }
}

TEST_F(HarvestTest, AddressesAndNamesAreReadAsBrowsersReadThem) {
    // A saved page's markup: a stray quote before the address, and
    // character references in addresses and names.
    harvest(
        "<div class=\"item-block\" \"=\"\"><a class=\"next\" \"=\"\" href=\"list.html\">"
        "Next</a></div>"
        "<a href=\"?genre=folk&amp;page=2\">Next &gt;</a>"
        "<a href=\"Rock%20&amp;%20Roll.mp3\">Rock &amp; Roll &#8211; Live</a>"
        "<img src=\"c&#38;d.jpg\" alt=\"Cover &quot;A&quot;\">");
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& f : owner_.found) got.emplace_back(f.name, f.url);
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Next", "http://site.test/music/list.html"},
                  {"Next >", "http://site.test/music/index.html?genre=folk&page=2"},
                  {"Rock & Roll \xE2\x80\x93 Live", "http://site.test/music/Rock%20&%20Roll.mp3"},
                  {"Cover \"A\"", "http://site.test/music/c&d.jpg"},
              }));
}

// Each page holds one link; it is reported at the address a browser
// follows, or skipped.
TEST_F(HarvestTest, LinksGoWhereABrowserGoes) {
    struct Row {
        const char* page_url;
        const char* markup;
        const char* found;    // nullptr: none
        const char* skipped;  // nullptr: none
    };
    const Row rows[] = {
        // No "/" is added to a last segment without an extension.
        {kPageUrl, "<a href=\"/wiki/Code_coverage\">", "http://site.test/wiki/Code_coverage",
         nullptr},
        {kPageUrl, "<a href=\"search2\">", "http://site.test/music/search2", nullptr},
        // A ":" in the path is part of it.
        {kPageUrl, "<a href=\"/wiki/File:Song.html\">", "http://site.test/wiki/File:Song.html",
         nullptr},
        // The page's scheme is kept.
        {"https://site.test/a/b.html", "<a href=\"c.mp3\">", "https://site.test/a/c.mp3", nullptr},
        {"https://site.test/a/b.html", "<img src=\"//cdn.test/x.jpg\">", "https://cdn.test/x.jpg",
         nullptr},
        // RFC 3986 joining: a query alone, a leading dot, dot segments.
        {kPageUrl, "<a href=\"?page=2\">", "http://site.test/music/index.html?page=2", nullptr},
        {kPageUrl, "<a href=\".hidden.mp3\">", "http://site.test/music/.hidden.mp3", nullptr},
        {kPageUrl, "<a href=\"a/./b/../c.mp3\">", "http://site.test/music/a/c.mp3", nullptr},
        // Hosts without a dot are hosts.
        {kPageUrl, "<a href=\"http://localhost/x.mp3\">", "http://localhost/x.mp3", nullptr},
        // A text that looks like a host is a relative path, as in browsers.
        {kPageUrl, "<a href=\"www.other.test/x.html\">",
         "http://site.test/music/www.other.test/x.html", nullptr},
        // An escaped "&" stays one value.
        {kPageUrl, "<a href=\"s?q=rock%26roll\">", "http://site.test/music/s?q=rock%26roll",
         nullptr},
        // <base href> sets the base of the links after it.
        {kPageUrl, "<base href=\"http://files.test/pub/\"><a href=\"x.mp3\">",
         "http://files.test/pub/x.mp3", nullptr},
        {kPageUrl, "<base href=\"../up/\"><base href=\"/second/\"><a href=\"x.mp3\">",
         "http://site.test/up/x.mp3", nullptr},
        {kPageUrl, "<base href=\"javascript:alert(1)\"><a href=\"x.mp3\">",
         "http://site.test/music/x.mp3", nullptr},
        // A ">" inside a quoted value does not end the tag.
        {kPageUrl, "<a title=\"a > b\" href=\"x>y.html\">", "http://site.test/music/x>y.html",
         nullptr},
        // Other schemes are never made into an address of the site.
        {kPageUrl, "<a href=\"javascript:void(0)\">", nullptr, "javascript:void(0)"},
        {kPageUrl, "<a href=\"mailto:me@site.test\">", nullptr, "mailto:me@site.test"},
        {kPageUrl, "<img src=\"data:image/gif;base64,R0lG\">", nullptr,
         "data:image/gif;base64,R0lG"},
        {kPageUrl, "<a href=\"tel:+15551234\">", nullptr, "tel:+15551234"},
        {kPageUrl, "<a href=\"ftp://files.test/a.mp3\">", nullptr, "ftp://files.test/a.mp3"},
        {kPageUrl, "<a href=\"about:blank\">", nullptr, "about:blank"},
        {kPageUrl, "<a href=\"http://\">", nullptr, nullptr},
    };
    for (const Row& r : rows) {
        for (bool context : {true, false}) {
            owner_.context = context;
            owner_.found.clear();
            owner_.skipped.clear();
            harvest(r.markup, 0xFFFF, page_at(r.page_url));
            std::vector<std::string> want_found;
            if (r.found != nullptr) want_found.emplace_back(r.found);
            EXPECT_EQ(found_urls(), want_found) << r.markup;
            std::vector<std::string> skipped;
            for (const auto& k : owner_.skipped) skipped.push_back(k.url);
            std::vector<std::string> want_skipped;
            if (r.skipped != nullptr) want_skipped.emplace_back(r.skipped);
            EXPECT_EQ(skipped, want_skipped) << r.markup;
        }
    }
}

TEST_F(HarvestTest, TheLastLinkIsJudgedWithItsOwnText) {
    // Links offered with "End" before them are left out; so is the last
    // one, which has no link after it to bring its text to the owner.
    owner_.group = [](const crawl::CrawlPage& p) {
        bool after_end = false;
        crawl::for_each_record(p.link_context, [&after_end](const crawl::ContextRecord& r) {
            if (r.type == crawl::kRecordBefore) {
                after_end = crawl::record_text(r).find("End") != std::string::npos;
            }
            return true;
        });
        return after_end;
    };
    harvest("<a href=a.html>A</a> <a href=b.html>B</a>End <a href=c.html>C</a>");
    EXPECT_EQ(found_urls(), (std::vector<std::string>{"http://site.test/music/a.html",
                                                      "http://site.test/music/b.html"}));
    owner_.found.clear();
    harvest("End <a href=only.html>Only</a>");
    EXPECT_TRUE(owner_.found.empty());
}

TEST_F(HarvestTest, UnknownTagsDoNotCountAsTheTagBeforeThem) {
    harvest("<tr><foo><bar></tr><a href=x.html>x</a>");
    ASSERT_EQ(owner_.found.size(), 1u);
    EXPECT_EQ(owner_.found[0].flags, 0x00u);
}

TEST_F(HarvestTest, ImageInsideAnAnchorCarriesTheAnchor) {
    harvest(
        "<a href=\"album.html\"><img src=\"in.jpg\"></a>"
        "<img src=\"out.jpg\">");
    ASSERT_EQ(owner_.found.size(), 3u);
    EXPECT_EQ(owner_.found[1].url, "http://site.test/music/in.jpg");
    Rows in = crawl_test::records_of(owner_.found[1].page);
    ASSERT_GE(in.size(), 2u);
    EXPECT_EQ(in[0], (std::pair<int32_t, std::string>{2, kPageUrl}));
    EXPECT_EQ(in[1], (std::pair<int32_t, std::string>{1, "http://site.test/music/album.html"}));
    Rows out = crawl_test::records_of(owner_.found[2].page);
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0], (std::pair<int32_t, std::string>{2, kPageUrl}));
    EXPECT_NE(out[1].first, 1);
}

TEST_F(HarvestTest, ContextRecordsAccumulateDownTheCrawl) {
    crawl::CrawlPage page = page_at(kPageUrl, 1);
    crawl::append_record(page.link_context, crawl::kRecordProfile,
                         [](core::ByteBuffer& b) { b.Write_Int(7); });
    harvest("<a href=a.html>a</a>", 0xFFFF, page);
    ASSERT_EQ(owner_.found.size(), 1u);
    EXPECT_EQ(owner_.found[0].depth, 2);
    Rows rows = crawl_test::records_of(owner_.found[0].page);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].first, 100);
    EXPECT_EQ(rows[1].first, 2);
}

TEST_F(HarvestTest, PostLinksAreRefused) {
    harvest("<a href=\"http://site.test/POST /cgi $x=1\">p</a><a href=ok.html>ok</a>");
    EXPECT_EQ(found_urls(), (std::vector<std::string>{"http://site.test/music/ok.html"}));
}

TEST_F(HarvestTest, AddressesKeepNoControlCharacters) {
    struct Case {
        std::string href;
        std::vector<std::string> urls;  // what is harvested of it
    };
    const std::vector<Case> cases = {
        // A page must not write header lines into the requests we send:
        // tabs and line breaks inside an address go, as in browsers.
        {"/a.html\r\nX-Injected: 1", {"http://site.test/a.htmlX-Injected: 1"}},
        {"/a.html\nX-Injected: 1", {"http://site.test/a.htmlX-Injected: 1"}},
        {"/tab\t.html", {"http://site.test/tab.html"}},
        {"/bell\x07.html", {}},
        {"/del\x7f.html", {}},
        // Blanks and line breaks around an address go, as in browsers.
        {"\r\n  /b.html \t\n", {"http://site.test/b.html"}},
        {"\n\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        owner_.found.clear();
        harvest("<a href=\"" + c.href + "\">x</a>");
        EXPECT_EQ(found_urls(), c.urls);
    }
}

TEST_F(HarvestTest, GroupedLinksAreAbsorbedIntoTheCurrentOne) {
    // Links whose name is "skip" are grouped with the link before them.
    owner_.group = [](const crawl::CrawlPage& p) { return p.name.View() == "skip"; };
    harvest(
        "<a href=skip0.html>skip</a> s0 <a href=a.html>A</a> t1 "
        "<a href=skip1.html>skip</a> t2 <a href=b.html>B</a> t3 "
        "<a href=skip2.html>skip</a>");
    ASSERT_EQ(owner_.found.size(), 2u);
    EXPECT_EQ(owner_.found[0].url, "http://site.test/music/a.html");
    EXPECT_EQ(owner_.found[1].url, "http://site.test/music/b.html");
    Rows a = crawl_test::records_of(owner_.found[0].page);
    EXPECT_EQ(a[1], (std::pair<int32_t, std::string>{3, "skip s0 "}));
    EXPECT_EQ(a[2], (std::pair<int32_t, std::string>{4, "A t1 skip t2 "}));
    Rows b = crawl_test::records_of(owner_.found[1].page);
    EXPECT_EQ(b[2], (std::pair<int32_t, std::string>{4, "B t3 "}));
}

TEST_F(HarvestTest, OnlyTheReportBitReports) {
    harvest("<a href=a.html>A</a>", crawl::kDispatchFollow);
    EXPECT_TRUE(owner_.found.empty());
    EXPECT_EQ(owner_.asked.size(), 1u);
    harvest("<a href=a.html>A</a>", 0);
    EXPECT_TRUE(owner_.found.empty());
    EXPECT_EQ(owner_.asked.size(), 1u);
}

TEST_F(HarvestTest, FollowingNeedsScopeAnswerAndNoFragment) {
    crawl::CrawlClass& session = crawl::CrawlClass::instance();
    owner_.follow = true;
    owner_.max_connections = 0;  // every fetch goes back to pending: nothing is sent
    const std::string page =
        "<a href=next.html>n</a><a href=song.mp3>s</a><a href=deep/x.html#frag>f</a>"
        "<a href=http://other.test/o.html>o</a>";
    struct Row {
        int32_t mode;
        std::vector<std::string> queued;
    };
    const Row rows[] = {
        {crawl::kScopeStartOnly, {}},
        {crawl::kScopeDirectory, {"http://site.test/music/next.html"}},
        {crawl::kScopeDomain, {"http://site.test/music/next.html"}},
        {crawl::kScopeNone, {"http://other.test/o.html", "http://site.test/music/next.html"}},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(session.Start_Crawl(&owner_, kPageUrl, r.mode, 2));
        owner_.asked.clear();
        harvest(page, 0xFFFF);
        // Every page link is asked, in scope or not; the media file is not.
        EXPECT_EQ(owner_.asked.size(), 3u);
        EXPECT_EQ(session.Pending_Count(), r.queued.size()) << r.mode;
        session.Clear_Sets();
    }
}

TEST_F(HarvestTest, LinksHandedOnBeforeAreLeftOutUnlessNearerTheStart) {
    auto link_at = [](const char* url, int32_t depth) {
        crawl::CrawlPage p;
        p.url.set(url);
        p.depth = depth;
        return p;
    };
    crawl::SeenLinks seen;
    seen.bits = 3;
    const struct {
        const char* url;
        int32_t depth;
        uint32_t bits;
        bool first;
    } steps[] = {
        {"http://a.test/x.html", 2, 3, true},
        {"http://a.test/x.html", 2, 3, false},  // met again at its depth
        {"http://a.test/x.html", 3, 3, false},  // further out
        {"http://a.test/x.html", 1, 3, true},   // nearer the start: on again
        {"http://a.test/x.html", 2, 3, false},
        {"http://a.test/x.html", 2, 1, true},  // another page's bits
        {"http://a.test/X.html", 2, 3, true},  // another address
    };
    for (const auto& step : steps) {
        seen.bits = step.bits;
        EXPECT_EQ(seen.first_time(link_at(step.url, step.depth)), step.first)
            << step.url << " at " << step.depth << " bits " << step.bits;
    }

    // Harvesting two pages of one crawl: the second hands on only what the
    // first did not.
    seen = crawl::SeenLinks{};
    auto harvested = [&](const std::string& body) {
        core::ByteBuffer stream(crawl::kHarvestStreamStep, crawl::kHarvestStreamStep);
        html::HtmlTokenizer tokenizer(body);
        EXPECT_TRUE(crawl::Process_Page(page_at(kPageUrl), stream, tokenizer,
                                        static_cast<int64_t>(body.size()), false, nullptr, &seen));
        owner_.found.clear();
        crawl::Dispatch_Links(&owner_, stream, 0xFFFF);
        return found_urls();
    };
    EXPECT_EQ(harvested("<a href=a.mp3>a</a><a href=b.html>b</a><a href=a.mp3>again</a>"),
              (std::vector<std::string>{"http://site.test/music/a.mp3",
                                        "http://site.test/music/b.html"}));
    EXPECT_EQ(harvested("<a href=b.html>b</a><a href=c.html>c</a>"),
              (std::vector<std::string>{"http://site.test/music/c.html"}));
}

TEST_F(HarvestTest, TooLargePagesGoToTheIgnoreStore) {
    crawl::CrawlClass& session = crawl::CrawlClass::instance();
    ASSERT_TRUE(session.Start_Crawl(&owner_, "", crawl::kScopeNone, 2));
    std::string fill(kLimit - 20, ' ');
    std::string exact = "<a href=a.html>a</a>" + fill;
    ASSERT_EQ(exact.size(), 150000u);
    EXPECT_TRUE(harvest(exact));
    EXPECT_EQ(owner_.found.size(), 1u);

    std::string over = exact + " ";
    EXPECT_FALSE(harvest(over, 0xFFFF, page_at("http://site.test/big.html")));
    EXPECT_EQ(owner_.found.size(), 1u);
    core::FlatFile* store = crawl::ignore_store();
    ASSERT_NE(store, nullptr);
    core::FlatHandle h = store->Find("http://site.test/big.html");
    ASSERT_FALSE(h.Is_Null());
    core::ByteBuffer data;
    ASSERT_TRUE(store->Get(h, data));
    int32_t size = 0;
    std::memcpy(&size, data.Data(), 4);
    EXPECT_EQ(size, 150001);
    EXPECT_NE(test_support::read_file("Default.log")
                  .find("File Ignored, Too Large.\nLink<http://site.test/big.html>\n"
                        "Src<http://site.test/>\nSize<150001>\n"),
              std::string::npos);
}

TEST_F(HarvestTest, HostileMarkupYieldsOnlyTheLinksItSpells) {
    using Links = std::vector<std::pair<std::string, std::string>>;  // name, address
    // Anchors that are never closed, up to the size limit: each name ends
    // at the next anchor instead of running on through the page.
    std::string unclosed;
    Links each_named_t;
    for (int i = 0;; ++i) {
        const std::string file = "p" + std::to_string(i) + ".html";
        const std::string anchor = "<a href=" + file + ">t";
        if (unclosed.size() + anchor.size() > static_cast<std::size_t>(kLimit)) break;
        unclosed += anchor;
        each_named_t.emplace_back("t", "http://site.test/music/" + file);
    }
    struct Row {
        const char* what;
        std::string page;
        Links links;
    };
    const Row rows[] = {
        {"unclosed anchors", unclosed, each_named_t},
        {"nothing but tag openings", std::string(kLimit, '<'), {}},
        {"tags opened inside tags, an address cut off",
         "<a href=\"x.html\"<img src=<frame src=>>><tr></tr></tr></li><a href=",
         {{"No Title", "http://site.test/music/x.html"}}},
        {"a NUL inside an anchor's name",
         std::string("<a href=z.html>\0hidden</a>", 26),
         {{"No Title", "http://site.test/music/z.html"}}},
        {"empty, fragment-only and host-less addresses",
         "<img src=\"\" alt=\"\"><a href=\"#\">#</a><a href=\"http://\">h</a>",
         {{"#", "http://site.test/music/index.html#"}}},
    };
    for (const Row& r : rows) {
        owner_.found.clear();
        EXPECT_TRUE(harvest(r.page)) << r.what;
        Links got;
        for (const auto& s : owner_.found) got.emplace_back(s.name, s.url);
        // The first difference only: the rows hold thousands of links.
        EXPECT_EQ(got.size(), r.links.size()) << r.what;
        const auto [g, e] = std::mismatch(got.begin(), got.end(), r.links.begin(), r.links.end());
        if (g != got.end() && e != r.links.end()) {
            ADD_FAILURE() << r.what << ", link " << g - got.begin() << ": \""
                          << g->first.substr(0, 40) << "\" " << g->second << ", not \"" << e->first
                          << "\" " << e->second;
        }
    }
}

}  // namespace

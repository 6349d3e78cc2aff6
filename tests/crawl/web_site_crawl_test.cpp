// A crawl of a small site as today's web writes it, served by nginx over
// https and over http: extensionless addresses, names with ":", a
// <base href>, protocol-relative and relative links, and links of other
// schemes that must never be fetched.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crawl/crawl_session.h"
#include "net/http_client.h"
#include "net/secure_transfer.h"
#include "platform/message_loop.h"
#include "tests/crawl/crawl_fixture.h"
#include "tests/crawl/recording_owner.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/peer_process.h"

namespace {

namespace fs = std::filesystem;

// Builds a small site under www and serves it with two nginx processes on free ports: one over TLS
// with the generated certificate, one plain.
class WebSiteCrawlTest : public crawl_test::CrawlTest {
  protected:
    void SetUp() override {
        CrawlTest::SetUp();
        std::string error;
        // Makes the certificates in dir() and points kCaFileVariable at the generated ca.pem.
        // TearDown unsets the variable again.
        ASSERT_TRUE(test_support::make_test_certificates(dir(), error)) << error;
        ::setenv(net::secure::kCaFileVariable, (dir() + "/ca.pem").c_str(), 1);
        fs::create_directories("www/wiki");
        fs::create_directories("www/media");
        // Besides one page link, the index holds javascript:, mailto: and data: links. These are
        // the three links the test expects in `skipped`, with none of them fetched.
        test_support::write_file(
            "www/index.html",
            "<a href=\"wiki/Code_coverage\">coverage</a>"
            "<a href=\"javascript:void(0)\">js</a><a href=\"mailto:me@site.test\">mail</a>"
            "<img src=\"data:image/gif;base64,R0lGODlh\">");
        // A relative "File:Song.html" would name the file: scheme, in
        // browsers as here; pages write "./File:Song.html".
        test_support::write_file("www/wiki/Code_coverage",
                                 "<a href=\"./File:Song.html\">song page</a>"
                                 "<a href=\"?action=history\">history</a>");
        // The <base href> makes "song.mp3" resolve to /media/song.mp3. "./../wiki/Code_coverage"
        // resolves back to a page already found from the index.
        test_support::write_file("www/wiki/File:Song.html",
                                 "<base href=\"/media/\"><a href=\"song.mp3\">song</a>"
                                 "<a href=\"./../wiki/Code_coverage\">back</a>");
        test_support::write_file("www/media/song.mp3", "ID3");
        test_support::NginxOptions tls;
        tls.name = "tls";
        tls.certificate = dir() + "/server.pem";
        tls.key = dir() + "/server.key";
        // Each server asks for its own free port, so the two never collide.
        tls.port = test_support::free_port();
        tls_ = test_support::start_nginx(dir(), error, tls);
        ASSERT_NE(tls_, nullptr) << error;
        test_support::NginxOptions plain;
        plain.port = test_support::free_port();
        plain_ = test_support::start_nginx(dir(), error, plain);
        ASSERT_NE(plain_, nullptr) << error;
    }
    // The base fixture is torn down first, and only then is the certificate variable cleared.
    void TearDown() override {
        CrawlTest::TearDown();
        ::unsetenv(net::secure::kCaFileVariable);
    }

    // Crawls from the site's index and returns the found addresses, sorted.
    std::vector<std::string> crawl_from(const std::string& origin) {
        // Starts a crawl with `owner_` as owner and adds the index page as its one start link. It
        // then pumps the message loop until Crawl_Finished is heard or 20 seconds pass.
        crawl::CrawlClass& s = crawl::CrawlClass::instance();
        EXPECT_TRUE(s.Start_Crawl(&owner_, origin + "/", crawl::kScopeDomain, 4));
        crawl::CrawlPage start;
        start.name = "index";
        start.url.set(origin + "/index.html");
        s.Add_Link(start);
        s.Run_Crawl();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (owner_.finished == 0 && std::chrono::steady_clock::now() < end) loop_.pump(20);
        EXPECT_EQ(owner_.finished, 1);
        // The found addresses are sorted and de-duplicated, so a link met on two pages counts
        // once. Code_coverage, linked from the index and from File:Song.html, is one such link.
        std::vector<std::string> found;
        for (const auto& f : owner_.found) found.push_back(f.url);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

    // Not de-duplicated, so a page fetched twice would appear twice and fail the comparison.
    std::vector<std::string> arrived() const {
        std::vector<std::string> urls;
        for (const auto& a : owner_.arrived) urls.push_back(a.url);
        std::sort(urls.begin(), urls.end());
        return urls;
    }

    std::unique_ptr<test_support::PeerProcess> tls_;
    std::unique_ptr<test_support::PeerProcess> plain_;
};

// The same crawl runs once over https and once over http. Between runs the owner's records are
// reset and Clear_Sets is called, so the second crawl starts with nothing remembered from the
// first.
TEST_F(WebSiteCrawlTest, AnHttpsSiteIsCrawledWhereABrowserGoes) {
    for (const bool secure : {true, false}) {
        SCOPED_TRACE(secure ? "https" : "http");
        owner_ = {};
        crawl::CrawlClass::instance().Clear_Sets();
        const std::string origin = std::string(secure ? "https" : "http") + "://127.0.0.1:" +
                                   std::to_string(secure ? tls_->port() : plain_->port());
        // The start page itself is absent from `found`: it was added directly, not discovered as a
        // link.
        const std::vector<std::string> found = crawl_from(origin);
        EXPECT_EQ(found, (std::vector<std::string>{
                             origin + "/media/song.mp3",
                             origin + "/wiki/Code_coverage",
                             origin + "/wiki/Code_coverage?action=history",
                             origin + "/wiki/File:Song.html",
                         }));
        // Every page came whole from the address the page named; none of
        // the other schemes' links was fetched.
        EXPECT_EQ(arrived(), (std::vector<std::string>{
                                 origin + "/index.html",
                                 origin + "/wiki/Code_coverage",
                                 origin + "/wiki/Code_coverage?action=history",
                                 origin + "/wiki/File:Song.html",
                             }));
        // No fetch failed on either scheme.
        EXPECT_TRUE(owner_.failed.empty());
        // Exactly the three non-http links of the index: javascript:, mailto: and data:.
        EXPECT_EQ(owner_.skipped.size(), 3u);
    }
}

}  // namespace

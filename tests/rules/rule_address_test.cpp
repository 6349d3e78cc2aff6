// Addresses that rules make from what a page wrote (eLinkRedir, ePLinkUrl)
// must not let the page write into the requests the program sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawl/crawl_session.h"
#include "crawl/page_harvest.h"
#include "html/html_tokenizer.h"
#include "rules/engine_profile.h"
#include "rules/rule_evaluation.h"
#include "rules/search_rule.h"
#include "tests/support/data_dir_test.h"

namespace {

// Keeps the links a page gives, as the crawl hands them on.
class LinkList : public crawl::CrawlOwner {
  public:
    uint32_t Page_Arrived(const crawl::CrawlPage& /*page*/) override { return 0xFFFF; }
    void Page_Failed(const crawl::CrawlPage& /*page*/) override {}
    void Link_Found(const crawl::CrawlPage& page) override { links.push_back(page); }
    bool Group_Continues(const crawl::CrawlPage& /*page*/) override { return false; }
    bool Follow_Link(const crawl::CrawlPage& /*page*/) override { return false; }
    void Crawl_Finished() override {}

    std::vector<crawl::CrawlPage> links;
};

struct Outcome {
    std::string name;
    bool passed;
    std::string address;  // after the rules
    std::size_t queued;   // links the rules asked to fetch so far
};

class RuleAddressTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        crawl::CrawlClass::instance().Clear_Sets();
        rules::release_rule_table();
    }
    void TearDown() override {
        crawl::CrawlClass::instance().Clear_Sets();
        rules::release_rule_table();
        DataDirTest::TearDown();
    }

    // The links of a page found at http://site.test/results.html.
    static std::vector<crawl::CrawlPage> links_of(const std::string& body) {
        crawl::CrawlPage page;
        page.url.set("http://site.test/results.html");
        page.depth = 1;
        html::HtmlTokenizer tokenizer(body);
        core::ByteBuffer stream(crawl::kHarvestStreamStep, crawl::kHarvestStreamStep);
        crawl::Process_Page(page, stream, tokenizer, static_cast<int64_t>(body.size()));
        LinkList list;
        crawl::Dispatch_Links(&list, stream, crawl::kDispatchReport);
        return list.links;
    }

    // Runs the profile's eGotHttp rules on each link of the page.
    static std::vector<Outcome> run(const std::string& rules_text, const std::string& body) {
        rules::release_rule_table();
        rules::create_profile_rules("P", core::t_string(std::string_view(rules_text)));
        std::vector<Outcome> out;
        for (crawl::CrawlPage& link : links_of(body)) {
            const bool passed = rules::apply_stage(link, "P", rules::eGotHttp);
            out.push_back({std::string(link.name.View()), passed, link.Address_Text(),
                           crawl::CrawlClass::instance().Pending_Count()});
        }
        return out;
    }
};

void expect_outcomes(const std::vector<Outcome>& out, const std::vector<Outcome>& expected) {
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(out[i].name, expected[i].name);
        EXPECT_EQ(out[i].passed, expected[i].passed);
        EXPECT_EQ(out[i].address, expected[i].address);
        EXPECT_EQ(out[i].queued, expected[i].queued);
    }
}

TEST_F(RuleAddressTest, RedirectsRefuseControlCharactersAndPosts) {
    // A redirect that is fetched at once: a target that could carry a line
    // break or a POST would let the page write the request itself. A
    // refused target fails the rule, so the chain does not go on to fetch
    // the redirecting link in its place.
    const std::string go = "http://site.test/go?to=";
    expect_outcomes(run("eGotHttp:0:eLinkRedir[to=]+eGotHttp:0:eRequest[]",
                        "<a href=\"/go?to=http://files.test/song.mp3\">plain</a>"
                        "<a href=\"/go?to=http://files.test/song.mp3%0D%0AX-Evil:%201\">crlf</a>"
                        "<a href=\"/go?to=http://files.test/so%09ng.mp3\">tab</a>"
                        "<a href=\"/go?to=http://files.test/x%7F.mp3\">delete</a>"
                        "<a href=\"/go?to=http://evil.test/POST%20/cgi/find%20$HTTPq=a\">post</a>"
                        "<a href=\"/go?to=http://evil.test/POST /cgi/find $HTTPq=a\">spaces</a>"
                        "<a href=\"/go?to=http://evil.test/POSTbox\">pseudo</a>"),
                    {
                        {"plain", true, "http://files.test/song.mp3", 1},
                        // Escapes of control bytes stay escapes in a link's
                        // query: the target carries them as the page wrote
                        // them, and they are sent so, never as line breaks.
                        {"crlf", true, "http://files.test/song.mp3%0D%0AX-Evil: 1", 2},
                        {"tab", true, "http://files.test/so%09ng.mp3", 3},
                        {"delete", true, "http://files.test/x%7F.mp3", 4},
                        {"post", false, go + "http://evil.test/POST /cgi/find $HTTPq=a", 4},
                        {"spaces", false, go + "http://evil.test/POST /cgi/find $HTTPq=a", 4},
                        // Not a POST: the client sends it as a GET.
                        {"pseudo", true, "http://evil.test/POSTbox", 5},
                    });
}

TEST_F(RuleAddressTest, EnclosingAnchorAddressesAreCheckedToo) {
    // An image inside an anchor takes the anchor's address (ePLinkUrl). The
    // anchors themselves enclose nothing and fail.
    expect_outcomes(run("eGotHttp:0:ePLinkUrl[]+eGotHttp:0:eRequest[]",
                        "<a href=\"http://files.test/album/\"><img src=\"/a.jpg\"></a>"
                        "<a href=\"http://files.test/al\r\nX-Evil: 1/\"><img src=\"/b.jpg\"></a>"
                        "<a href=\"http://files.test/b.html?c=%0D%0A\"><img src=\"/c.jpg\"></a>"),
                    {
                        {"No Title", false, "http://files.test/album/", 0},
                        {"a.jpg", true, "http://files.test/album/", 1},
                        // Harvesting takes the raw line break out of the
                        // anchor, as browsers do: what is left is safe.
                        {"No Title", false, "http://files.test/alX-Evil: 1/", 1},
                        {"b.jpg", true, "http://files.test/alX-Evil: 1/", 2},
                        // An escaped line break stays escaped: the anchor's
                        // address is safe to take.
                        {"No Title", false, "http://files.test/b.html?c=%0D%0A", 2},
                        {"c.jpg", true, "http://files.test/b.html?c=%0D%0A", 3},
                    });
}

}  // namespace

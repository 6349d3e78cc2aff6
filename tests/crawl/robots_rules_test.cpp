#include "crawl/robots_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using crawl::parse_robots;
using crawl::robots_allows;

struct Check {
    const char* agent;
    const char* path;
    bool allowed;
};

// The example file of RFC 9309, section 5.1, with its answers.
TEST(RobotsRules, TheStandardsExample) {
    const char* text =
        "User-Agent: *\n"
        "Disallow: *.gif$\n"
        "Disallow: /example/\n"
        "Allow: /publications/\n"
        "\n"
        "User-Agent: foobot\n"
        "Disallow:/\n"
        "Allow:/example/page.html\n"
        "Allow:/example/allowed.gif\n"
        "\n"
        "User-Agent: barbot\n"
        "User-Agent: bazbot\n"
        "Disallow: /example/page.html\n"
        "\n"
        "User-Agent: quxbot\n";
    const Check checks[] = {
        {"foobot", "/example/page.html", true},
        {"foobot", "/example/allowed.gif", true},
        {"foobot", "/other.html", false},
        {"FooBot", "/", false},  // agents compare without regard to case
        {"barbot", "/example/page.html", false},
        {"bazbot", "/example/page.html", false},
        {"bazbot", "/example/other.gif", true},  // its group alone applies
        {"quxbot", "/example/x.gif", true},      // a group without rules
        {"Dravonel", "/a/b.gif", false},
        {"Dravonel", "/a/b.gif?x", true},  // "$" ends the path
        {"Dravonel", "/example/x.html", false},
        {"Dravonel", "/publications/x.html", true},
        {"Dravonel", "/robots.txt", true},
    };
    for (const Check& c : checks) {
        EXPECT_EQ(robots_allows(parse_robots(text, c.agent), c.path), c.allowed)
            << c.agent << " " << c.path;
    }
}

// The longest match decides (section 5.2); on a tie Allow wins; the
// percent-encoding and the special characters of section 2.2.
TEST(RobotsRules, LongestMatchAndEncodings) {
    struct Row {
        const char* rules;
        const char* path;
        bool allowed;
    };
    const Row rows[] = {
        {"allow: /example/page/\ndisallow: /example/page/disallowed.gif", "/example/page/", true},
        {"allow: /example/page/\ndisallow: /example/page/disallowed.gif",
         "/example/page/disallowed.gif", false},
        {"allow: /example/page/\ndisallow: /example/page", "/example/page/", true},
        {"allow: /example/page/\ndisallow: /example/page", "/example/pages", false},
        {"allow: /page\ndisallow: /page", "/page", true},
        {"disallow: /foo/bar?baz=quz", "/foo/bar?baz=quz", false},
        {"disallow: /foo/bar/\xE3\x83\x84", "/foo/bar/%E3%83%84", false},
        {"disallow: /foo/bar/%e3%83%84", "/foo/bar/\xE3\x83\x84", false},
        {"disallow: /foo/bar/%62%61%7A", "/foo/bar/baz", false},
        {"disallow: /path/file-with-a-%2A.html", "/path/file-with-a-*.html", false},
        {"disallow: /path/file-with-a-%2A.html", "/path/file-with-a-x.html", true},
        {"disallow: /path/foo-%24", "/path/foo-$", false},
        {"disallow: /*/private/*.mp3$", "/a/b/private/c/d.mp3", false},
        {"disallow: /*/private/*.mp3$", "/a/b/private/c/d.mp3.html", true},
        {"disallow: /", "", false},
        {"disallow:", "/anything", true},  // an empty Disallow allows all
        // Comments, blanks and odd line ends.
        {"  Disallow :  /x  # not there\r\nallow: /x/y\rdisallow: /z", "/x/y", true},
        {"  Disallow :  /x  # not there\r\nallow: /x/y\rdisallow: /z", "/z", false},
    };
    for (const Row& r : rows) {
        const std::string text = std::string("user-agent: *\n") + r.rules;
        EXPECT_EQ(robots_allows(parse_robots(text, "Dravonel"), r.path), r.allowed)
            << r.rules << " | " << r.path;
    }
}

TEST(RobotsRules, AgentsAndDelays) {
    // The longest user-agent line that begins our token names our group.
    const char* text =
        "\xEF\xBB\xBFuser-agent: drav\ndisallow: /short\n"
        "user-agent: Dravonel\ncrawl-delay: 2.5\ndisallow: /long\n"
        "user-agent: Dravonelbot\ndisallow: /\n"
        "user-agent: *\ndisallow: /star\n";
    const crawl::RobotsRules rules = parse_robots(text, crawl::product_token("Dravonel/1.0 (X11)"));
    EXPECT_FALSE(robots_allows(rules, "/long"));
    EXPECT_TRUE(robots_allows(rules, "/short"));
    EXPECT_TRUE(robots_allows(rules, "/star"));
    EXPECT_EQ(rules.crawl_delay_ms, 2500);
    // Rules before any user-agent line belong to no group; a delay beyond
    // reason is held to a minute, a negative one is none.
    const crawl::RobotsRules loose =
        parse_robots("disallow: /\nuser-agent: *\ncrawl-delay: 86400\n", "Dravonel");
    EXPECT_TRUE(robots_allows(loose, "/"));
    EXPECT_EQ(loose.crawl_delay_ms, 60000);
    EXPECT_EQ(parse_robots("user-agent: *\ncrawl-delay: -3", "x").crawl_delay_ms, -1);
    // The verdicts of a failed fetch.
    crawl::RobotsRules none;
    none.verdict = crawl::RobotsVerdict::kDisallowAll;
    EXPECT_FALSE(robots_allows(none, "/a.html"));
    EXPECT_TRUE(robots_allows(none, "/robots.txt"));
    EXPECT_TRUE(robots_allows(crawl::RobotsRules{}, "/a.html"));
}

TEST(RobotsRules, HostileFilesStayCheap) {
    // 10,000 groups, a line with no end, stars that would make a naive
    // matcher backtrack for ever: all read and matched quickly and right.
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "user-agent: bot" + std::to_string(i) + "\ndisallow: /\n";
    many += "user-agent: *\ndisallow: /" + std::string(3000, '*') + "x$";
    const crawl::RobotsRules rules = parse_robots(many, "Dravonel");
    EXPECT_TRUE(robots_allows(rules, "/" + std::string(2000, 'a')));
    EXPECT_FALSE(robots_allows(rules, "/" + std::string(2000, 'a') + "x"));
    EXPECT_TRUE(robots_allows(parse_robots(std::string(100000, '\0'), "Dravonel"), "/"));
}

}  // namespace

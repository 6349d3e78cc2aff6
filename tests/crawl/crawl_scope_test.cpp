/*
 * Tests scope_key and link_in_scope, which decide whether a found link lies within a crawl's scope
 * relative to its start address. Each case builds a key from the mode and start address, then
 * checks one link against it. The cases show that hosts and paths are compared as parsed parts of
 * the address, so a start address that appears in a link's query or user part does not bring the
 * link into scope.
 */
#include "crawl/crawl_scope.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CrawlScope, ScopesCompareAddressesNotContainThem) {
    const struct {
        const char* start;
        const char* link;
        // Path mode ignores the host's case but not the path's, and needs the match to end at a
        // "/"; directory mode ignores case in both but admits no subdirectory.
        int32_t mode;
        bool in;
    } cases[] = {
        // Domain: the start host and the hosts below it, on its port.
        {"http://example.com/music/", "http://example.com/x.html", crawl::kScopeDomain, true},
        {"http://example.com/", "https://EXAMPLE.Com/x.html", crawl::kScopeDomain, true},
        {"http://Example.com/", "http://media.example.com/x.html", crawl::kScopeDomain, true},
        {"http://example.com/", "http://example.com.evil.net/x.html", crawl::kScopeDomain, false},
        {"http://example.com/", "http://badexample.com/x.html", crawl::kScopeDomain, false},
        {"http://www.example.com/", "http://example.com/x.html", crawl::kScopeDomain, false},
        {"http://www.example.com/", "http://cdn.example.com/x.html", crawl::kScopeDomain, false},
        {"http://example.com/", "http://share.test/add?u=http://example.com/page.html",
         crawl::kScopeDomain, false},
        {"http://example.com/", "http://example.com@evil.net/x.html", crawl::kScopeDomain, false},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/a/b.html", crawl::kScopeDomain, true},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:9090/a.html", crawl::kScopeDomain, false},
        {"http://127.0.0.1:8080/", "http://127.0.0.2:8080/share?u=http://127.0.0.1:8080/",
         crawl::kScopeDomain, false},
        {"http://0.0.1/", "http://127.0.0.1/", crawl::kScopeDomain, false},
        // Path: under the start page's directory, at a "/".
        {"http://example.com/music/index.html", "http://example.com/music/live/a.html",
         crawl::kScopePath, true},
        {"http://example.com/music/index.html", "http://EXAMPLE.com/music/b.html",
         crawl::kScopePath, true},
        {"http://example.com/music/index.html", "http://example.com/musicbox/a.html",
         crawl::kScopePath, false},
        {"http://example.com/music/index.html", "http://example.com/MUSIC/a.html",
         crawl::kScopePath, false},
        {"http://example.com/music/index.html",
         "http://other.test/music/a.html?from=example.com/music/", crawl::kScopePath, false},
        {"http://example.com/music/index.html", "http://example.com.evil.net/music/a.html",
         crawl::kScopePath, false},
        {"http://example.com/", "http://example.com/any/where.html", crawl::kScopePath, true},
        // Directory: the start page's directory itself, without regard to case.
        {"http://example.com/music/index.html", "http://Example.com/Music/a.html",
         crawl::kScopeDirectory, true},
        {"http://example.com/music/index.html", "http://example.com/music/live/a.html",
         crawl::kScopeDirectory, false},
        {"http://example.com/music/index.html", "http://share.test/?u=http://example.com/music/",
         crawl::kScopeDirectory, false},
        {"http://example.com/", "http://example.com/", crawl::kScopeStartOnly, false},
        {"http://example.com/", "http://anywhere.test/", crawl::kScopeNone, true},
    };
    // Start-only mode admits no link, not even the start address itself, while none mode admits
    // any link.
    for (const auto& c : cases) {
        // The key depends only on the mode and start address, so it is computed once for each case
        // and then compared against the parsed link.
        const std::string key = crawl::scope_key(c.mode, c.start);
        EXPECT_EQ(crawl::link_in_scope(c.mode, key, net::LinkUrl(c.link)), c.in)
            << c.mode << " " << c.start << " " << c.link;
    }
}

}  // namespace

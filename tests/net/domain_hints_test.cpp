#include "net/domain_hints.h"

#include <gtest/gtest.h>

namespace {

TEST(DomainHints, WholeLabelsOnly) {
    const struct {
        const char* segment;
        bool host;
    } cases[] = {
        {"example.com", true},
        {"EXAMPLE.COM", true},
        {"www.example", true},
        {"example.co.uk", true},
        {"example.com:8080", true},
        {"a.org", true},
        {"a.net", true},
        {"a.edu", true},
        {"a.gov", true},
        {"a.biz", true},
        {"x.com.html", true},
        // Hints inside longer labels are file names, not hosts.
        {"album.cover.jpg", false},
        {"x.company.html", false},
        {"a.network", false},
        {"mywww.site", false},
        {"page.html", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(net::has_domain_hint(c.segment), c.host) << c.segment;
}

}  // namespace

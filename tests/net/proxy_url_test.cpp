/*
 * Checks three proxy helpers with tables of cases run in loops. parse_proxy_url turns a proxy
 * address into a type, host, port and credentials, or else fills an error text. proxy_from_list
 * picks the entry of a semicolon-separated list that serves the http scheme. bypasses_proxy tells
 * whether a host matches a comma-separated exclusion list.
 */
#include "net/proxy_url.h"

#include <gtest/gtest.h>

#include <string>

#include "net/http_request.h"

namespace {

TEST(ProxyUrl, Addresses) {
    struct Case {
        const char* text;
        int32_t type;
        int32_t port;
        const char* host;
        const char* user;
        const char* password;
    };
    // The scheme matches in any case, and a missing port takes the type's default: 80 for http,
    // 1080 for either SOCKS. Credentials are percent-decoded, and the host starts after the last
    // "@", so "u:p@ss@h:2" yields password "p@ss".
    const Case cases[] = {
        {"http://proxy:3128", net::PROXY_HTTP, 3128, "proxy", "", ""},
        {"HTTP://proxy/", net::PROXY_HTTP, 80, "proxy", "", ""},
        {"socks4://10.0.0.1", net::PROXY_SOCKS4, 1080, "10.0.0.1", "", ""},
        {"socks5://bob:pw@s:1081", net::PROXY_SOCKS5, 1081, "s", "bob", "pw"},
        {"socks5://bob@s", net::PROXY_SOCKS5, 1080, "s", "bob", ""},
        {"http://a%40b:p%3Aw@h:1", net::PROXY_HTTP, 1, "h", "a@b", "p:w"},
        {"http://u:p@ss@h:2", net::PROXY_HTTP, 2, "h", "u", "p@ss"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<net::ProxyAddress> p = net::parse_proxy_url(c.text, error);
        ASSERT_TRUE(p.has_value()) << c.text << ": " << error;
        EXPECT_EQ(p->type, c.type) << c.text;
        EXPECT_EQ(p->host, c.host) << c.text;
        EXPECT_EQ(p->port, c.port) << c.text;
        EXPECT_EQ(p->user, c.user) << c.text;
        EXPECT_EQ(p->password, c.password) << c.text;
    }
    // Each input lacks a known scheme or a host, has a port outside 1 to 65535 or not a number,
    // carries a path, or holds a bad percent escape. Each must fail and leave a non-empty error
    // text.
    for (const char* bad :
         {"", "proxy:3128", "ftp://h", "socks://h", "http://", "http://:80", "http://h:0",
          "http://h:65536", "http://h:x", "http://h/path", "http://u:%zz@h"}) {
        std::string error;
        EXPECT_FALSE(net::parse_proxy_url(bad, error).has_value()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ProxyUrl, SystemProxyLists) {
    struct Case {
        const char* list;
        const char* host;  // nullptr: nothing applies
        int32_t port;
    };
    // A "scheme=" entry matches in any case, and a bare entry serves any scheme. Empty entries are
    // skipped, and an entry without a port gives port 0. A list that names socks is expected to
    // give nothing, even when it also has an http entry.
    const Case cases[] = {
        {"http=p1:8080;ftp=p2:21", "p1", 8080},
        {"ftp=p2:21;http=p1:8080", "p1", 8080},
        {"p3:3128", "p3", 3128},
        {"HTTP=p4:81", "p4", 81},
        {"https=s:443;p5:3128", "p5", 3128},
        {"socks=s:1080;http=p1:8080", nullptr, 0},
        {"ftp=p2:21", nullptr, 0},
        {"http=p6", "p6", 0},
        {";;p7:8", "p7", 8},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::optional<net::ListedProxy> p = net::proxy_from_list(c.list, "http");
        if (c.host == nullptr) {
            EXPECT_FALSE(p.has_value()) << c.list;
            continue;
        }
        ASSERT_TRUE(p.has_value()) << c.list;
        EXPECT_EQ(p->host, c.host) << c.list;
        EXPECT_EQ(p->port, c.port) << c.list;
    }
}

TEST(ProxyUrl, HostsThatBypassTheProxy) {
    struct Case {
        const char* list;
        const char* host;
        bool bypass;
    };
    // Matching ignores case and the blank after a comma, and takes whole domain labels only, so
    // "badexample.com" is not under "example.com". A port in an entry is ignored and "*" covers
    // every host, but an address entry is no prefix of a longer address.
    const Case cases[] = {
        {"localhost,127.0.0.1", "127.0.0.1", true},
        {"localhost, example.com", "www.Example.COM", true},
        {".example.com", "example.com", true},
        {"example.com", "badexample.com", false},
        {"example.com:8080", "example.com", true},
        {"*", "anything.test", true},
        {"", "anything.test", false},
        {"other.test", "anything.test", false},
        {"127.0.0.1", "127.0.0.10", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::bypasses_proxy(c.list, c.host), c.bypass) << c.list << " / " << c.host;
}

}  // namespace

/*
 * Checks the client's settings: the values a fresh set holds, how set_proxy replaces a whole
 * proxy, and which hosts the bypass list sends direct. A null user agent becomes an empty string.
 */
#include "net/client_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientSettings, FreshSettingsHoldOnlyTheAgent) {
    const net::ClientSettings s = net::fresh_settings("Netscape");
    EXPECT_EQ(s.request.user_agent, "Netscape");
    EXPECT_FALSE(net::is_proxied(s.request));
    EXPECT_EQ(s.request.proxy_type, net::PROXY_NONE);
    EXPECT_EQ(s.request.proxy_port, 80);
    EXPECT_TRUE(s.request.proxy_credential.empty());
    EXPECT_TRUE(s.proxy_bypass.empty());
    EXPECT_EQ(s.watchdog_period, 64000);
    EXPECT_EQ(s.tick_period, 200);
    EXPECT_EQ(net::fresh_settings(nullptr).request.user_agent, "");
}

TEST(ClientSettings, Proxies) {
    struct Case {
        int32_t type;
        int32_t port;
        const char* host;
        const char* user;
        const char* password;
        int32_t want_port;
        const char* want_host;
        const char* want_user;
    };
    const Case cases[] = {
        {net::PROXY_HTTP, 3128, "proxy", "u", "p", 3128, "proxy", "u"},
        {net::PROXY_SOCKS5, 0, "s", nullptr, nullptr, 80, "s", ""},  // port 0 means 80
        {net::PROXY_SOCKS4, 1080, nullptr, "u", "p", 1080, "", "u"},
        {net::PROXY_NONE, 3128, "proxy", "u", "p", 80, "", ""},  // type 0 clears
    };
    for (const Case& c : cases) {
        net::ClientSettings s = net::fresh_settings("a");
        // An old HTTP proxy is set first, so each case shows that set_proxy replaces every field.
        // A null host or user becomes empty, port 0 becomes 80, and PROXY_NONE resets host, user
        // and port even when values are given.
        net::set_proxy(s, net::PROXY_HTTP, "old", 1, "old", "old");
        net::set_proxy(s, c.type, c.host, c.port, c.user, c.password);
        EXPECT_EQ(s.request.proxy_type, c.type);
        EXPECT_EQ(s.request.proxy_host, c.want_host) << c.type;
        EXPECT_EQ(s.request.proxy_port, c.want_port) << c.type;
        EXPECT_EQ(s.request.proxy_user, c.want_user) << c.type;
    }
}

TEST(ClientSettings, DirectAttempts) {
    net::ClientSettings s = net::fresh_settings("a");
    // With a proxy and an empty bypass list, no host is reached directly, not even localhost.
    net::set_proxy(s, net::PROXY_SOCKS5, "proxy", 1080, "u", "p");
    EXPECT_FALSE(net::reaches_directly(s, "localhost"));
    s.proxy_bypass = "localhost, .example.com";
    EXPECT_TRUE(net::reaches_directly(s, "localhost"));
    EXPECT_TRUE(net::reaches_directly(s, "www.example.com"));
    EXPECT_FALSE(net::reaches_directly(s, "example.org"));
    // without_proxy returns the request settings with the proxy dropped and the user agent kept.
    const net::RequestSettings direct = net::without_proxy(s.request);
    EXPECT_FALSE(net::is_proxied(direct));
    EXPECT_FALSE(net::is_socks(direct));
    EXPECT_EQ(direct.user_agent, "a");
}

}  // namespace

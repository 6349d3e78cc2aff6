/*
 * Checks how the proxy set in the environment is read. system_proxy_list gives http_proxy as
 * host:port, or HTTP_PROXY when the lower-case one is unset or empty. system_proxy_bypass gives
 * the bypass list from no_proxy or NO_PROXY. Both proxy variables are cleared before each case so
 * nothing carries over.
 */
#include "platform/system_proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The environment's proxy in the system's list syntax.
TEST(SystemProxy, FromTheEnvironment) {
    struct Case {
        const char* lower;  // http_proxy
        const char* upper;  // HTTP_PROXY
        const char* list;   // nullptr: not enabled
    };
    // Scheme, user, password and trailing slash are dropped whatever the scheme's case. A SOCKS
    // proxy is written as socks5=host:port, and empty variables count as unset.
    const Case cases[] = {
        {"http://proxy.local:3128", nullptr, "proxy.local:3128"},
        {"http://user:pw@proxy.local:3128/", nullptr, "proxy.local:3128"},
        {"proxy.local:8080", nullptr, "proxy.local:8080"},
        {"HTTP://p:1", nullptr, "p:1"},
        {nullptr, "http://upper:81", "upper:81"},
        {"", "http://upper:81", "upper:81"},
        {"socks5://s:1080", nullptr, "socks5=s:1080"},
        {nullptr, nullptr, nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        ::unsetenv("http_proxy");
        ::unsetenv("HTTP_PROXY");
        if (c.lower != nullptr) ::setenv("http_proxy", c.lower, 1);
        if (c.upper != nullptr) ::setenv("HTTP_PROXY", c.upper, 1);
        std::optional<std::string> list = platform::system_proxy_list();
        if (c.list == nullptr) {
            EXPECT_FALSE(list.has_value()) << (c.lower ? c.lower : "-");
        } else {
            EXPECT_EQ(list, c.list) << (c.lower ? c.lower : "-");
        }
    }
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::setenv("NO_PROXY", "localhost", 1);
    EXPECT_EQ(platform::system_proxy_bypass(), "localhost");
    ::setenv("no_proxy", ".local", 1);
    EXPECT_EQ(platform::system_proxy_bypass(), ".local");
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
}

}  // namespace

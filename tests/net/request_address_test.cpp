#include "net/request_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RequestAddress, UrlPieces) {
    EXPECT_EQ(net::url_host("http://user@host.example:8080/x"), "host.example");
    EXPECT_EQ(net::url_port("http://10.0.0.1:8080/x"), 8080);
    EXPECT_EQ(net::url_port("http://h/x:99"), 80);
    EXPECT_EQ(net::url_port("http://h:99999/"), 80);
    EXPECT_EQ(net::url_port("http://h:/"), 80);
    EXPECT_EQ(net::request_path("http://h/POST /a:b $HTTPx"), "/POST /a:b $HTTPx");
}

// Every piece an attempt needs, read once from the text.
TEST(RequestAddress, ReadOnceForTheWholeAttempt) {
    struct Case {
        const char* url;
        const char* origin;
        const char* host;
        uint16_t port;
        const char* target;    // on the server itself
        const char* absolute;  // through an HTTP proxy
        const char* body;      // nullptr: not a POST
    };
    const Case cases[] = {
        {"http://h:8080/a/b.html#x", "http://h:8080", "h", 8080, "/a/b.html",
         "http://h:8080/a/b.html", nullptr},
        {"http://user:pw@h:81/p", "http://user:pw@h:81", "h", 81, "/p", "http://user:pw@h:81/p",
         nullptr},
        {"http://h", "http://h", "h", 80, "/", "http://h", nullptr},
        // A ":" in the path is data; dot segments go; a blank is left to
        // the request line's encoding.
        {"http://h/wiki/File:Song.html", "http://h", "h", 80, "/wiki/File:Song.html",
         "http://h/wiki/File:Song.html", nullptr},
        {"http://h/a/./b/../c.mp3?x=/../y#f", "http://h", "h", 80, "/a/c.mp3?x=/../y",
         "http://h/a/c.mp3?x=/../y", nullptr},
        {"http://h/../..", "http://h", "h", 80, "/", "http://h/", nullptr},
        {"http://h/a?q=1#f", "http://h", "h", 80, "/a?q=1", "http://h/a?q=1", nullptr},
        {"http://10.0.0.1:8080/", "http://10.0.0.1:8080", "10.0.0.1", 8080, "/",
         "http://10.0.0.1:8080/", nullptr},
        {"http://h/POST /cgi/find $HTTPq=a&n=10", "http://h", "h", 80, "/cgi/find",
         "http://h/cgi/find", "q=a&n=10"},
        {"http://h:81/POST /a:b?c#d $HTTP", "http://h:81", "h", 81, "/a:b?c#d",
         "http://h:81/a:b?c#d", ""},
        {"h/x", "", "", 80, "/", "h/x", nullptr},
    };
    for (const Case& c : cases) {
        const net::RequestAddress a = net::parse_request_address(c.url);
        EXPECT_EQ(a.origin(), c.origin) << c.url;
        EXPECT_EQ(a.host(), c.host) << c.url;
        EXPECT_EQ(a.port, c.port) << c.url;
        EXPECT_EQ(a.target(), c.target) << c.url;
        EXPECT_EQ(net::absolute_target(a), c.absolute) << c.url;
        EXPECT_EQ(a.post, c.body != nullptr) << c.url;
        EXPECT_EQ(a.body(), c.body != nullptr ? c.body : "") << c.url;
        EXPECT_EQ(a.has_authority, std::string(c.url).find("//") != std::string::npos) << c.url;
    }
}

TEST(RequestAddress, SecureAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://h/", true},
        {"HTTPS://h/", true},
        // Only an address that begins with it: one that names an https
        // address later on is fetched by our own client.
        {"http://h/?next=https://x/", false},
        {" https://h/", false},
        {"http://h/", false},
        {"https:/h/", false},
    };
    for (auto [url, secure] : cases) {
        EXPECT_EQ(net::parse_request_address(url).secure, secure) << url;
        EXPECT_EQ(net::is_secure_url(url), secure) << url;
    }
    EXPECT_FALSE(net::is_secure_url(nullptr));
}

}  // namespace

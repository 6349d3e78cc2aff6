#include "net/post_address.h"

#include <gtest/gtest.h>

#include <string>

#include "net/http_request.h"
#include "net/http_response.h"
#include "net/link_url.h"

namespace {

TEST(PostAddress, WhatIsAPost) {
    struct Case {
        const char* text;
        const char* origin;  // nullptr: not a POST
        const char* target;
        const char* body;
        bool marker;
    };
    const Case cases[] = {
        {"http://h/POST /cgi/find $HTTPq=a&n=10", "http://h", "/cgi/find", "q=a&n=10", true},
        {"http://h/POST /e $HTTP", "http://h", "/e", "", true},
        {"https://u@h:81/POST /f?a=1 $HTTPb=$HTTP/x", "https://u@h:81", "/f?a=1", "b=$HTTP/x",
         true},
        // Without the space before the marker the target still ends there.
        {"http://h/POST /cgi$HTTPq", "http://h", "/cgi", "q", true},
        // Without the marker: a POST with no body, the rest its target.
        {"http://h/POST /x?y", "http://h", "/x?y", "", false},
        {"HTTP://H/POST /x $HTTP", "HTTP://H", "/x", "", true},
        // Not at the start of the path, not "/POST " itself, or not in the path.
        {"http://h/a/POST /x $HTTP", nullptr, "", "", false},
        {"http://h/POSTER.jpg", nullptr, "", "", false},
        {"http://h/POST", nullptr, "", "", false},
        {"http://h?x/POST /c $HTTP", nullptr, "", "", false},
        {"http://h#x/POST /c $HTTP", nullptr, "", "", false},
        {"a.b?x=1 http://h/POST /c $HTTP", nullptr, "", "", false},
        {"h/POST /c $HTTP", nullptr, "", "", false},
        {"://h/POST /c $HTTP", nullptr, "", "", false},
        {"", nullptr, "", "", false},
    };
    for (const Case& c : cases) {
        std::optional<net::PostAddress> post = net::parse_post_address(c.text);
        EXPECT_EQ(post.has_value(), c.origin != nullptr) << c.text;
        EXPECT_EQ(net::is_post(c.text), c.origin != nullptr) << c.text;
        if (!post || c.origin == nullptr) continue;
        EXPECT_EQ(post->origin, c.origin) << c.text;
        EXPECT_EQ(post->target, c.target) << c.text;
        EXPECT_EQ(post->body, c.body) << c.text;
        EXPECT_EQ(post->has_marker, c.marker) << c.text;
        EXPECT_EQ(net::post_destination(*post), std::string(c.origin) + c.target) << c.text;
    }
}

// The request, a link and a redirect read one POST the same way.
TEST(PostAddress, EveryReaderAgrees) {
    const char* posts[] = {
        "http://h.example.com/POST /cgi/find.cgi $HTTPq=a/b&n=10",
        "http://h.example.com/POST /cgi/find.cgi?x=1 $HTTPq=1",
        "http://h.example.com/POST /cgi/find.cgi$HTTPq",
    };
    for (const char* text : posts) {
        const net::PostAddress post = *net::parse_post_address(text);
        const std::string request =
            net::compose_request({}, net::parse_request_address(text), false);
        EXPECT_EQ(request.substr(0, request.find(" HTTP/1.0")), "POST " + std::string(post.target))
            << text;
        EXPECT_TRUE(request.ends_with("\r\n\r\n" + std::string(post.body))) << text;
        EXPECT_STREQ(net::LinkUrl(text).address().Text(), text);
        EXPECT_STREQ(net::LinkUrl(text).directory().Text(), "h.example.com/cgi");
        EXPECT_EQ(net::redirect_target("HTTP/1.0 302 Found\r\nLocation: r.html\r\n\r\n", text),
                  "http://h.example.com/cgi/r.html")
            << text;
    }
}

// A page may link to "/POSTER.jpg": it is fetched as the file it names.
TEST(PostAddress, PathsThatOnlyBeginWithPostAreFetched) {
    const std::string request =
        net::compose_request({}, net::parse_request_address("http://h/POSTER.jpg"), false);
    EXPECT_EQ(request.rfind("GET /POSTER.jpg HTTP/1.0\r\n", 0), 0u);
}

}  // namespace

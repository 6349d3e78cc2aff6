#include "net/http_response.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HttpResponse, HeaderEndAndStatus) {
    EXPECT_EQ(net::find_body_offset("HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody"), 25);
    EXPECT_EQ(net::find_body_offset("HTTP/1.0 200 OK\nA: b\n\nbody"), 22);
    EXPECT_EQ(net::find_body_offset("HTTP/1.0 200 OK\r\nA: b\r\n"), -1);
    // Searched again from where an earlier search stopped, the end is found
    // where a search of the whole block finds it, also when it straddles.
    const std::string answer = "HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody\n\nmore";
    for (std::size_t searched = 0; searched <= 21; ++searched) {
        for (std::size_t have = searched; have <= answer.size(); ++have) {
            std::string_view block(answer.data(), have);
            if (net::find_body_offset(std::string_view(answer.data(), searched)) >= 0) break;
            EXPECT_EQ(net::find_body_offset_after(block, searched), net::find_body_offset(block))
                << searched << " " << have;
        }
    }
    const std::pair<const char*, int> statuses[] = {
        {"HTTP/1.0 200 OK\r\n", 200},
        {"HTTP/1.1 404 Not Found", 404},
        {"<html>no status 42 here", 42},
        {"HTTP/1.0", 0},
        {"", 0},
        {"X 99999999999", 0xFFFF},
    };
    for (auto [block, status] : statuses) EXPECT_EQ(net::parse_status(block), status) << block;
}

TEST(HttpResponse, LastModifiedAndContentLength) {
    const std::string answer =
        "HTTP/1.0 200 OK\r\nlast-modified: Tue, 15 Nov 1994 12:45:26 GMT  \r\nContent-Length: "
        "1234\r\n\r\n";
    EXPECT_EQ(net::parse_last_modified(answer), "15 Nov 1994 12:45:26 GMT");
    EXPECT_EQ(net::parse_content_length(answer), 1234);
    EXPECT_EQ(net::parse_content_length("HTTP/1.0 200 OK\r\nContent-length:12\r\n\r\n"), 2);
    EXPECT_EQ(net::parse_content_length("HTTP/1.0 200 OK\r\n\r\n"), 0);
    EXPECT_EQ(net::parse_content_length("Content-Length:"), 0);
    EXPECT_FALSE(net::parse_last_modified("HTTP/1.0 200 OK\r\n\r\n").has_value());
    EXPECT_EQ(net::parse_last_modified("Last-Modified:"), "");
    std::string huge = "Last-Modified: " + std::string(5000, 'x');
    EXPECT_EQ(net::parse_last_modified(huge)->size(), net::kMaxLastModified);
}

TEST(HttpResponse, RedirectTargets) {
    struct Case {
        const char* answer;
        const char* url;
        const char* target;  // nullptr: no redirect
    };
    const Case cases[] = {
        {"HTTP/1.0 302 Found\r\nLocation: /new\r\n\r\n", "http://h/dir/a.html", "http://h/new"},
        {"HTTP/1.0 302 Found\r\nLocation: b.html\r\n\r\n", "http://h/dir/a.html",
         "http://h/dir/b.html"},
        {"HTTP/1.0 302 Found\r\nlocation:   HTTPS://x/y \r\n\r\n", "http://h/", "HTTPS://x/y"},
        {"HTTP/1.0 302 Found\r\n\r\nsee http://x/y\r\n", "http://h/", "http://x/y"},
        {"HTTP/1.0 302 Found\r\n\r\nnothing", "http://h/", nullptr},
        {"HTTP/1.0 302 Found\r\nLocation: a.html\r\n\r\n", "http://h/a.html", nullptr},
        {"HTTP/1.0 302 Found\r\nLocation: x\r\n\r\n", "http://h", "http://h/x"},
        {"HTTP/1.0 302 Found\r\nLocation: /r\r\n\r\n", "http://h/POST /cgi/f $HTTPq=1",
         "http://h/r"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> t = net::redirect_target(c.answer, c.url);
        if (c.target == nullptr) {
            EXPECT_FALSE(t.has_value()) << c.answer;
        } else {
            EXPECT_EQ(t, c.target) << c.answer;
        }
    }
    std::string long_location =
        "HTTP/1.0 302 Found\r\nLocation: http://x/" + std::string(10000, 'a') + "\r\n\r\n";
    EXPECT_EQ(net::redirect_target(long_location, "http://h/")->size(), net::kMaxLocation);
}

}  // namespace

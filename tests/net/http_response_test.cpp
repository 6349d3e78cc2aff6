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

TEST(HttpResponse, RetryAfterInSecondsOrAsADate) {
    // 1994-11-06 08:49:37 UTC.
    constexpr int64_t kNow = 784111777;
    struct Case {
        const char* header;
        std::optional<int64_t> seconds;
    };
    const Case cases[] = {
        {"Retry-After: 120", 120},
        {"retry-after:0", 0},
        {"Retry-After: Sun, 06 Nov 1994 08:50:37 GMT", 60},
        {"Retry-After: Sunday, 06-Nov-94 08:49:47 GMT", 10},
        {"Retry-After: Sun Nov  6 08:49:57 1994", 20},
        {"Retry-After: Sat, 05 Nov 1994 08:49:37 GMT", 0},  // past: at once
        {"Retry-After: 99999999999999999999999", int64_t{1} << 40},
        {"Retry-After: 2000000000000", int64_t{1} << 40},
        {"Retry-After: -5", std::nullopt},
        {"Retry-After: 1.5", std::nullopt},
        {"Retry-After: ", std::nullopt},
        {"Retry-After: Sun, 32 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Retry-After: Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Retry-After: Sun, 06 Nov 1994 08:49 GMT", std::nullopt},
        {"Retry-After: Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"X-Retry-After: 5", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string block = std::string("HTTP/1.0 429 Busy\r\n") + c.header + "\r\n\r\n";
        EXPECT_EQ(net::retry_after_seconds(block, kNow), c.seconds) << c.header;
    }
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

// The Location header as servers send it today, and where it leads.
TEST(HttpResponse, RedirectsAsServersSendThem) {
    using Kind = net::Redirect::Kind;
    const std::string page = "http://h/a/b/c.html";
    struct Case {
        const char* what;
        std::string answer;  // after the status line
        std::string url;
        Kind kind;
        const char* target;
    };
    const Case cases[] = {
        {"no blank after the colon", "Location:/new\r\n\r\n", page, Kind::Follow, "http://h/new"},
        {"a tab and any case", "location:\t/new\t\r\n\r\n", page, Kind::Follow, "http://h/new"},
        {"bare line feeds", "Location: /new\n\n", page, Kind::Follow, "http://h/new"},
        {"Content-Location is not Location", "Content-Location: /other\r\n\r\n", page, Kind::None,
         ""},
        {"nor is its address the body's", "Content-Location: http://c/x\r\nLocation: /new\r\n\r\n",
         page, Kind::Follow, "http://h/new"},
        {"only at the start of a line", "X-Location: /x\r\n\r\n", page, Kind::None, ""},
        {"only in the header block", "A: b\r\n\r\nLocation: /x\r\n", page, Kind::None, ""},
        {"an empty Location is no redirect", "Location: \r\nNext: http://x/\r\n\r\n", page,
         Kind::None, ""},
        {"protocol-relative", "Location: //other.example/p\r\n\r\n", page, Kind::Follow,
         "http://other.example/p"},
        {"protocol-relative from https", "Location: //other.example/p\r\n\r\n", "https://h/a.html",
         Kind::Follow, "https://other.example/p"},
        {"dot segments", "Location: ../up?q=1\r\n\r\n", page, Kind::Follow, "http://h/a/up?q=1"},
        {"a query alone", "Location: ?page=2\r\n\r\n", page, Kind::Follow,
         "http://h/a/b/c.html?page=2"},
        {"mailto", "Location: mailto:a@h\r\n\r\n", page, Kind::Refused, "mailto:a@h"},
        {"ftp", "Location: ftp://h/f.mp3\r\n\r\n", page, Kind::Refused, "ftp://h/f.mp3"},
        {"javascript", "Location: javascript:go()\r\n\r\n", page, Kind::Refused, "javascript:go()"},
        {"from the body, up to the end of the address", "\r\n<a href=\"http://x/y?a=1\">here</a>",
         page, Kind::Follow, "http://x/y?a=1"},
        {"from the body, without the sentence's full stop", "\r\nMoved to http://x/y.", page,
         Kind::Follow, "http://x/y"},
        {"from the body, https", "\r\nsee <https://x/s>", page, Kind::Follow, "https://x/s"},
        {"from the body, only with a host", "\r\nhttp:// nothing", page, Kind::None, ""},
    };
    for (const Case& c : cases) {
        const net::Redirect r = net::find_redirect("HTTP/1.1 301 Moved\r\n" + c.answer, c.url);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.target, c.target) << c.what;
    }
}

}  // namespace

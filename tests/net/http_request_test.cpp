#include "net/http_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using net::RequestSettings;

const std::string kAccept = "Accept: */*\r\nAccept-Charset: iso-8859-1,*,utf-8\r\n";

RequestSettings http_proxy() {
    RequestSettings s;
    s.proxy_type = net::PROXY_HTTP;
    s.proxy_host = "proxy";
    s.proxy_port = 3128;
    return s;
}

TEST(HttpRequest, DirectGetAndHead) {
    RequestSettings s;
    s.user_agent = "Netscape";
    EXPECT_EQ(net::compose_request(s, "http://h:8080/a/b.html#x", false),
              "GET /a/b.html HTTP/1.0\r\nConnection: close\r\nUser-Agent: Netscape\r\nHost: h\r\n" +
                  kAccept + "\r\n");
    s.user_agent.clear();
    EXPECT_EQ(net::compose_request(s, "http://h", true),
              "HEAD / HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept + "\r\n");
}

TEST(HttpRequest, TargetsDirectAndProxied) {
    struct Case {
        const char* url;
        const char* direct;
        const char* proxied;
    };
    const Case cases[] = {
        {"http://h/x:y", "/x", "http://h/x:y"},
        {"http://h/a?q=1#frag", "/a?q=1", "http://h/a?q=1"},
        {"http://user:pw@h:81/p", "/p", "http://user:pw@h:81/p"},
        {"http://h", "/", "http://h"},
    };
    for (const Case& c : cases) {
        std::string direct = net::compose_request({}, c.url, false);
        EXPECT_EQ(direct.substr(0, direct.find(" HTTP/1.0")), std::string("GET ") + c.direct)
            << c.url;
        std::string proxied = net::compose_request(http_proxy(), c.url, false);
        EXPECT_EQ(proxied.substr(0, proxied.find(" HTTP/1.0")), std::string("GET ") + c.proxied)
            << c.url;
        EXPECT_NE(proxied.find("Connection: Keep-Alive\r\n"), std::string::npos);
    }
    // Through a SOCKS tunnel the request is the direct one.
    for (int32_t type : {net::PROXY_SOCKS4, net::PROXY_SOCKS5}) {
        RequestSettings socks = http_proxy();
        socks.proxy_type = type;
        EXPECT_EQ(net::compose_request(socks, "http://h/a#f", false),
                  "GET /a HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept + "\r\n");
        EXPECT_EQ(
            net::compose_request(socks, "http://h/POST /c $HTTPq", false).rfind("POST /c ", 0), 0u);
    }
    // The Host line never carries a port or a user name.
    EXPECT_NE(net::compose_request({}, "http://user:pw@h:81/p", false).find("\r\nHost: h\r\n"),
              std::string::npos);
}

TEST(HttpRequest, PostPseudoPath) {
    const std::string url = "http://h/POST /cgi/find $HTTPq=a&n=10";
    EXPECT_TRUE(net::is_post(url));
    EXPECT_EQ(net::compose_request({}, url, false),
              "POST /cgi/find HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept +
                  "Content-Length: 8\r\n\r\nq=a&n=10");
    EXPECT_EQ(net::compose_request(http_proxy(), url, false)
                  .rfind("POST http://h/cgi/find HTTP/1.0\r\n", 0),
              0u);
    EXPECT_EQ(net::compose_request({}, "http://h/POST /e $HTTP", false),
              "POST /e HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept +
                  "Content-Length: 0\r\n\r\n");
}

TEST(HttpRequest, CachedCredentialGoesOnEveryRequest) {
    RequestSettings s;
    s.proxy_credential = net::proxy_credential_for("Aladdin", "open sesame");
    EXPECT_EQ(s.proxy_credential, "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_NE(net::compose_request(s, "http://h/", false)
                  .find("Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"),
              std::string::npos);
    // The joined text is cut at 99 characters.
    std::string long_user(120, 'u');
    EXPECT_EQ(net::proxy_credential_for(long_user, "pw"), net::base64(long_user.substr(0, 99)));
    const std::pair<const char*, const char*> b64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (auto [in, out] : b64) EXPECT_EQ(net::base64(in), out);
}

TEST(HttpRequest, UrlPieces) {
    EXPECT_EQ(net::url_host("http://user@host.example:8080/x"), "host.example");
    EXPECT_EQ(net::url_port("http://10.0.0.1:8080/x"), 8080);
    EXPECT_EQ(net::url_port("http://h/x:99"), 80);
    EXPECT_EQ(net::url_port("http://h:99999/"), 80);
    EXPECT_EQ(net::url_port("http://h:/"), 80);
    EXPECT_EQ(net::request_path("http://h/POST /a:b $HTTPx"), "/POST /a:b $HTTPx");
}

TEST(HttpRequest, SocksMessages) {
    EXPECT_EQ(net::socks4_request(8080, "10.1.2.3", "me"),
              std::string("\x04\x01\x1f\x90\x0a\x01\x02\x03me\0", 11));
    EXPECT_EQ(net::socks4_request(80, "10.1.2.3", std::string(120, 'x')).size(), 9u + 90u);
    EXPECT_EQ(net::socks5_greeting(), std::string("\x05\x01\x02", 3));
    EXPECT_EQ(net::socks5_greeting(false), std::string("\x05\x01\x00", 3));
    EXPECT_EQ(net::socks5_authentication("u", "pw"), std::string("\x01\x01u\x02pw", 6));
    EXPECT_EQ(net::socks5_authentication(std::string(300, 'a'), "").size(), 1u + 1u + 255u + 1u);
    EXPECT_EQ(net::socks5_connect(443, "127.0.0.1"),
              std::string("\x05\x01\x00\x01\x7f\x00\x00\x01\x01\xbb", 10));
    EXPECT_LE(net::local_user_id().size(), 90u);
}

}  // namespace

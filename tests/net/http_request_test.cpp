#include "net/http_request.h"

#include <gtest/gtest.h>

#include <string>

#include "net/post_address.h"

namespace {

using net::RequestSettings;

// The request for a URL, its address read as the client reads it.
std::string compose(const RequestSettings& s, const std::string& url, bool head) {
    return net::compose_request(s, net::parse_request_address(url), head);
}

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
    EXPECT_EQ(compose(s, "http://h:8080/a/b.html#x", false),
              "GET /a/b.html HTTP/1.0\r\nConnection: close\r\nUser-Agent: Netscape\r\nHost: h\r\n" +
                  kAccept + "\r\n");
    s.user_agent.clear();
    EXPECT_EQ(compose(s, "http://h", true),
              "HEAD / HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept + "\r\n");
}

// The probe for a server that refuses HEAD: a GET of the first byte alone.
// HEAD and POST never carry the range.
TEST(HttpRequest, FirstByteProbe) {
    const RequestSettings s;
    const auto probe = [&s](const std::string& url, bool head) {
        return net::compose_request(s, net::parse_request_address(url), head, nullptr, true);
    };
    EXPECT_EQ(probe("http://h/song.mp3", false),
              "GET /song.mp3 HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept +
                  "Range: bytes=0-0\r\n\r\n");
    EXPECT_EQ(probe("http://h/song.mp3", true).find("Range:"), std::string::npos);
    EXPECT_EQ(probe(net::post_address_text("http://h/form", "a=1"), false).find("Range:"),
              std::string::npos);
}

TEST(HttpRequest, TargetsDirectAndProxied) {
    struct Case {
        const char* url;
        const char* direct;
        const char* proxied;
    };
    const Case cases[] = {
        {"http://h/x:y", "/x:y", "http://h/x:y"},
        {"http://h/a b/../c d", "/c%20d", "http://h/c%20d"},
        {"http://h/a?q=1#frag", "/a?q=1", "http://h/a?q=1"},
        {"http://user:pw@h:81/p", "/p", "http://user:pw@h:81/p"},
        {"http://h", "/", "http://h"},
    };
    for (const Case& c : cases) {
        std::string direct = compose({}, c.url, false);
        EXPECT_EQ(direct.substr(0, direct.find(" HTTP/1.0")), std::string("GET ") + c.direct)
            << c.url;
        std::string proxied = compose(http_proxy(), c.url, false);
        EXPECT_EQ(proxied.substr(0, proxied.find(" HTTP/1.0")), std::string("GET ") + c.proxied)
            << c.url;
        // One request per connection, to a proxy as to a server.
        EXPECT_NE(proxied.find("Connection: close\r\n"), std::string::npos);
    }
    // Through a SOCKS tunnel the request is the direct one.
    for (int32_t type : {net::PROXY_SOCKS4, net::PROXY_SOCKS5}) {
        RequestSettings socks = http_proxy();
        socks.proxy_type = type;
        EXPECT_EQ(compose(socks, "http://h/a#f", false),
                  "GET /a HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept + "\r\n");
        EXPECT_EQ(compose(socks, "http://h/POST /c $HTTPq", false).rfind("POST /c ", 0), 0u);
    }
    // The Host line never carries a port or a user name.
    EXPECT_NE(compose({}, "http://user:pw@h:81/p", false).find("\r\nHost: h\r\n"),
              std::string::npos);
}

TEST(HttpRequest, PostPseudoPath) {
    const std::string url = "http://h/POST /cgi/find $HTTPq=a&n=10";
    EXPECT_TRUE(net::is_post(url));
    EXPECT_EQ(compose({}, url, false),
              "POST /cgi/find HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept +
                  "Content-Length: 8\r\n\r\nq=a&n=10");
    EXPECT_EQ(compose(http_proxy(), url, false).rfind("POST http://h/cgi/find HTTP/1.0\r\n", 0),
              0u);
    EXPECT_EQ(compose({}, "http://h/POST /e $HTTP", false),
              "POST /e HTTP/1.0\r\nConnection: close\r\nHost: h\r\n" + kAccept +
                  "Content-Length: 0\r\n\r\n");
}

TEST(HttpRequest, CachedCredentialGoesOnEveryRequestToTheHttpProxyOnly) {
    RequestSettings s = http_proxy();
    s.proxy_credential = net::proxy_credential_for("Aladdin", "open sesame");
    EXPECT_EQ(s.proxy_credential, "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_NE(compose(s, "http://h/", false)
                  .find("Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"),
              std::string::npos);
    // A request that reaches the server itself never carries it.
    RequestSettings socks = s;
    socks.proxy_type = net::PROXY_SOCKS5;
    RequestSettings direct = s;
    direct.proxy_host.clear();
    for (const RequestSettings& other : {socks, direct}) {
        EXPECT_EQ(compose(other, "http://h/", false).find("Proxy-Authorization"),
                  std::string::npos);
    }
    // The joined text is cut at 99 characters.
    std::string long_user(120, 'u');
    EXPECT_EQ(net::proxy_credential_for(long_user, "pw"), net::base64(long_user.substr(0, 99)));
    const std::pair<const char*, const char*> b64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (auto [in, out] : b64) EXPECT_EQ(net::base64(in), out);
}

}  // namespace

namespace {

TEST(HttpRequest, TargetsCarryOnlyWhatARequestLineMay) {
    const std::pair<std::string, std::string> cases[] = {
        {"/a b.html", "/a%20b.html"},
        {"/a%20b.html", "/a%20b.html"},  // an escape is not made twice
        {"/100%", "/100%25"},
        {"/50%zz", "/50%25zz"},
        {"/q?x=1&y=a+b", "/q?x=1&y=a+b"},
        {"/say\"hi\"", "/say%22hi%22"},
        {"/{x}|<y>^`\\", "/%7Bx%7D%7C%3Cy%3E%5E%60%5C"},
        {"/caf\xC3\xA9", "/caf%C3%A9"},
        {"/tab\tcr\rlf\n", "/tab%09cr%0Dlf%0A"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(net::request_target_text(in), out) << in;
    EXPECT_EQ(
        compose({}, "http://h/my song.mp3", false).rfind("GET /my%20song.mp3 HTTP/1.0\r\n", 0), 0u);
}

}  // namespace

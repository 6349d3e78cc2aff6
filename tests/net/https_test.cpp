// https:// addresses through libcurl on the client's loop, against nginx with
// a certificate of a test authority, directly and through the proxies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "net/http_client.h"
#include "net/secure_transfer.h"
#include "tests/net/client_fixture.h"
#include "tests/support/fixture_server.h"
#include "tests/support/peer_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::Outcome;
using test_support::Owner;
using test_support::PeerProcess;

class HttpsTest : public test_support::HttpClientTest {
  protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        net::http_set_tick(1000);
        std::string error;
        ASSERT_TRUE(test_support::make_test_certificates(dir(), error)) << error;
        ::setenv(net::secure::kCaFileVariable, (dir() + "/ca.pem").c_str(), 1);
        fs::create_directories("www");
        for (int i = 0; i < 100; ++i) page_ += "secure line " + std::to_string(i) + "\n";
        test_support::write_file("www/page.html", page_);
        plain_port_ = test_support::free_port();
        tls_port_ = test_support::free_port();
        test_support::NginxOptions tls;
        tls.name = "tls";
        tls.port = tls_port_;
        tls.certificate = dir() + "/server.pem";
        tls.key = dir() + "/server.key";
        tls.extra = "    location = /back { return 302 " + plain("/page.html") + "; }\n";
        tls_ = test_support::start_nginx(dir(), error, tls);
        ASSERT_NE(tls_, nullptr) << error;
        test_support::NginxOptions http;
        http.port = plain_port_;
        http.extra = "    location = /to-https { return 302 " + secure("/back") + "; }\n";
        plain_ = test_support::start_nginx(dir(), error, http);
        ASSERT_NE(plain_, nullptr) << error;
    }
    void TearDown() override {
        ::unsetenv(net::secure::kCaFileVariable);
        HttpClientTest::TearDown();
    }

    std::string secure(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(tls_port_) + path;
    }
    std::string plain(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(plain_port_) + path;
    }

    // Runs until the client's list is empty (or twenty seconds passed).
    void run_all() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (net::http_connection_count() > 0 && std::chrono::steady_clock::now() < end)
            loop_.pump(20);
        EXPECT_EQ(net::http_connection_count(), 0);
    }

    Outcome fetch(const std::string& url, int answer = 0) {
        Owner owner;
        owner.answer = answer;
        EXPECT_NE(net::http_fetch(url.c_str(), "", 0, &owner, test_support::on_complete), nullptr);
        run_all();
        EXPECT_FALSE(owner.outcomes.empty());
        return owner.outcomes.empty() ? Outcome{} : owner.outcomes.back();
    }

    std::string page_;
    uint16_t plain_port_ = 0;
    uint16_t tls_port_ = 0;
    std::unique_ptr<PeerProcess> tls_;
    std::unique_ptr<PeerProcess> plain_;
};

TEST_F(HttpsTest, GetHeadAndPost) {
    Outcome o = fetch(secure("/page.html"));
    EXPECT_EQ(o.flags, net::HF_OK);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body, page_);
    EXPECT_EQ(o.content_length, static_cast<int32_t>(page_.size()));
    EXPECT_TRUE(saw(net::NE_PROGRESS));
    EXPECT_TRUE(saw(net::NE_CLOSING));
    EXPECT_EQ(events_.back(), net::NE_ALL_DONE);

    Owner owner;
    ASSERT_NE(
        net::http_head(secure("/page.html").c_str(), "", 0, &owner, test_support::on_complete),
        nullptr);
    run_all();
    ASSERT_EQ(owner.outcomes.size(), 1u);
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_HEAD | net::HF_OK);
    EXPECT_EQ(owner.outcomes[0].body, "");
    EXPECT_EQ(owner.outcomes[0].content_length, static_cast<int32_t>(page_.size()));

    // nginx's static files refuse a POST: what matters is the verb that came.
    Outcome post = fetch(secure("/POST /page.html $HTTPq=1"));
    EXPECT_EQ(post.flags, net::HF_FAILED);
    EXPECT_EQ(post.status, 405);
}

TEST_F(HttpsTest, AnUnknownAuthorityFailsWithAClearText) {
    ::unsetenv(net::secure::kCaFileVariable);
    Outcome o = fetch(secure("/page.html"));
    EXPECT_EQ(o.flags, net::HF_FAILED);
    EXPECT_EQ(o.status, 0);
    ASSERT_FALSE(texts_.empty());
    EXPECT_NE(texts_.back().find("certificate"), std::string::npos) << texts_.back();
}

TEST_F(HttpsTest, RedirectsFromHttpToHttpsAndBack) {
    Owner owner;
    owner.answer = 2;
    ASSERT_NE(net::http_fetch(plain("/to-https").c_str(), "", 0, &owner, test_support::on_complete),
              nullptr);
    run_all();
    ASSERT_EQ(owner.outcomes.size(), 3u);
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_MOVED | net::HF_FAILED);
    EXPECT_EQ(owner.outcomes[1].url, secure("/back"));
    EXPECT_EQ(owner.outcomes[1].flags, net::HF_MOVED | net::HF_FAILED);
    EXPECT_EQ(owner.outcomes[2].url, plain("/page.html"));
    EXPECT_EQ(owner.outcomes[2].flags, net::HF_OK);
    EXPECT_EQ(owner.outcomes[2].body, page_);
    EXPECT_EQ(owner.outcomes[2].redirects, 2);
}

TEST_F(HttpsTest, ALargeDownloadArrivesWhole) {
    std::string big;
    big.reserve(6 << 20);
    for (long long i = 0; big.size() < (6u << 20); ++i) big += std::to_string(i * 7919) + ",";
    test_support::write_file("www/big.bin", big);
    Owner owner;
    ASSERT_NE(net::http_download(secure("/big.bin").c_str(), "big.copy", 0, &owner,
                                 test_support::on_complete),
              nullptr);
    run_all();
    ASSERT_EQ(owner.outcomes.size(), 1u);
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_OK);
    EXPECT_EQ(owner.outcomes[0].body, "");  // the body went to the file
    EXPECT_TRUE(test_support::read_file("big.copy") == big);
}

TEST_F(HttpsTest, CancelAllEndsRunningTransfers) {
    std::string big(4 << 20, 'z');
    test_support::write_file("www/big.bin", big);
    Owner owner;
    ASSERT_NE(net::http_fetch(secure("/big.bin").c_str(), "", 0, &owner, test_support::on_complete),
              nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!saw(net::NE_PROGRESS) && std::chrono::steady_clock::now() < end) loop_.pump(5);
    net::http_cancel_all();
    ASSERT_EQ(owner.outcomes.size(), 1u);
    EXPECT_EQ(owner.outcomes[0].flags, net::HF_CANCELLED | net::HF_FAILED);
    EXPECT_EQ(net::http_connection_count(), 0);
    loop_.pump(50);  // nothing of the ended transfer comes back
    EXPECT_EQ(owner.outcomes.size(), 1u);
}

TEST_F(HttpsTest, ThroughEachKindOfProxy) {
    std::string error;
    auto tinyproxy = test_support::start_tinyproxy(dir(), "alice", "s3cret", error);
    ASSERT_NE(tinyproxy, nullptr) << error;
    auto microsocks = test_support::start_microsocks(dir(), "bob", "pw", error);
    ASSERT_NE(microsocks, nullptr) << error;
    auto danted = test_support::start_danted(dir(), error);
    ASSERT_NE(danted, nullptr) << error;
    struct Via {
        int32_t type;
        uint16_t port;
        const char* user;
        const char* password;
    };
    const Via proxies[] = {
        {net::PROXY_HTTP, tinyproxy->port(), "alice", "s3cret"},
        {net::PROXY_SOCKS5, microsocks->port(), "bob", "pw"},
        {net::PROXY_SOCKS4, danted->port(), "", ""},
    };
    for (const Via& via : proxies) {
        net::http_set_proxy(via.type, "127.0.0.1", via.port, via.user, via.password);
        Outcome o = fetch(secure("/page.html"));
        EXPECT_EQ(o.flags, net::HF_OK) << via.type;
        EXPECT_EQ(o.body, page_) << via.type;
    }
    // tinyproxy saw the tunnel asked for.
    EXPECT_NE(test_support::read_file(dir() + "/tinyproxy.log").find("CONNECT 127.0.0.1:"),
              std::string::npos);
}

// A peer that accepts and then says nothing is ended by the watchdog's
// limits, which the secure service takes over.
TEST_F(HttpsTest, ASilentPeerTimesOut) {
    test_support::FixtureServer silent;
    silent.route("*", test_support::Route{{""}, test_support::Behaviour::NeverAnswer});
    net::http_set_tick(100);
    std::string url = "https://127.0.0.1:" + std::to_string(silent.port()) + "/";
    Outcome o = fetch(url);  // fails the test if the transfer is still running
    EXPECT_EQ(o.flags, net::HF_FAILED);
    EXPECT_EQ(o.status, 0);
}

}  // namespace

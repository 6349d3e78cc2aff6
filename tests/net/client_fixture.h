// The client on a loop of its own for one test, with what its hook and its
// completion callbacks saw.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "net/http_client.h"
#include "platform/message_loop.h"
#include "tests/support/data_dir_test.h"

namespace test_support {

// What a completion callback saw.
struct Outcome {
    uint16_t flags = 0;
    uint16_t status = 0;
    std::string url;
    std::string body;
    int32_t received = 0;
    int32_t content_length = 0;
    std::string last_modified;
    int redirects = 0;
};

struct Owner {
    std::vector<Outcome> outcomes;
    int answer = 0;  // what the callback returns (2: follow redirects)
};

inline int on_complete(net::HttpConnection* c, void* user) {
    auto* owner = static_cast<Owner*>(user);
    Outcome o;
    o.flags = c->flags;
    o.status = c->status;
    o.url = c->url;
    o.body = std::string(c->body());
    o.received = c->received;
    o.content_length = c->content_length;
    o.last_modified = c->last_modified.value_or("");
    o.redirects = c->redirect_count;
    owner->outcomes.push_back(o);
    return owner->answer;
}

class HttpClientTest : public DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        net::http_init(
            &loop_, "Netscape",
            [this](int code, net::HttpConnection*, long value, const char* text) {
                // The busy tick comes on a timer of its own, whenever it is
                // due: only what the connections did is kept.
                if (code != net::NE_TICK) events_.push_back(code);
                if (code == net::NE_SOCKET_ERROR) socket_errors_.push_back(value);
                if (code == net::NE_REQUEST_SENT && text != nullptr) sent_headers_.push_back(text);
                if (text != nullptr && (code == net::NE_ERROR_TEXT || code == net::NE_FATAL_TEXT))
                    texts_.push_back(text);
            });
    }
    void TearDown() override {
        net::http_shutdown();
        DataDirTest::TearDown();
    }

    // Pumps until `count` outcomes arrived (or five seconds passed).
    bool wait_for(const Owner& owner, std::size_t count) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (owner.outcomes.size() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop_.pump(20);
        }
        return true;
    }

    bool saw(int code) const {
        return std::find(events_.begin(), events_.end(), code) != events_.end();
    }

    platform::MessageLoop loop_;
    std::vector<int> events_;
    std::vector<long> socket_errors_;
    std::vector<std::string> texts_;
    std::vector<std::string> sent_headers_;
};

}  // namespace test_support

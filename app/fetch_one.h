// One address fetched as the crawl fetches it, with the user's network
// settings (agent, time-out, proxy) on the running client: the fetch and
// links commands, and any front end that shows a raw answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {
struct HttpConnection;
}

namespace app {

struct FetchOptions {
    bool head = false;
    int32_t limit = 0;  // stop once more than this many bytes arrived; 0: none
    // A proxy for this fetch only ("http://", "socks4://" or "socks5://",
    // optional "user:password@", host, optional port); empty: the user's.
    std::string proxy;
    // The HTTP/1.0 wire, one request per connection, whatever the preference.
    bool http10 = false;
};

// What the last attempt left (redirects are followed, so only the final
// answer is kept).
struct FetchResult {
    bool answered = false;  // an attempt completed
    uint16_t flags = 0;
    std::string flag_names = "0";  // the outcome bits by name ("HF_OK", "HF_MOVED|HF_FAILED")
    uint16_t status = 0;
    std::string url;     // the address finally fetched
    std::string answer;  // status line, headers and body as received
    std::size_t body_offset = 0;
    bool ok() const;  // HF_OK without HF_FAILED
    std::string_view body() const;
};

// Why a proxy address cannot be taken; empty when it can.
std::string proxy_option_error(const std::string& proxy);

class OneFetch {
  public:
    OneFetch() = default;
    OneFetch(const OneFetch&) = delete;
    OneFetch& operator=(const OneFetch&) = delete;
    ~OneFetch();

    // Starts the fetch; false when the address is not an http:// or https://
    // one (or the proxy option is bad).
    bool start(const std::string& url, const FetchOptions& options);
    // Until the last attempt is over.
    bool running() const;
    void cancel();
    const FetchResult& result() const { return result_; }

  private:
    static int on_complete(net::HttpConnection* connection, void* self);

    net::HttpConnection* connection_ = nullptr;
    bool proxy_overridden_ = false;
    bool wire_overridden_ = false;
    FetchResult result_;
};

}  // namespace app

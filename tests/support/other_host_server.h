// A second site for crawl tests: a listener on another loopback address
// (127.0.0.2, which Linux routes to the loopback device like 127.0.0.1)
// that answers every request with one page and keeps each request line.
// A crawl that must stay on its own host shows it by never reaching here.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class OtherHostServer {
  public:
    explicit OtherHostServer(const std::string& body, const char* address = "127.0.0.2");
    ~OtherHostServer();
    OtherHostServer(const OtherHostServer&) = delete;
    OtherHostServer& operator=(const OtherHostServer&) = delete;

    // False when the address could not be listened on.
    bool listening() const { return socket_ >= 0; }
    // "http://127.0.0.2:PORT" followed by the path.
    std::string url(const std::string& path) const;
    std::vector<std::string> request_lines() const;

  private:
    void serve();

    std::string address_;
    std::string answer_;
    int socket_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

}  // namespace test_support

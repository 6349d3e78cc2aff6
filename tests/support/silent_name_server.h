// A name server on 127.0.0.1 that knows no name: every query it receives
// is answered "no such name". Lookups pointed at it fail the way an
// unknown host does, without asking any server elsewhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace test_support {

class SilentNameServer {
  public:
    SilentNameServer();
    ~SilentNameServer();
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    // "127.0.0.1:PORT", as MessageLoop::set_name_servers takes it.
    std::string address() const;
    int queries() const { return queries_; }

  private:
    void serve();

    int socket_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};

}  // namespace test_support

// A small HTTP server on 127.0.0.1: the demo site and the tests' fixture
// server both answer through it. Each connection gets a thread of its own,
// on which the handler is given the request as read (the header block and a
// body of its Content-Length) and answers on the connection. A handler that
// keeps the connection open is given the next request on it in turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace net {

class LoopbackServer {
  public:
    // One accepted connection, as its handler sees it.
    class Exchange {
      public:
        Exchange(int socket, std::string request, const std::atomic<bool>& stopping,
                 int sequence = 1)
            : socket_(socket),
              request_(std::move(request)),
              stopping_(stopping),
              sequence_(sequence) {}
        const std::string& request() const { return request_; }
        // 1 for the first request on its connection, 2 for the next ...
        int sequence() const { return sequence_; }
        // Asks for the connection's next request once this one is answered.
        void keep_open() { keep_open_ = true; }
        bool kept_open() const { return keep_open_; }
        // "GET", and "/a?b" (or the whole address of a proxied request).
        std::string method() const;
        std::string target() const;
        // Sends all of bytes; false once the peer is gone.
        bool send(std::string_view bytes) const;
        // The server is being stopped: a handler that holds its connection
        // open lets go.
        bool stopping() const { return stopping_; }

      private:
        int socket_;
        std::string request_;
        const std::atomic<bool>& stopping_;
        int sequence_ = 1;
        bool keep_open_ = false;
    };
    using Handler = std::function<void(Exchange& exchange)>;

    // Requests longer than this are cut here, so a runaway client cannot
    // exhaust memory; the tests' largest request is a few megabytes.
    static constexpr std::size_t kMaxRequest = std::size_t{64} << 20;

    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();

    // Listens on 127.0.0.1:port (0: a free port) and serves until stopped.
    // False with the address and the reason ("127.0.0.1:80: Permission
    // denied") when the port cannot be had.
    bool start(uint16_t port, Handler handler, std::string& error);
    // Waits for every connection's handler to return.
    void stop();
    uint16_t port() const { return port_; }

  private:
    void accept_loop();
    void serve_connection(int fd);

    Handler handler_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace net

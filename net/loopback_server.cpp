#include "net/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace net {

namespace {

// Reads one request: the header block and a body of its Content-Length.
// Bytes after it (a next request already sent) stay in `carry`.
std::string read_request(int fd, const std::atomic<bool>& stopping, std::string& carry) {
    std::string request;
    request.swap(carry);
    char buf[4096];
    while (!stopping && request.size() < LoopbackServer::kMaxRequest) {
        std::size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::size_t length = 0;
            std::size_t at = request.find("Content-Length: ");
            if (at != std::string::npos && at < end)
                length = std::strtoul(request.c_str() + at + 16, nullptr, 10);
            if (request.size() >= end + 4 + length) {
                carry = request.substr(end + 4 + length);
                request.resize(end + 4 + length);
                break;
            }
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
    }
    return request;
}

}  // namespace

std::string LoopbackServer::Exchange::method() const {
    return request_.substr(0, request_.find(' '));
}

std::string LoopbackServer::Exchange::target() const {
    const std::size_t sp = request_.find(' ');
    if (sp == std::string::npos) return {};
    const std::size_t end = request_.find_first_of(" \r\n", sp + 1);
    return request_.substr(sp + 1, end == std::string::npos ? end : end - sp - 1);
}

bool LoopbackServer::Exchange::send(std::string_view bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

LoopbackServer::~LoopbackServer() {
    stop();
}

bool LoopbackServer::start(uint16_t port, Handler handler, std::string& error) {
    stop();
    handler_ = std::move(handler);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    if (listener_ >= 0) ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 64) != 0) {
        error = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    stopping_ = false;
    acceptor_ = std::thread([this] { accept_loop(); });
    return true;
}

void LoopbackServer::stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
}

void LoopbackServer::accept_loop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> hold(mutex_);
        workers_.emplace_back([this, fd] { serve_connection(fd); });
    }
}

void LoopbackServer::serve_connection(int fd) {
    std::string carry;
    for (int sequence = 1; !stopping_; ++sequence) {
        std::string request = read_request(fd, stopping_, carry);
        // A kept connection the client closed (or let go idle) ends here.
        if (sequence > 1 && request.empty()) break;
        Exchange exchange(fd, std::move(request), stopping_, sequence);
        handler_(exchange);
        if (!exchange.kept_open()) break;
    }
    ::close(fd);
}

}  // namespace net

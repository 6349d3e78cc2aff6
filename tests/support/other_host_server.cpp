/*
 * Runs a one-page HTTP/1.0 server on a background thread. The constructor builds the whole reply
 * once, binds a kernel-chosen port on the given address and starts serve(). serve() accepts one
 * connection at a time, stores the request's first line under mutex_ and sends the fixed reply.
 * request_lines() copies those lines under the same mutex, so a test can read them while the
 * thread runs. The destructor raises stopping_, joins the thread and only then closes the
 * listening socket.
 */
#include "tests/support/other_host_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace test_support {

namespace {

// Reads up to the blank line that ends the request's head (or what came
// within a second).
std::string read_head(int fd) {
    // Each poll waits at most one second, and the loop also ends when the client closes or recv
    // fails. The result may therefore be partial or empty.
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

}  // namespace

// The reply is HTTP/1.0 with an exact Content-Length, and the connection is closed after it is
// sent, so the client never waits for more.
OtherHostServer::OtherHostServer(const std::string& body, const char* address) : address_(address) {
    answer_ = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body;
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port stays 0, so bind takes any free port, and getsockname then reads back which one it
    // was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t len = sizeof a;
    if (socket_ < 0 || ::inet_pton(AF_INET, address, &a.sin_addr) != 1 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(socket_, 16) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // On any failure no thread is started and port_ stays 0. listening() reports false, and
        // the destructor skips the join because thread_ is not joinable.
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

OtherHostServer::~OtherHostServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) ::close(socket_);
}

std::string OtherHostServer::url(const std::string& path) const {
    return "http://" + address_ + ":" + std::to_string(port_) + path;
}

std::vector<std::string> OtherHostServer::request_lines() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
}

void OtherHostServer::serve() {
    while (!stopping_) {
        pollfd p{socket_, POLLIN, 0};
        // The 20 ms poll timeout bounds how long the destructor waits before the loop sees
        // stopping_, unless a read_head is in progress.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const std::string head = read_head(fd);
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // Every accepted connection adds one entry. An empty head adds "", and a head without
            // CRLF is kept whole, because substr with npos takes the rest.
            lines_.push_back(head.substr(0, head.find("\r\n")));
        }
        ::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
}

}  // namespace test_support

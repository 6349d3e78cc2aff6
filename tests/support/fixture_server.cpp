#include "tests/support/fixture_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace test_support {

namespace {

bool send_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one request: the header block and a body of its Content-Length.
std::string read_request(int fd, const std::atomic<bool>& stopping) {
    std::string request;
    char buf[4096];
    while (!stopping) {
        std::size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::size_t length = 0;
            std::size_t at = request.find("Content-Length: ");
            if (at != std::string::npos && at < end)
                length = std::strtoul(request.c_str() + at + 16, nullptr, 10);
            if (request.size() >= end + 4 + length) break;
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

FixtureServer::FixtureServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 64);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

FixtureServer::~FixtureServer() {
    stopping_ = true;
    acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
}

void FixtureServer::route(const std::string& target, Route r) {
    std::lock_guard<std::mutex> hold(mutex_);
    routes_[target] = std::move(r);
    served_[target] = 0;
}

void FixtureServer::release(const std::string& target) {
    std::lock_guard<std::mutex> hold(mutex_);
    released_[target] = true;
}

std::string FixtureServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> FixtureServer::requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
}

std::string FixtureServer::answer(int status, const std::string& body, const std::string& headers) {
    return "HTTP/1.0 " + std::to_string(status) + " Fixture\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void FixtureServer::accept_loop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> hold(mutex_);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void FixtureServer::serve(int fd) {
    std::string request = read_request(fd, stopping_);
    std::string target;
    std::size_t sp = request.find(' ');
    if (sp != std::string::npos)
        target = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    Route route;
    std::string answer;
    std::string route_key;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        requests_.push_back(request);
        auto it = routes_.find(target);
        if (it == routes_.end()) it = routes_.find("*");
        if (it != routes_.end() && !it->second.answers.empty()) {
            route = it->second;
            route_key = it->first;
            std::size_t& n = served_[it->first];
            answer = route.answers[std::min(n, route.answers.size() - 1)];
            ++n;
        } else {
            answer = FixtureServer::answer(404, "not found");
        }
    }
    auto wait_for_stop = [&] {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    switch (route.behaviour) {
        case Behaviour::Answer:
            send_all(fd, answer);
            break;
        case Behaviour::NeverAnswer:
            wait_for_stop();
            break;
        case Behaviour::StallAfter:
            send_all(fd, answer);
            wait_for_stop();
            break;
        case Behaviour::Held: {
            auto released = [&] {
                std::lock_guard<std::mutex> hold(mutex_);
                return released_[route_key];
            };
            while (!stopping_ && !released())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            send_all(fd, answer);
            break;
        }
        case Behaviour::Endless: {
            send_all(fd, answer);
            std::string chunk(16384, 'x');
            while (!stopping_ && send_all(fd, chunk)) {
            }
            break;
        }
    }
    ::close(fd);
}

}  // namespace test_support

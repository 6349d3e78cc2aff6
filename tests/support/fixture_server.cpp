/*
 * Runs a loopback HTTP server whose answers are scripted by request target. The constructor starts
 * net::LoopbackServer with serve as the handler. serve records each request under mutex_, which
 * the accessors also take. It then picks the route's next answer and acts out the route's
 * behaviour after the lock is released, so a stalling route holds no lock. Tests set routes and
 * the keep mode, then read requests, arrival times and connection counts.
 */
#include "tests/support/fixture_server.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace test_support {

FixtureServer::FixtureServer() {
    std::string error;
    // Port 0 lets the system choose a free port, which port() reads back. The error text is not
    // examined.
    server_.start(
        0, [this](net::LoopbackServer::Exchange& e) { serve(e); }, error);
}

FixtureServer::~FixtureServer() {
    server_.stop();
}

void FixtureServer::route(const std::string& target, Route r) {
    std::lock_guard<std::mutex> hold(mutex_);
    routes_[target] = std::move(r);
    // Routing a target again restarts its answer list from the first entry.
    served_[target] = 0;
}

void FixtureServer::release(const std::string& target) {
    std::lock_guard<std::mutex> hold(mutex_);
    released_[target] = true;
}

std::string FixtureServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

std::vector<std::string> FixtureServer::requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
}

void FixtureServer::keep_connections(KeepMode mode) {
    std::lock_guard<std::mutex> hold(mutex_);
    keep_mode_ = mode;
}

int FixtureServer::reused_requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    // sequences_ holds each request's position on its connection, so a 1 marks a new connection.
    // For example, sequences 1,2,1,3 give two connections and two reused requests.
    return static_cast<int>(std::count_if(sequences_.begin(), sequences_.end(),
                                          [](int sequence) { return sequence > 1; }));
}

int FixtureServer::connections() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return static_cast<int>(std::count(sequences_.begin(), sequences_.end(), 1));
}

std::string FixtureServer::answer11(int status, const std::string& body,
                                    const std::string& headers) {
    // answer() begins with the 9 characters "HTTP/1.0 ". substr(9) drops them, and the status
    // onward follows "HTTP/1.1 " instead.
    return "HTTP/1.1 " + answer(status, body, headers).substr(9);
}

std::string FixtureServer::chunked(int status, const std::string& body, std::size_t piece,
                                   const std::string& headers) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Fixture\r\n" + headers +
                      "Transfer-Encoding: chunked\r\n\r\n";
    // Each chunk's size line is lower-case hex with no leading zeros. With piece 16 and a 20-byte
    // body, the lines are "10" and "4". The final "0" chunk ends the body, and an empty body gives
    // only that chunk.
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::size_t size = std::min(piece, body.size() - at);
        std::string digits;
        // Digits are built from the lowest nibble upward by prepending. For v=20, this gives "4"
        // and then "14".
        for (std::size_t v = size; v > 0; v >>= 4) digits.insert(digits.begin(), kHex[v & 15]);
        out += digits + "\r\n" + body.substr(at, size) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

std::vector<std::chrono::steady_clock::time_point> FixtureServer::arrivals() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return arrivals_;
}

std::string FixtureServer::answer(int status, const std::string& body, const std::string& headers) {
    // Content-Length is the body's byte count, which lets the reader find the end of the body.
    return "HTTP/1.0 " + std::to_string(status) + " Fixture\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void FixtureServer::serve(net::LoopbackServer::Exchange& exchange) {
    const std::string& request = exchange.request();
    const std::string target = exchange.target();
    Route route;
    std::string answer;
    std::string route_key;
    KeepMode keep = KeepMode::Close;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        requests_.push_back(request);
        arrivals_.push_back(std::chrono::steady_clock::now());
        sequences_.push_back(exchange.sequence());
        keep = keep_mode_;
        // The server closed the kept connection just as the request came.
        if (keep == KeepMode::DropReused && exchange.sequence() > 1) return;
        auto it = routes_.find(target);
        // The exact target is tried first, then "*". A route with no answers counts as missing and
        // gets a 404.
        if (it == routes_.end()) it = routes_.find("*");
        if (it != routes_.end() && !it->second.answers.empty()) {
            route = it->second;
            route_key = it->first;
            std::size_t& n = served_[it->first];
            // The index stops at the last answer. With two answers, requests one, two and three
            // get answers 0, 1 and 1.
            answer = route.answers[std::min(n, route.answers.size() - 1)];
            ++n;
        } else {
            answer = FixtureServer::answer(404, "not found");
        }
    }
    auto wait_for_stop = [&] {
        while (!exchange.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // The 404 fallback leaves route default-built, so its behaviour is Answer.
    switch (route.behaviour) {
        case Behaviour::Answer:
            // The connection stays open only if the send worked and the mode is not Close.
            // DropReused keeps it too, so the next request on it can be dropped.
            if (exchange.send(answer) && keep != KeepMode::Close) exchange.keep_open();
            break;
        case Behaviour::NeverAnswer:
            wait_for_stop();
            break;
        case Behaviour::StallAfter:
            exchange.send(answer);
            wait_for_stop();
            break;
        case Behaviour::Held: {
            // released_ is read under the lock because release() writes it from the test's thread.
            // operator[] gives false for a route never released.
            auto released = [&] {
                std::lock_guard<std::mutex> hold(mutex_);
                return released_[route_key];
            };
            // Polls every 10 ms and stops waiting if the server is stopping. The answer is sent
            // either way.
            while (!exchange.stopping() && !released())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            exchange.send(answer);
            break;
        }
        case Behaviour::Drip: {
            // A server that never quite stops: the watchdog, which waits for
            // silence, never ends it.
            bool sent = exchange.send(answer);
            // A drip_count of 0 drips until the server stops or a send fails. Otherwise at most
            // drip_count blanks are sent.
            for (int i = 0;
                 sent && !exchange.stopping() && (route.drip_count == 0 || i < route.drip_count);
                 ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(route.drip_ms));
                sent = exchange.send(" ");
            }
            break;
        }
        case Behaviour::Endless: {
            exchange.send(answer);
            std::string chunk(16384, 'x');
            // Sends 16 KiB of 'x' after each other until a send fails or the server stops.
            while (!exchange.stopping() && exchange.send(chunk)) {
            }
            break;
        }
    }
}

}  // namespace test_support

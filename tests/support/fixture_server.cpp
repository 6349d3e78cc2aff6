#include "tests/support/fixture_server.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace test_support {

FixtureServer::FixtureServer() {
    std::string error;
    server_.start(
        0, [this](net::LoopbackServer::Exchange& e) { serve(e); }, error);
}

FixtureServer::~FixtureServer() {
    server_.stop();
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
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

std::vector<std::string> FixtureServer::requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
}

std::vector<std::chrono::steady_clock::time_point> FixtureServer::arrivals() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return arrivals_;
}

std::string FixtureServer::answer(int status, const std::string& body, const std::string& headers) {
    return "HTTP/1.0 " + std::to_string(status) + " Fixture\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void FixtureServer::serve(net::LoopbackServer::Exchange& exchange) {
    const std::string& request = exchange.request();
    const std::string target = exchange.target();
    Route route;
    std::string answer;
    std::string route_key;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        requests_.push_back(request);
        arrivals_.push_back(std::chrono::steady_clock::now());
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
        while (!exchange.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    switch (route.behaviour) {
        case Behaviour::Answer:
            exchange.send(answer);
            break;
        case Behaviour::NeverAnswer:
            wait_for_stop();
            break;
        case Behaviour::StallAfter:
            exchange.send(answer);
            wait_for_stop();
            break;
        case Behaviour::Held: {
            auto released = [&] {
                std::lock_guard<std::mutex> hold(mutex_);
                return released_[route_key];
            };
            while (!exchange.stopping() && !released())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            exchange.send(answer);
            break;
        }
        case Behaviour::Drip: {
            // A server that never quite stops: the watchdog, which waits for
            // silence, never ends it.
            bool sent = exchange.send(answer);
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
            while (!exchange.stopping() && exchange.send(chunk)) {
            }
            break;
        }
    }
}

}  // namespace test_support

// A scriptable HTTP server on 127.0.0.1 for behaviours no real server shows
// on demand: answers that never come, stall, never end, or change from one
// request to the next. Each route is a list of raw answers served in turn
// (the last one again once the list is used up).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net/loopback_server.h"

namespace test_support {

enum class Behaviour {
    Answer,       // send the answer and close
    NeverAnswer,  // accept, read the request, send nothing, keep the connection
    StallAfter,   // send the answer, then keep the connection open silently
    Endless,      // send the answer, then bytes without end
    Held,         // send the answer once the test releases the route
    Drip,         // send the answer, then one blank every drip_ms, drip_count times
};

// What becomes of a connection after an answer (Behaviour::Answer).
enum class KeepMode {
    Close,       // it ends (the default)
    Keep,        // it stays open for the next request
    DropReused,  // as Keep, but a next request on it is read and the connection closed unanswered
};

struct Route {
    std::vector<std::string> answers;  // raw bytes: status line, headers, body
    Behaviour behaviour = Behaviour::Answer;
    int drip_ms = 50;
    int drip_count = 0;  // then the connection closes; 0: until the server stops
};

class FixtureServer {
  public:
    FixtureServer();
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    // Routes are keyed by the request target as sent ("/a", or the whole
    // address for a proxied request); "*" answers everything else.
    void route(const std::string& target, Route r);
    void route(const std::string& target, const std::string& answer) {
        route(target, Route{{answer}});
    }

    void keep_connections(KeepMode mode);

    // Lets the held requests of a route (and later ones) be answered.
    void release(const std::string& target);

    uint16_t port() const { return server_.port(); }
    std::string url(const std::string& path) const;
    // Every request received, whole, in arrival order.
    std::vector<std::string> requests() const;
    // When each of them arrived, in the same order.
    std::vector<std::chrono::steady_clock::time_point> arrivals() const;
    // Requests that came on a connection which had carried one before, and
    // the connections that carried any.
    int reused_requests() const;
    int connections() const;

    // A complete answer with the given status, extra header lines and body.
    static std::string answer(int status, const std::string& body, const std::string& headers = "");
    // The same as HTTP/1.1, which keeps its connection unless it says otherwise.
    static std::string answer11(int status, const std::string& body,
                                const std::string& headers = "");
    // An HTTP/1.1 answer in the chunked coding, `piece` body bytes a chunk.
    static std::string chunked(int status, const std::string& body, std::size_t piece,
                               const std::string& headers = "");

  private:
    void serve(net::LoopbackServer::Exchange& exchange);

    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, std::size_t> served_;
    std::map<std::string, bool> released_;
    std::vector<std::string> requests_;
    std::vector<std::chrono::steady_clock::time_point> arrivals_;
    std::vector<int> sequences_;  // each request's place on its connection
    KeepMode keep_mode_ = KeepMode::Close;
    net::LoopbackServer server_;  // last: it stops before the routes go
};

}  // namespace test_support

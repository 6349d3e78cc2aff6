// Connections kept open between requests. After an answer that ends where
// its framing says, on a connection the server keeps, the socket waits here
// for the next request to the same place: the same scheme, host and port,
// through the same proxy (a SOCKS tunnel leads to one destination; an HTTP
// proxy's connection is the proxy's). The pool holds at most a cap of them
// and closes one idle past the time-out; the oldest goes first when full.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_request.h"

namespace net {

using PoolClock = std::chrono::steady_clock;

inline constexpr std::size_t kPoolCap = 32;
inline constexpr std::chrono::milliseconds kPoolIdleTimeout{15000};

struct IdleConnection {
    std::string key;
    int socket = -1;
    std::string address_text;  // the peer's dotted address
    PoolClock::time_point since;
};

// Owns its sockets: they close when it goes.
struct ConnectionPool {
    std::vector<IdleConnection> idle;  // oldest first
    int64_t reused = 0;                // requests sent on a kept connection
    std::chrono::milliseconds idle_timeout = kPoolIdleTimeout;
    ConnectionPool() = default;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    ~ConnectionPool();
};

// Where a connection leads: scheme, host and port, and the proxy it goes
// through (`proxy` null: none).
std::string pool_key(std::string_view scheme, std::string_view host, uint16_t port,
                     const RequestSettings* proxy);

// Keeps the socket (the pool owns it from now on).
void pool_put(ConnectionPool& p, std::string key, int socket, std::string address_text,
              PoolClock::time_point now);

// The most recently kept live socket for `key`, taken out of the pool (the
// caller owns it), or -1. Sockets found closed by the peer, or holding bytes
// no request asked for, or idle too long, are closed on the way.
int pool_take(ConnectionPool& p, std::string_view key, PoolClock::time_point now,
              std::string* address_text = nullptr);

// Closes the sockets idle past the time-out.
void pool_expire(ConnectionPool& p, PoolClock::time_point now);

// Closes every kept socket.
void pool_clear(ConnectionPool& p);

}  // namespace net

// The pool of kept connections, on socket pairs: what comes back for which
// key, and what is closed on the way (idle too long, closed by the peer,
// bytes nobody asked for, past the cap).
#include "net/connection_pool.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using net::ConnectionPool;
using net::PoolClock;

struct Pair {
    int ours = -1;
    int theirs = -1;
    Pair() {
        std::array<int, 2> fds{};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds.data()), 0);
        ours = fds[0];
        theirs = fds[1];
    }
    ~Pair() {
        if (theirs >= 0) ::close(theirs);
    }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;
};

// Whether the pool closed our end: the peer reads the end of the stream.
bool closed_by_pool(const Pair& p) {
    char byte = 0;
    return ::recv(p.theirs, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST(ConnectionPool, KeysTellPlacesAndProxiesApart) {
    net::RequestSettings proxy;
    proxy.proxy_type = net::PROXY_SOCKS5;
    proxy.proxy_host = "127.0.0.1";
    proxy.proxy_port = 1080;
    EXPECT_EQ(net::pool_key("http", "Example.ORG", 80, nullptr),
              net::pool_key("http", "example.org", 80, nullptr));
    EXPECT_NE(net::pool_key("http", "example.org", 80, nullptr),
              net::pool_key("http", "example.org", 8080, nullptr));
    EXPECT_NE(net::pool_key("http", "example.org", 80, nullptr),
              net::pool_key("http", "example.org", 80, &proxy));
    net::RequestSettings none;
    EXPECT_EQ(net::pool_key("http", "example.org", 80, &none),
              net::pool_key("http", "example.org", 80, nullptr));
}

TEST(ConnectionPool, TakesBackOnlyLiveConnectionsOfTheSameKey) {
    ConnectionPool pool;
    const PoolClock::time_point t0 = PoolClock::now();
    Pair a;
    Pair b;
    net::pool_put(pool, "k1", a.ours, "10.0.0.1", t0);
    net::pool_put(pool, "k2", b.ours, "10.0.0.2", t0);
    EXPECT_EQ(net::pool_take(pool, "k3", t0), -1);
    std::string address;
    const int taken = net::pool_take(pool, "k1", t0, &address);
    EXPECT_EQ(taken, a.ours);
    EXPECT_EQ(address, "10.0.0.1");
    EXPECT_EQ(net::pool_take(pool, "k1", t0), -1);  // it left the pool
    ::close(taken);

    // Idle past the time-out: closed, not given.
    EXPECT_EQ(net::pool_take(pool, "k2", t0 + net::kPoolIdleTimeout), -1);
    EXPECT_TRUE(closed_by_pool(b));
    EXPECT_TRUE(pool.idle.empty());

    // Closed by the peer, or holding bytes no request asked for: closed.
    Pair closed;
    Pair chatty;
    net::pool_put(pool, "k", closed.ours, "", t0);
    net::pool_put(pool, "k", chatty.ours, "", t0);
    ::close(closed.theirs);
    closed.theirs = -1;
    ASSERT_EQ(::send(chatty.theirs, "HTTP/1.1 408", 12, 0), 12);
    EXPECT_EQ(net::pool_take(pool, "k", t0), -1);
    EXPECT_TRUE(pool.idle.empty());
}

TEST(ConnectionPool, TheOldestGoesWhenFullAndTheTickExpires) {
    ConnectionPool pool;
    const PoolClock::time_point t0 = PoolClock::now();
    std::vector<std::unique_ptr<Pair>> pairs;
    for (std::size_t i = 0; i <= net::kPoolCap; ++i) {
        pairs.push_back(std::make_unique<Pair>());
        net::pool_put(pool, "k", pairs.back()->ours, "", t0 + std::chrono::milliseconds(i));
    }
    EXPECT_EQ(pool.idle.size(), net::kPoolCap);
    EXPECT_TRUE(closed_by_pool(*pairs.front()));
    EXPECT_FALSE(closed_by_pool(*pairs.back()));
    // The newest comes first.
    EXPECT_EQ(net::pool_take(pool, "k", t0), pairs.back()->ours);
    ::close(pairs.back()->ours);
    net::pool_expire(pool, t0 + net::kPoolIdleTimeout + std::chrono::seconds(1));
    EXPECT_TRUE(pool.idle.empty());
    EXPECT_TRUE(closed_by_pool(*pairs[1]));
}

}  // namespace

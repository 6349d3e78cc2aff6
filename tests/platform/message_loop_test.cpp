/*
 * Checks platform::MessageLoop, which queues posted messages for handlers and delivers them when
 * pumped. It also turns timers, socket readiness and host lookups into messages. Socket messages
 * carry the socket in wparam and an event and error packed into lparam, read back with
 * select_event and select_error. Real loopback sockets are used. Recorder keeps every message it
 * is handed, so cases can check order and content or react from inside a dispatch through its
 * action.
 */
#include "platform/message_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::MessageLoop;

// One delivered message, as on_message received it.
struct Received {
    uint32_t id;
    uintptr_t wparam;
    intptr_t lparam;
};

class Recorder : public platform::MessageHandler {
  public:
    // The message is stored before the action runs, so an action already finds it in got.
    void on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) override {
        got.push_back({id, wparam, lparam});
        if (action) action(id, wparam, lparam);
    }
    std::vector<Received> got;
    // When left empty, nothing runs beyond the recording.
    std::function<void(uint32_t, uintptr_t, intptr_t)> action;
};

// Pumps until `done` holds or two seconds pass.
template <typename Done>
bool pump_until(MessageLoop& loop, Done done) {
    // The two-second limit turns a lost event into a failed check instead of a hang.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        // The time is checked before each pump, so the last pump may end a little past the limit.
        if (std::chrono::steady_clock::now() > end) return false;
        loop.pump(50);
    }
    return true;
}

// A listening socket on 127.0.0.1 and a free port.
struct Listener {
    int fd = -1;
    uint16_t port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays zero so bind takes any free port. getsockname then reads back which one,
        // and ntohs turns it into host order.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    // The listening socket closes with the object, so a port taken from a destroyed Listener has
    // no one listening on it.
    ~Listener() { ::close(fd); }
};

int connect_nonblocking(uint16_t port) {
    // The socket is non-blocking, so connect returns before the handshake ends and its result is
    // left unchecked. Completion or refusal arrives later as an FD_CONNECT message.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

TEST(MessageLoop, MessagesInOrderAndForgottenTargets) {
    MessageLoop loop;
    Recorder a;
    Recorder b;
    // Message 3 is posted from inside the dispatch of message 1.
    a.action = [&](uint32_t id, uintptr_t, intptr_t) {
        if (id == 1) loop.post(&a, 3);  // posted while dispatching: the next pump
    };
    loop.post(&a, 1, 10, -1);
    loop.post(&b, 2);
    loop.post(&b, 4);
    // A pump delivers only what was queued when it began: messages 1, 2 and 4, while 3 waits.
    EXPECT_EQ(loop.pump(0), 3);
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.got[0].wparam, 10u);
    EXPECT_EQ(a.got[0].lparam, -1);
    EXPECT_EQ(b.got.size(), 2u);
    // The one left is the message posted during the pump.
    EXPECT_EQ(loop.queued(), 1u);
    loop.post(&b, 5);
    // Forgetting a handler also drops its waiting message 5, so the next pump delivers only a's
    // message 3.
    loop.forget(&b);
    EXPECT_EQ(loop.pump(0), 1);
    EXPECT_EQ(a.got.back().id, 3u);
    EXPECT_EQ(b.got.size(), 2u);
}

TEST(MessageLoop, TimersRepeatWithoutPilingUp) {
    MessageLoop loop;
    Recorder r;
    loop.set_timer(&r, 20001, 5);
    EXPECT_TRUE(loop.timer_running(&r, 20001));
    ASSERT_TRUE(pump_until(loop, [&] { return r.got.size() >= 3; }));
    for (const Received& m : r.got) {
        // Timer messages arrive under kTimerMessage with the timer's id in wparam.
        EXPECT_EQ(m.id, platform::kTimerMessage);
        EXPECT_EQ(m.wparam, 20001u);
    }
    // Not dispatched for a while: still one message of the timer waiting.
    ::usleep(30000);
    loop.wait_message(100);
    ::usleep(30000);
    loop.wait_message(100);
    // About 60 ms without delivery still leave a single timer message in the queue.
    EXPECT_EQ(loop.queued(), 1u);
    loop.kill_timer(&r, 20001);
    // Killing the timer also removes its waiting message.
    EXPECT_EQ(loop.queued(), 0u);
    std::size_t seen = r.got.size();
    loop.pump(30);
    EXPECT_EQ(r.got.size(), seen);
    // With no timer left there is no timeout to wait for, shown as -1.
    EXPECT_EQ(loop.next_timeout_ms(), -1);
}

TEST(MessageLoop, ConnectReadAndClose) {
    MessageLoop loop;
    Listener server;
    Recorder client;
    int fd = connect_nonblocking(server.port);
    // The watch reports as message 20002 to this handler and asks only for FD_CONNECT.
    ASSERT_TRUE(loop.async_select(fd, &client, 20002, platform::FD_CONNECT));
    ASSERT_TRUE(pump_until(loop, [&] { return !client.got.empty(); }));
    EXPECT_EQ(client.got[0].id, 20002u);
    EXPECT_EQ(client.got[0].wparam, static_cast<uintptr_t>(fd));
    EXPECT_EQ(platform::select_event(client.got[0].lparam), platform::FD_CONNECT);
    // An error of zero means the connection was made.
    EXPECT_EQ(platform::select_error(client.got[0].lparam), 0);

    // The connection is complete, so accept returns the server's side of it at once.
    int peer = ::accept(server.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    std::string data;
    // Two bytes per message: the rest is told again after each dispatch.
    client.action = [&](uint32_t, uintptr_t, intptr_t lparam) {
        if (platform::select_event(lparam) != platform::FD_READ) return;
        char buf[2];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) data.append(buf, static_cast<std::size_t>(n));
    };
    client.got.clear();
    // Watching the same socket with new events and a new message id takes the place of the connect
    // watch.
    ASSERT_TRUE(loop.async_select(fd, &client, 20003, platform::FD_READ | platform::FD_CLOSE));
    ASSERT_EQ(::send(peer, "hello", 5, 0), 5);
    // Five bytes read two at a time take at least three FD_READ messages.
    ASSERT_TRUE(pump_until(loop, [&] { return data == "hello"; }));
    ::close(peer);
    ASSERT_TRUE(pump_until(loop, [&] {
        return !client.got.empty() &&
               platform::select_event(client.got.back().lparam) == platform::FD_CLOSE;
    }));
    // The peer closed in order, so the close carries no error.
    EXPECT_EQ(platform::select_error(client.got.back().lparam), 0);
    int closes = 0;
    for (const Received& m : client.got)
        closes += platform::select_event(m.lparam) == platform::FD_CLOSE ? 1 : 0;
    // FD_CLOSE arrived once over all the pumps so far, though the socket stays readable at end of
    // stream.
    EXPECT_EQ(closes, 1);
    // A null handler with no events ends the watch before the socket is closed.
    loop.async_select(fd, nullptr, 0, 0);
    ::close(fd);
}

TEST(MessageLoop, DataLeftAtCloseCanBeDrained) {
    MessageLoop loop;
    Listener server;
    Recorder client;
    int fd = connect_nonblocking(server.port);
    int peer = ::accept(server.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "abcdef", 6, 0), 6);
    ::close(peer);
    ::usleep(20000);
    // The data and the close both arrived before the watch began, and the short sleep gives them
    // time to reach this side.
    ASSERT_TRUE(loop.async_select(fd, &client, 20003, platform::FD_READ | platform::FD_CLOSE));
    ASSERT_TRUE(loop.wait_message(1000));  // waits without dispatching
    // The waiting messages stay queued until a pump.
    EXPECT_TRUE(client.got.empty());
    loop.pump(0);
    ASSERT_EQ(client.got.size(), 2u);
    EXPECT_EQ(platform::select_event(client.got[0].lparam), platform::FD_READ);
    // The read is reported before the close.
    EXPECT_EQ(platform::select_event(client.got[1].lparam), platform::FD_CLOSE);
    char buf[16];
    // Peeking still finds all six bytes, so the loop reported them without reading any.
    EXPECT_EQ(::recv(fd, buf, sizeof buf, MSG_PEEK), 6);
    ::close(fd);
}

TEST(MessageLoop, WritableSocketsAreToldUntilTheWatchEnds) {
    MessageLoop loop;
    Listener server;
    Recorder client;
    int fd = connect_nonblocking(server.port);
    int peer = ::accept(server.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    int writes = 0;
    client.action = [&](uint32_t, uintptr_t, intptr_t lparam) {
        if (platform::select_event(lparam) == platform::FD_WRITE) ++writes;
    };
    ASSERT_TRUE(loop.async_select(fd, &client, 20003, platform::FD_READ | platform::FD_WRITE));
    // While the socket is writable and watched for it, FD_WRITE is reported again and again.
    ASSERT_TRUE(pump_until(loop, [&] { return writes >= 2; }));
    // Only reading now: no more FD_WRITE, and data is still told.
    ASSERT_TRUE(loop.async_select(fd, &client, 20003, platform::FD_READ));
    int seen = writes;
    ASSERT_EQ(::send(peer, "x", 1, 0), 1);
    ASSERT_TRUE(pump_until(loop, [&] {
        return !client.got.empty() &&
               platform::select_event(client.got.back().lparam) == platform::FD_READ;
    }));
    // One more pump after the read shows that no late FD_WRITE arrives.
    loop.pump(10);
    EXPECT_EQ(writes, seen);
    loop.async_select(fd, nullptr, 0, 0);
    ::close(fd);
    ::close(peer);
}

TEST(MessageLoop, RefusedConnectReportsTheWinsockError) {
    MessageLoop loop;
    uint16_t port = 0;
    {
        Listener closed_again;  // a port that was free a moment ago
        // The Listener is gone once the block ends, so connecting to its port is refused.
        port = closed_again.port;
    }
    Recorder client;
    int fd = connect_nonblocking(port);
    ASSERT_TRUE(loop.async_select(fd, &client, 20002, platform::FD_CONNECT));
    ASSERT_TRUE(pump_until(loop, [&] { return !client.got.empty(); }));
    EXPECT_EQ(platform::select_event(client.got[0].lparam), platform::FD_CONNECT);
    // The refusal arrives as ECONNREFUSED's Winsock number, as listed in the WinsockErrors table.
    EXPECT_EQ(platform::select_error(client.got[0].lparam), 10061);
    ::close(fd);
}

TEST(MessageLoop, HostLookups) {
    MessageLoop loop;
    Recorder r;
    // A positive handle names the lookup and comes back in wparam of message 20011.
    int handle = loop.lookup_host("localhost", &r, 20011);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(pump_until(loop, [&] { return !r.got.empty(); }));
    EXPECT_EQ(r.got[0].id, 20011u);
    EXPECT_EQ(r.got[0].wparam, static_cast<uintptr_t>(handle));
    EXPECT_EQ(platform::select_error(r.got[0].lparam), 0);
    in_addr address{};
    // The address found stays readable through the handle until release_lookup, and not after it.
    ASSERT_TRUE(loop.lookup_address(handle, address));
    EXPECT_EQ(ntohl(address.s_addr), INADDR_LOOPBACK);
    loop.release_lookup(handle);
    EXPECT_FALSE(loop.lookup_address(handle, address));

    // A cancelled lookup never reports.
    int cancelled = loop.lookup_host("localhost", &r, 20012);
    ASSERT_GT(cancelled, 0);
    EXPECT_TRUE(loop.cancel_lookup(cancelled));
    loop.pump(20);
    // Only the first lookup has reported; the cancelled one sent nothing within the pump.
    EXPECT_EQ(r.got.size(), 1u);
    // An empty host name is refused at once with handle 0.
    EXPECT_EQ(loop.lookup_host("", &r, 20013), 0);
}

TEST(MessageLoop, WinsockErrors) {
    // errno values map to Winsock numbers, and zero stays zero.
    const std::pair<int, int> cases[] = {{0, 0},
                                         {ECONNREFUSED, 10061},
                                         {ETIMEDOUT, 10060},
                                         {ECONNRESET, 10054},
                                         {EHOSTUNREACH, 10065},
                                         {EWOULDBLOCK, 10035}};
    for (auto [e, w] : cases) EXPECT_EQ(platform::winsock_error(e), w) << e;
}

}  // namespace

/*
 * Keeps idle sockets in a vector, oldest first, under the text key pool_key builds. pool_put
 * expires stale entries and evicts from the front at the cap before appending. pool_take searches
 * from the newest end, closing stale or noisy matches as it passes them. All times are
 * steady_clock readings the caller supplies, and the destructor closes whatever remains.
 */
#include "net/connection_pool.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace net {

namespace {

void close_at(ConnectionPool& p, std::size_t i) {
    ::close(p.idle[i].socket);
    p.idle.erase(p.idle.begin() + static_cast<std::ptrdiff_t>(i));
}

bool expired(const ConnectionPool& p, const IdleConnection& e, PoolClock::time_point now) {
    // The limit is inclusive: an entry idle exactly 15000 ms has expired.
    return now - e.since >= p.idle_timeout;
}

// A kept socket is fit to carry a request when nothing waits on it: no
// close from the peer, and no bytes it sent unasked (a time-out answer).
bool quiet(int socket) {
    char byte = 0;
    // Peeking leaves any byte in the socket. A result of 0 means the peer closed, 1 means bytes
    // came unasked, and any other error also fails; only "would block" counts as quiet.
    const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace

ConnectionPool::~ConnectionPool() {
    pool_clear(*this);
}

std::string pool_key(std::string_view scheme, std::string_view host, uint16_t port,
                     const RequestSettings* proxy) {
    std::string key(scheme);
    key += "://";
    // Only ASCII letters in the host are lowered, so "Ex.ORG" and "ex.org" share a key, while the
    // scheme and proxy host keep their case.
    for (const char ch : host) key += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    key += ':' + std::to_string(port);
    if (proxy != nullptr && is_proxied(*proxy)) {
        key += " via " + std::to_string(proxy->proxy_type) + ':' + proxy->proxy_host + ':' +
               std::to_string(proxy->proxy_port);
    }
    return key;
}

void pool_put(ConnectionPool& p, std::string key, int socket, std::string address_text,
              PoolClock::time_point now) {
    // A negative socket is ignored, and nothing is taken over.
    if (socket < 0) return;
    pool_expire(p, now);
    while (!p.idle.empty() && p.idle.size() >= kPoolCap) close_at(p, 0);
    p.idle.push_back({std::move(key), socket, std::move(address_text), now});
}

int pool_take(ConnectionPool& p, std::string_view key, PoolClock::time_point now,
              std::string* address_text) {
    // Walking downward takes the newest match first and keeps lower indices valid after close_at
    // erases at i.
    for (std::size_t i = p.idle.size(); i-- > 0;) {
        if (p.idle[i].key != key) continue;
        if (expired(p, p.idle[i], now) || !quiet(p.idle[i].socket)) {
            close_at(p, i);
            continue;
        }
        const int socket = p.idle[i].socket;
        // The address is moved out before the erase destroys the entry.
        if (address_text != nullptr) *address_text = std::move(p.idle[i].address_text);
        p.idle.erase(p.idle.begin() + static_cast<std::ptrdiff_t>(i));
        ++p.reused;
        return socket;
    }
    return -1;
}

void pool_expire(ConnectionPool& p, PoolClock::time_point now) {
    for (std::size_t i = p.idle.size(); i-- > 0;)
        if (expired(p, p.idle[i], now)) close_at(p, i);
}

void pool_clear(ConnectionPool& p) {
    for (const IdleConnection& e : p.idle) ::close(e.socket);
    p.idle.clear();
}

}  // namespace net

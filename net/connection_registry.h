// The client's list of connections, in creation order: each one's number,
// the watchdog's cursor, the host lookups' message numbers, the count of a
// host's connections, and the bytes received by all of them.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string_view>

#include "net/http_connection.h"

namespace net {

// Lookup results come as message 20010 + n, n from 1 to 9900.
inline constexpr uint32_t kLookupMessageBase = 20010;
inline constexpr int kLookupSequenceEnd = 9900;

struct ConnectionRegistry {
    std::list<std::unique_ptr<HttpConnection>> list;
    HttpConnection* cursor = nullptr;  // the watchdog's; null: the head
    int lookup_sequence = 0;
    int64_t total_received = 0;
};

// Appends the record with the lowest number no other connection holds.
HttpConnection* add_connection(ConnectionRegistry& r, std::unique_ptr<HttpConnection> c);
// Unlinks the record; the cursor goes back to the head.
std::unique_ptr<HttpConnection> take_connection(ConnectionRegistry& r, const HttpConnection* c);

HttpConnection* find_listed(const ConnectionRegistry& r, const HttpConnection* c);
HttpConnection* find_by_socket(const ConnectionRegistry& r, int socket);
HttpConnection* find_by_lookup(const ConnectionRegistry& r, uint32_t message, int handle);
HttpConnection* first_dead(const ConnectionRegistry& r);

// The connection the watchdog looks at now; the cursor moves one on.
HttpConnection* watchdog_turn(ConnectionRegistry& r);
// The cursor's connection (the head when it is at the end); null when empty.
HttpConnection* cursor_connection(const ConnectionRegistry& r);

// The message of the next host lookup: after 9900 comes 1.
uint32_t next_lookup_message(ConnectionRegistry& r);

// Connections that count against the host of url: not dead (an https
// transfer counts while it runs, though its state reads dead), neither OK
// nor failed, not stalled for 6 to 9 or more than 15 watchdog ticks, whose
// origin (scheme and authority) begins url, ignoring case, up to the end of
// url's host.
int count_host_connections(const ConnectionRegistry& r, std::string_view url);

}  // namespace net

// A connection's way over its own socket, driven by the loop's messages:
// the host lookup, the connect, the SOCKS negotiation, sending the request,
// and reading the answer to its end (after the peer closed, a bounded part
// per message). What an attempt ends in is net/completion_policy.h's.
#pragma once

#include <cstdint>

#include "net/http_connection.h"

namespace net {

// The socket of a new attempt: a kept connection to the same place when the
// pool has one (c->reused), else a new socket; -1 when none can be had.
int attempt_socket(HttpConnection* c);

// Starts the attempt on its socket: the request at once on a kept
// connection, else from the host lookup (the proxy's host, or the
// address's own).
void start_transport(HttpConnection* c);

// The loop's messages for the transport.
void on_connect_message(uintptr_t wparam, intptr_t lparam);
void on_socket_message(uintptr_t wparam, intptr_t lparam);
void on_lookup_message(uint32_t message, uintptr_t wparam, intptr_t lparam);

}  // namespace net

// The client's one record, shared by its two halves: net/http_client.cpp
// (the owner's calls, completion, the watchdog) and
// net/connection_transport.cpp (a connection's way from the lookup to the
// last byte), with the small steps both take.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/client_settings.h"
#include "net/connection_pool.h"
#include "net/connection_registry.h"
#include "net/http_client.h"
#include "platform/message_loop.h"

namespace net {

// The hidden window the loop delivers the client's messages to.
class ClientWindow : public platform::MessageHandler {
  public:
    void on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) override;
};

struct Client {
    platform::MessageLoop* loop = nullptr;
    std::unique_ptr<ClientWindow> window;
    NetEventHook hook;
    ClientSettings settings;
    ConnectionRegistry registry;
    ConnectionPool pool;
    std::string body_piece;  // room for a piece of a kept connection's body
    bool timers_running = false;
    bool cancelling = false;
};

// Asked at every step of every connection: inline, so that it costs no call.
inline Client& client() {
    static Client c;
    return c;
}

inline void emit(int code, HttpConnection* c, long value = 0, const char* text = nullptr) {
    const NetEventHook& hook = client().hook;
    if (hook) hook(code, c, value, text);
}

// An error text: one space, then the message (at most 99 characters).
void error_text(HttpConnection* c, const char* message);

// The connection's state after the event (net/transport_state.h).
inline void move(HttpConnection* c, TransportEvent event) {
    c->state = transport_next(static_cast<ConnectionState>(c->state), event);
}

// A new non-blocking socket for an attempt; -1 when none can be had.
int open_socket();

void close_output(HttpConnection* c);
// Stops the socket's notifications and closes it; a pending lookup is cancelled.
void close_socket(HttpConnection* c);
// Closes what the attempt holds and completes it, unless completion began.
void finish(HttpConnection* c);
// Ends a transfer past its deadline or below its lowest speed
// (net/transfer_pace.h) as a failed time-out with its text; true when it did.
bool end_if_overdue(HttpConnection* c);

}  // namespace net

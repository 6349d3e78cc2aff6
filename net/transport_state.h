// The transport states of a connection and what moves it from one to the
// next, with the watchdog's limits in each. Pure: the client asks here, so
// that every step of every connection follows the one table.
//
// Main path: CS_IDLE -> CS_RESOLVING (skipped for numeric hosts) ->
// CS_CONNECT -> (SOCKS: CS_SOCKS, and CS_RESOLVING / CS_CONNECT again for the
// destination) -> CS_SEND -> CS_RECEIVE -> (the peer closed: CS_DRAIN) ->
// completion, CS_IDLE. A step that fails without completing leaves CS_DEAD,
// which the watchdog ends.
#pragma once

#include <cstdint>

namespace net {

enum ConnectionState : uint16_t {
    CS_DEAD = 0,  // failed or finished, awaiting the watchdog
    CS_CONNECT = 1,
    CS_SEND = 2,
    CS_RECEIVE = 4,
    CS_DRAIN = 5,  // the peer closed: what it sent is read to the end
    CS_RESOLVING = 8,
    CS_SOCKS = 9,
    CS_IDLE = 10,      // new, waiting, or completed
    CS_ORPHANED = 88,  // socket gone, lookup still pending
};

enum class TransportEvent : uint8_t {
    Start,         // an attempt begins (also after a restart)
    LookUp,        // a host lookup began
    AddressKnown,  // the peer's address is known: connect, or go on negotiating
    Negotiate,     // the SOCKS negotiation sends or waits
    SendRequest,   // the request goes out
    Readable,      // bytes wait to be read
    PeerClosed,    // the peer closed its side
    Stall,         // a step failed without completing
    Secure,        // the transfer runs in the https service
    Complete,      // the attempt completed
};

ConnectionState transport_next(ConnectionState from, TransportEvent event);

// Steps that must be done within one watchdog period; the others get ten.
bool is_short_step(ConnectionState state);

// Whether the watchdog ends a connection that it found with `ticks` ticks
// (counted with this one); exempt ones (completing, or owned by the https
// service) are never ended.
bool watchdog_ends(ConnectionState state, int ticks, bool exempt);

// Every step through the engine restarts the watchdog's count, except while
// an answer is read (reads restart it as bytes come) or at exactly ten ticks.
bool step_restarts_ticks(ConnectionState state, int ticks);

}  // namespace net

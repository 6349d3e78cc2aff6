/*
 * Maps a connection state and an event to the next state, and decides from a state and tick count
 * whether the watchdog ends the connection or restarts its count; nothing is kept between calls.
 */
#include "net/transport_state.h"

namespace net {

ConnectionState transport_next(ConnectionState from, TransportEvent event) {
    switch (event) {
        case TransportEvent::Start:
            return CS_IDLE;
        case TransportEvent::LookUp:
            return CS_RESOLVING;
        case TransportEvent::AddressKnown:
            return CS_CONNECT;
        case TransportEvent::Negotiate:
            return CS_SOCKS;
        case TransportEvent::SendRequest:
            return CS_SEND;
        case TransportEvent::Readable:
            // The negotiation reads its replies itself, and so does the drain;
            // nothing is read before a socket is connected.
            if (from == CS_SOCKS || from == CS_DRAIN || from == CS_RESOLVING ||
                from == CS_CONNECT || from == CS_IDLE || from == CS_ORPHANED)
                return from;
            // Reached from CS_SEND, CS_RECEIVE, CS_DEAD or any value not listed above, so a read
            // while sending moves the connection on to receiving.
            return CS_RECEIVE;
        case TransportEvent::PeerClosed:
            // Any other state ignores the close; CS_CONNECT, for example, stays CS_CONNECT.
            if (from == CS_SEND || from == CS_RECEIVE || from == CS_DEAD) return CS_DRAIN;
            return from;
        case TransportEvent::Stall:
        case TransportEvent::Secure:
            return CS_DEAD;
        case TransportEvent::Complete:
            // An orphaned connection stays orphaned when it completes.
            return from == CS_ORPHANED ? CS_ORPHANED : CS_IDLE;
    }
    return from;
}

bool is_short_step(ConnectionState state) {
    return state == CS_DEAD || state == CS_CONNECT || state == CS_SEND || state == CS_RESOLVING;
}

bool watchdog_ends(ConnectionState state, int ticks, bool exempt) {
    if (exempt) return false;
    // For example, CS_SEND at 2 ticks ends, while CS_RECEIVE at 10 ticks survives and ends only at
    // 11.
    return (is_short_step(state) && ticks > 1) || ticks > 10;
}

bool step_restarts_ticks(ConnectionState state, int ticks) {
    return state != CS_RECEIVE && state != CS_DRAIN && ticks != 10;
}

}  // namespace net

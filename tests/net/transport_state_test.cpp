/*
 * Checks the connection state machine and its watchdog. transport_next maps a state and an event
 * to the next state, and the watchdog helpers decide when a state has lasted too many ticks.
 * Transitions are checked one by one from a table, then along the whole path through a SOCKS
 * proxy, starting from CS_DEAD.
 */
#include "net/transport_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using net::TransportEvent;
using E = TransportEvent;

TEST(TransportState, Transitions) {
    struct Case {
        net::ConnectionState from;
        TransportEvent event;
        net::ConnectionState to;
    };
    // Each row is one step taken from its state alone. Several rows expect no change, such as
    // PeerClosed in CS_SOCKS or Complete in CS_ORPHANED. Secure from CS_IDLE and Stall from
    // CS_CONNECT both end at CS_DEAD.
    const Case cases[] = {
        {net::CS_DEAD, E::Start, net::CS_IDLE},
        {net::CS_IDLE, E::LookUp, net::CS_RESOLVING},
        {net::CS_RESOLVING, E::AddressKnown, net::CS_CONNECT},
        {net::CS_CONNECT, E::Negotiate, net::CS_SOCKS},
        {net::CS_SOCKS, E::SendRequest, net::CS_SEND},
        {net::CS_SEND, E::Readable, net::CS_RECEIVE},
        {net::CS_RECEIVE, E::Readable, net::CS_RECEIVE},
        // The negotiation and the drain read for themselves.
        {net::CS_SOCKS, E::Readable, net::CS_SOCKS},
        {net::CS_DRAIN, E::Readable, net::CS_DRAIN},
        // Nothing of a connection still looking up or connecting is read as an answer.
        {net::CS_RESOLVING, E::Readable, net::CS_RESOLVING},
        {net::CS_CONNECT, E::Readable, net::CS_CONNECT},
        // A read that failed before anything came leaves it dead; later bytes revive it.
        {net::CS_DEAD, E::Readable, net::CS_RECEIVE},
        {net::CS_SEND, E::PeerClosed, net::CS_DRAIN},
        {net::CS_RECEIVE, E::PeerClosed, net::CS_DRAIN},
        {net::CS_DRAIN, E::PeerClosed, net::CS_DRAIN},
        {net::CS_SOCKS, E::PeerClosed, net::CS_SOCKS},
        {net::CS_CONNECT, E::Stall, net::CS_DEAD},
        {net::CS_IDLE, E::Secure, net::CS_DEAD},
        {net::CS_DRAIN, E::Complete, net::CS_IDLE},
        {net::CS_DEAD, E::Complete, net::CS_IDLE},
        {net::CS_ORPHANED, E::Complete, net::CS_ORPHANED},
    };
    for (const Case& c : cases) {
        // The streamed state and event number name the failing row.
        EXPECT_EQ(net::transport_next(c.from, c.event), c.to)
            << c.from << " on " << static_cast<int>(c.event);
    }
}

// The main path, through a SOCKS proxy and a looked-up destination.
TEST(TransportState, MainPathThroughAProxy) {
    // After the first negotiation, a second LookUp goes from CS_SOCKS back to CS_RESOLVING. The
    // path then runs through CS_CONNECT into CS_SOCKS again before the request is sent.
    const std::vector<std::pair<TransportEvent, net::ConnectionState>> path = {
        {E::Start, net::CS_IDLE},           {E::LookUp, net::CS_RESOLVING},
        {E::AddressKnown, net::CS_CONNECT}, {E::Negotiate, net::CS_SOCKS},
        {E::LookUp, net::CS_RESOLVING},     {E::AddressKnown, net::CS_CONNECT},
        {E::Negotiate, net::CS_SOCKS},      {E::Readable, net::CS_SOCKS},
        {E::SendRequest, net::CS_SEND},     {E::Readable, net::CS_RECEIVE},
        {E::PeerClosed, net::CS_DRAIN},     {E::Complete, net::CS_IDLE},
    };
    // The path starts dead, so Start is its first event.
    net::ConnectionState state = net::CS_DEAD;
    for (auto [event, expected] : path) {
        state = net::transport_next(state, event);
        EXPECT_EQ(state, expected) << static_cast<int>(event);
    }
}

TEST(TransportState, WatchdogLimits) {
    struct Case {
        int ticks;
        net::ConnectionState state;
        bool exempt;
        bool ends;
    };
    // CS_CONNECT, CS_RESOLVING, CS_SEND and CS_DEAD end at 2 ticks but not at 1. CS_RECEIVE and
    // CS_DRAIN last through 10 ticks and end at 11, and CS_SOCKS and CS_IDLE also end at 11. An
    // exempt connection is not ended even at 50 ticks.
    const Case cases[] = {
        {1, net::CS_CONNECT, false, false},  {2, net::CS_CONNECT, false, true},
        {2, net::CS_RESOLVING, false, true}, {2, net::CS_SEND, false, true},
        {2, net::CS_DEAD, false, true},      {2, net::CS_RECEIVE, false, false},
        {10, net::CS_RECEIVE, false, false}, {11, net::CS_RECEIVE, false, true},
        {10, net::CS_DRAIN, false, false},   {11, net::CS_DRAIN, false, true},
        {11, net::CS_SOCKS, false, true},    {11, net::CS_IDLE, false, true},
        {50, net::CS_DEAD, true, false},     {50, net::CS_RECEIVE, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::watchdog_ends(c.state, c.ticks, c.exempt), c.ends)
            << c.state << " " << c.ticks << " " << c.exempt;
    }
    // Sending at 3 ticks restarts the count. Negotiating restarts it at 9 ticks but not at 10.
    // Receiving or draining at 3 ticks does not restart it.
    EXPECT_TRUE(net::step_restarts_ticks(net::CS_SEND, 3));
    EXPECT_TRUE(net::step_restarts_ticks(net::CS_SOCKS, 9));
    EXPECT_FALSE(net::step_restarts_ticks(net::CS_SOCKS, 10));
    EXPECT_FALSE(net::step_restarts_ticks(net::CS_RECEIVE, 3));
    EXPECT_FALSE(net::step_restarts_ticks(net::CS_DRAIN, 3));
}

}  // namespace

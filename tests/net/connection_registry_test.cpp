/*
 * Checks the connection registry: numbering by lowest free number, removal, the watchdog's
 * round-robin cursor, lookup message numbers that wrap, and the searches by socket, by lookup and
 * for the first dead connection.
 */
#include "net/connection_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The registry takes ownership of the record; the returned pointer is valid only while the record
// stays listed.
net::HttpConnection* add(net::ConnectionRegistry& r, const char* url = "http://h/") {
    auto c = std::make_unique<net::HttpConnection>();
    c->url = url;
    c->request = net::parse_request_address(url);
    return net::add_connection(r, std::move(c));
}

TEST(ConnectionRegistry, NumbersAreTheLowestFree) {
    net::ConnectionRegistry r;
    std::vector<net::HttpConnection*> c(4);
    for (auto& each : c) each = add(r);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i]->number, i);
    // Held here, so that no new record takes their place in memory.
    std::unique_ptr<net::HttpConnection> second = net::take_connection(r, c[1]);
    std::unique_ptr<net::HttpConnection> third = net::take_connection(r, c[2]);
    EXPECT_EQ(second.get(), c[1]);
    EXPECT_EQ(net::find_listed(r, c[1]), nullptr);
    EXPECT_EQ(net::find_listed(r, c[3]), c[3]);
    // Taking a connection that is no longer listed returns null.
    EXPECT_EQ(net::take_connection(r, c[1]), nullptr);
    // The freed numbers 1 and 2 are reused lowest first; the next is 4, since 0 and 3 are still
    // held.
    EXPECT_EQ(add(r)->number, 1);
    EXPECT_EQ(add(r)->number, 2);
    EXPECT_EQ(add(r)->number, 4);
}

// The watchdog looks at one connection per turn, from the head; a removal
// sends it back to the head.
TEST(ConnectionRegistry, TheWatchdogsCursor) {
    net::ConnectionRegistry r;
    EXPECT_EQ(net::watchdog_turn(r), nullptr);
    EXPECT_EQ(net::cursor_connection(r), nullptr);
    net::HttpConnection* a = add(r);
    net::HttpConnection* b = add(r);
    net::HttpConnection* c = add(r);
    // watchdog_turn returns the connection at the cursor and moves it on; cursor_connection only
    // looks.
    EXPECT_EQ(net::watchdog_turn(r), a);
    EXPECT_EQ(net::cursor_connection(r), b);
    EXPECT_EQ(net::watchdog_turn(r), b);
    EXPECT_EQ(net::watchdog_turn(r), c);
    EXPECT_EQ(net::cursor_connection(r), a);  // at the end: the head
    EXPECT_EQ(net::watchdog_turn(r), a);
    net::take_connection(r, c);
    // Before the removal the cursor was at b, after the turn that returned a; the removal resets
    // it, so a comes again.
    EXPECT_EQ(net::watchdog_turn(r), a);
}

TEST(ConnectionRegistry, LookupMessagesWrap) {
    net::ConnectionRegistry r;
    // The numbers run from 20011 to 29910, 9900 values in all, and the one after 29910 is 20011
    // again.
    EXPECT_EQ(net::next_lookup_message(r), 20011u);
    for (int i = 2; i < 9900; ++i) net::next_lookup_message(r);
    EXPECT_EQ(net::next_lookup_message(r), 29910u);  // the 9900th
    EXPECT_EQ(net::next_lookup_message(r), 20011u);
}

TEST(ConnectionRegistry, FindingConnections) {
    net::ConnectionRegistry r;
    net::HttpConnection* a = add(r);
    net::HttpConnection* b = add(r);
    a->socket = 7;
    b->socket = 9;
    // find_by_lookup matches both the message and the handle, and only while the connection is
    // resolving.
    b->state = net::CS_RESOLVING;
    b->lookup_message = 20015;
    b->lookup_handle = 3;
    EXPECT_EQ(net::find_by_socket(r, 9), b);
    EXPECT_EQ(net::find_by_socket(r, 8), nullptr);
    // A socket of -1 never matches, although unset records may hold it.
    EXPECT_EQ(net::find_by_socket(r, -1), nullptr);
    EXPECT_EQ(net::find_by_lookup(r, 20015, 3), b);
    EXPECT_EQ(net::find_by_lookup(r, 20015, 4), nullptr);
    b->state = net::CS_CONNECT;  // no longer waiting for it
    EXPECT_EQ(net::find_by_lookup(r, 20015, 3), nullptr);

    EXPECT_EQ(net::first_dead(r), nullptr);
    b->state = net::CS_DEAD;
    // A dead connection whose transfer is owned elsewhere is skipped, so only a, once dead, is
    // found.
    b->transfer_owned = true;
    EXPECT_EQ(net::first_dead(r), nullptr);
    a->state = net::CS_DEAD;
    EXPECT_EQ(net::first_dead(r), a);
}

}  // namespace

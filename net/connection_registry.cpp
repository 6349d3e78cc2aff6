/*
 * Owns the connections through unique_ptr in a std::list kept in creation order. The helpers find
 * a record by pointer, socket or lookup, hand out the lowest free number, rotate the watchdog's
 * cursor and count a host's active connections. The cursor is a raw pointer that is checked again
 * with find_listed before use, and take_connection resets it, so a removed record is never
 * followed.
 */
#include "net/connection_registry.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "net/client_codes.h"

namespace net {

namespace {

uint16_t lowest_free_number(const ConnectionRegistry& r) {
    // With n records, at most n of the numbers 0..n are taken, so the loop below stops inside the
    // vector. For example, numbers {0,1,3} give size 4 and the result 2. A number at or past the
    // size cannot block any slot.
    std::vector<bool> used(r.list.size() + 1, false);
    for (const auto& c : r.list) {
        if (c->number < used.size()) used[c->number] = true;
    }
    uint16_t n = 0;
    while (used[n]) ++n;
    return n;
}

auto position(const ConnectionRegistry& r, const HttpConnection* c) {
    return std::find_if(r.list.begin(), r.list.end(), [&](const auto& p) { return p.get() == c; });
}

bool counts_for_host(const HttpConnection& c) {
    // A dead record still counts while transfer_owned is set.
    if (c.state == CS_DEAD && !c.transfer_owned) return false;
    if ((c.flags & (HF_OK | HF_FAILED)) != 0) return false;
    // Tick counts 0–5 and 10–15 count against the host, while 6–9 and above 15 do not: 7 is left
    // out and 12 counts.
    return !((c.ticks >= 6 && c.ticks <= 9) || c.ticks > 15);
}

}  // namespace

HttpConnection* add_connection(ConnectionRegistry& r, std::unique_ptr<HttpConnection> c) {
    // Numbers freed by removed records are handed out again.
    c->number = lowest_free_number(r);
    r.list.push_back(std::move(c));
    return r.list.back().get();
}

std::unique_ptr<HttpConnection> take_connection(ConnectionRegistry& r, const HttpConnection* c) {
    auto it =
        std::find_if(r.list.begin(), r.list.end(), [&](const auto& p) { return p.get() == c; });
    if (it == r.list.end()) return nullptr;
    std::unique_ptr<HttpConnection> owned = std::move(*it);
    r.list.erase(it);
    // The cursor is reset whichever record is removed, even one it did not point at.
    r.cursor = nullptr;
    return owned;
}

HttpConnection* find_listed(const ConnectionRegistry& r, const HttpConnection* c) {
    if (c == nullptr) return nullptr;
    auto it = position(r, c);
    return it == r.list.end() ? nullptr : it->get();
}

HttpConnection* find_by_socket(const ConnectionRegistry& r, int socket) {
    if (socket < 0) return nullptr;
    for (const auto& c : r.list) {
        if (c->socket == socket) return c.get();
    }
    return nullptr;
}

HttpConnection* find_by_lookup(const ConnectionRegistry& r, uint32_t message, int handle) {
    for (const auto& c : r.list) {
        // The state test makes a late result for a record that already moved on match nothing.
        if (c->lookup_message == message && c->lookup_handle == handle && c->state == CS_RESOLVING)
            return c.get();
    }
    return nullptr;
}

HttpConnection* first_dead(const ConnectionRegistry& r) {
    for (const auto& c : r.list) {
        if (c->state == CS_DEAD && !c->transfer_owned) return c.get();
    }
    return nullptr;
}

HttpConnection* watchdog_turn(ConnectionRegistry& r) {
    if (r.list.empty()) return nullptr;
    HttpConnection* c = find_listed(r, r.cursor);
    // A null or unlisted cursor starts the turn at the head.
    if (c == nullptr) c = r.list.front().get();
    auto next = std::next(position(r, c));
    // After the tail the cursor becomes null, so the next turn begins at the head again.
    r.cursor = next == r.list.end() ? nullptr : next->get();
    return c;
}

HttpConnection* cursor_connection(const ConnectionRegistry& r) {
    HttpConnection* c = find_listed(r, r.cursor);
    if (c == nullptr && !r.list.empty()) c = r.list.front().get();
    return c;
}

uint32_t next_lookup_message(ConnectionRegistry& r) {
    // Starting from 0, the first message is 20011, and after 29910 (sequence 9900) it wraps to
    // 20011.
    r.lookup_sequence = r.lookup_sequence >= kLookupSequenceEnd ? 1 : r.lookup_sequence + 1;
    return kLookupMessageBase + static_cast<uint32_t>(r.lookup_sequence);
}

int count_host_connections(const ConnectionRegistry& r, std::string_view url) {
    int count = 0;
    for (const auto& c : r.list) {
        if (!counts_for_host(*c)) continue;
        const std::string_view origin = c->request.origin();
        // A url shorter than the origin cannot begin with it, and a record without an authority
        // never counts.
        if (!c->request.has_authority || url.size() < origin.size() ||
            strncasecmp(url.data(), origin.data(), origin.size()) != 0)
            continue;
        // "http://a.b" must not count for "http://a.bc/": the host ends there too.
        if (url.size() > origin.size() &&
            std::string_view("/?#").find(url[origin.size()]) == std::string_view::npos)
            continue;
        ++count;
    }
    return count;
}

}  // namespace net

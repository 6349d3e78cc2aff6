#include "net/connection_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "net/answer_framing.h"
#include "net/body_reader.h"
#include "net/client_core.h"
#include "net/connection_pool.h"
#include "net/socks_messages.h"

namespace net {

namespace {

constexpr std::size_t kMaxHost = 1024;
// Pieces of kReadSize bytes that one read of the socket may bring: a page
// in one read, and a turn of the loop per read, so that a long download
// still lets the other connections have theirs.
constexpr std::size_t kPiecesPerRead = 64;
// The header block of a page kept up to its body limit may add this much.
constexpr int64_t kMaxHeaderBlock = int64_t{64} << 10;

bool watch(HttpConnection* c, uint32_t message, uint32_t events) {
    Client& cl = client();
    return cl.loop->async_select(c->socket, cl.window.get(), message, events);
}

// Whether this attempt goes through the proxy; SOCKS: as a tunnel.
bool proxied(const HttpConnection* c) {
    return is_proxied(client().settings.request) && !c->direct;
}
bool socks(const HttpConnection* c) {
    return is_socks(client().settings.request) && !c->direct;
}

bool retry_on_fresh(HttpConnection* c);

// Sending ---------------------------------------------------------------------

void send_failed(HttpConnection* c, const char* failure_format, long result) {
    if (retry_on_fresh(c)) return;
    char text[64];
    std::snprintf(text, sizeof text, failure_format, static_cast<int>(result));
    error_text(c, text);
    move(c, TransportEvent::Stall);
    client().loop->async_select(c->socket, nullptr, 0, 0);
}

// One send. What the socket does not take at once goes out as it makes room
// (FD_WRITE), never by waiting here: the loop must go on.
bool send_all(HttpConnection* c, const std::string& bytes, const char* failure_format) {
    ssize_t sent = ::send(c->socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
        send_failed(c, failure_format, static_cast<long>(sent));
        return false;
    }
    if (static_cast<std::size_t>(sent) < bytes.size()) {
        c->unsent = bytes.substr(static_cast<std::size_t>(sent));
        c->send_failure = failure_format;
        watch(c, kSocketMessage, platform::FD_READ | platform::FD_CLOSE | platform::FD_WRITE);
    }
    return true;
}

void send_more(HttpConnection* c) {
    if (c->unsent.empty()) return;
    ssize_t sent = ::send(c->socket, c->unsent.data(), c->unsent.size(), MSG_NOSIGNAL);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (sent <= 0) {
        c->unsent.clear();
        send_failed(c, c->send_failure, static_cast<long>(sent));
        return;
    }
    c->unsent.erase(0, static_cast<std::size_t>(sent));
    if (c->unsent.empty()) watch(c, kSocketMessage, platform::FD_READ | platform::FD_CLOSE);
}

void send_request(HttpConnection* c) {
    const RequestSettings& s = client().settings.request;
    move(c, TransportEvent::SendRequest);
    std::string header;
    const bool head = (c->flags & HF_HEAD) != 0;
    // Only a page is asked for compressed: a download's file and a probe's
    // header block are taken as the server has them.
    const bool gzip = c->keep_alive && !head && !c->ranged_probe && c->output_file_name.empty();
    std::string request =
        c->direct
            ? compose_request(without_proxy(s), c->request, head, &header, c->ranged_probe, gzip)
            : compose_request(s, c->request, head, &header, c->ranged_probe, gzip);
    if (!watch(c, kSocketMessage, platform::FD_READ | platform::FD_CLOSE)) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        return;
    }
    emit(NE_REQUEST_SENT, c, 0, header.c_str());
    send_all(c, request, "Request Send failed (%i)");
}

// Connecting and resolving ------------------------------------------------------------

void connect_now(HttpConnection* c) {
    Client& cl = client();
    move(c, TransportEvent::AddressKnown);
    emit(NE_CONNECTING, c);
    const uint16_t port = proxied(c) && !socks_negotiating(c->socks)
                              ? static_cast<uint16_t>(cl.settings.request.proxy_port)
                              : c->request.port;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, c->address_text.c_str(), &a.sin_addr) != 1) {
        error_text(c, "Address Translation Error");
        move(c, TransportEvent::Stall);
        return;
    }
    c->address = a;
    if (!watch(c, kConnectMessage, platform::FD_CONNECT)) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        move(c, TransportEvent::Stall);
        return;
    }
    if (::connect(c->socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 &&
        errno != EINPROGRESS) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        cl.loop->async_select(c->socket, nullptr, 0, 0);
        move(c, TransportEvent::Stall);
    }
}

void socks_act(HttpConnection* c, const SocksOutcome& outcome);

// The address is known: on to the negotiation's connect request, or connect.
void address_known(HttpConnection* c) {
    Client& cl = client();
    move(c, TransportEvent::AddressKnown);
    if (!socks_negotiating(c->socks)) {
        connect_now(c);
        return;
    }
    const RequestSettings& s = cl.settings.request;
    if (s.proxy_type == PROXY_SOCKS4 && cl.settings.socks_user_id.empty())
        cl.settings.socks_user_id = local_user_id();
    socks_act(c, socks_destination(c->socks, s, c->request.port, c->address_text,
                                   cl.settings.socks_user_id));
}

bool numeric_host(const std::string& host) {
    return !host.empty() && host.find_first_not_of("0123456789.:") == std::string::npos;
}

void resolve(HttpConnection* c, std::string_view wanted) {
    Client& cl = client();
    wanted = wanted.substr(0, std::min(wanted.size(), kMaxHost - 1));
    const std::string host(wanted.substr(0, wanted.find(':')));
    if (host.empty()) {
        move(c, TransportEvent::Stall);
        return;
    }
    if (numeric_host(host)) {
        c->address_text = host;
        address_known(c);
        return;
    }
    move(c, TransportEvent::LookUp);
    c->lookup_message = next_lookup_message(cl.registry);
    c->lookup_handle = cl.loop->lookup_host(host.c_str(), cl.window.get(), c->lookup_message);
    if (c->lookup_handle == 0) move(c, TransportEvent::Stall);
}

void lookup_done(HttpConnection* c, int error) {
    Client& cl = client();
    in_addr address{};
    bool found = error == 0 && cl.loop->lookup_address(c->lookup_handle, address);
    cl.loop->release_lookup(c->lookup_handle);
    c->lookup_handle = 0;
    if (!found) {
        error_text(c, "Host Not Found");
        c->flags |= HF_NOHOST | HF_FAILED;
        move(c, TransportEvent::Stall);
        http_complete(c);
        return;
    }
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
    c->address_text = dotted;
    move(c, TransportEvent::AddressKnown);
    if (c->redirect_count == 0) emit(NE_RESOLVED, c);
    address_known(c);
}

// SOCKS ------------------------------------------------------------------------------

// Does what the negotiation asks for.
void socks_act(HttpConnection* c, const SocksOutcome& outcome) {
    switch (outcome.action) {
        case SocksAction::Send:
            move(c, TransportEvent::Negotiate);
            send_all(c, outcome.bytes, "Request send Failed (%i)");
            return;
        case SocksAction::NeedMore:
            move(c, TransportEvent::Negotiate);
            return;
        case SocksAction::NeedDestination:
            resolve(c, c->request.host());
            return;
        case SocksAction::Done:
            send_request(c);
            return;
        case SocksAction::Failed:
            error_text(c, outcome.failure.c_str());
            c->flags |= HF_FAILED;
            finish(c);
            return;
    }
}

void begin_negotiation(HttpConnection* c) {
    if (!watch(c, kSocketMessage, platform::FD_READ | platform::FD_CLOSE)) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        return;
    }
    socks_act(c, socks_begin(c->socks, client().settings.request));
}

// Receiving ------------------------------------------------------------------------------

// A download whose file cannot be written fails: reporting success for a
// file that is not there would lose the download without a word. The file
// (the safe temporary its owner made, or a new one) is opened where it is,
// never removed and made again, and never through a symbolic link.
bool open_output(HttpConnection* c) {
    const char* name = c->output_file_name.c_str();
    c->output_file = ::open(name, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (c->output_file < 0 && errno == ENOENT)
        c->output_file = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    c->file_bytes = static_cast<int64_t>(c->body().size());
    const std::string_view body = c->body();
    if (c->output_file < 0 || (!body.empty() && ::write(c->output_file, body.data(), body.size()) !=
                                                    static_cast<ssize_t>(body.size()))) {
        error_text(c, "File Write Error");
        c->flags |= HF_FAILED;
        finish(c);
        return false;
    }
    return true;
}

// What one read did. Anything but More ended this turn's reading, and the
// connection may be gone.
enum class ReadResult { More, WouldBlock, Ended };

ReadResult read_failed(HttpConnection* c, int error) {
    // After the peer closed, an error ends the answer as its end would.
    if (c->state == CS_DRAIN) {
        finish(c);
        return ReadResult::Ended;
    }
    emit(NE_SOCKET_ERROR, c, platform::winsock_error(error));
    if (c->output_file >= 0) {
        // A download completes as at its end: its status decides.
        finish(c);
        return ReadResult::Ended;
    }
    if (c->received == 0) {
        move(c, TransportEvent::Stall);  // nothing came: the watchdog ends it
        return ReadResult::Ended;
    }
    c->flags |= HF_FAILED;
    finish(c);
    return ReadResult::Ended;
}

ReadResult write_to_file(HttpConnection* c, std::string_view data) {
    c->file_bytes += static_cast<int64_t>(data.size());
    if (c->file_bytes > client().settings.download_cap) {
        error_text(c, "Download larger than the limit");
        c->flags |= HF_FAILED;
        finish(c);
        return ReadResult::Ended;
    }
    if (::write(c->output_file, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
        error_text(c, "File Write Error");
        c->flags |= HF_FAILED;
        finish(c);
        return ReadResult::Ended;
    }
    count_received(*c, data.size());
    emit(NE_PROGRESS, c, static_cast<long>(data.size()));
    return ReadResult::More;
}

ReadResult keep_in_memory(HttpConnection* c, std::string_view data) {
    switch (keep_answer_bytes(*c, data)) {
        case KeepResult::TooLarge:
            error_text(c, "Answer too large");
            c->flags |= HF_FAILED;
            finish(c);
            return ReadResult::Ended;
        case KeepResult::HeadersEnded:
            if (!c->output_file_name.empty() && c->output_file < 0 && !open_output(c))
                return ReadResult::Ended;
            break;
        case KeepResult::Kept:
            break;
    }
    emit(NE_PROGRESS, c, static_cast<long>(data.size()));
    return ReadResult::More;
}

// A kept connection's answer -----------------------------------------------------

ReadResult body_failed(HttpConnection* c, const char* why) {
    error_text(c, why);
    c->flags |= HF_FAILED;
    finish(c);
    return ReadResult::Ended;
}

// Raw bytes after the header block, framed (and inflated) before anything
// else sees them.
ReadResult take_body(HttpConnection* c, std::string_view raw) {
    const std::size_t cap = c->output_file >= 0
                                ? SIZE_MAX
                                : static_cast<std::size_t>(kMaxAnswerInMemory -
                                                           std::min(c->stored, kMaxAnswerInMemory));
    // Every piece of every answer passes through here: the buffer is the
    // client's, taken for the piece and given back with its room, so that a
    // piece costs no allocation (one taken meanwhile makes its own).
    Client& cl = client();
    std::string out = std::exchange(cl.body_piece, {});
    out.clear();
    ReadResult result = ReadResult::More;
    if (!read_body(c->reader, raw, out, cap)) {
        result = body_failed(c, c->reader.failure);
    } else if (!out.empty()) {
        result = c->output_file >= 0 ? write_to_file(c, out) : keep_in_memory(c, out);
    }
    cl.body_piece = std::move(out);
    return result;
}

// The header block goes in as on the HTTP/1.0 wire; the body bytes that
// came with its end are taken out again and framed.
ReadResult take_framed(HttpConnection* c, std::string_view data) {
    if (c->headers_complete) return take_body(c, data);
    switch (keep_answer_bytes(*c, data)) {
        case KeepResult::TooLarge:
            return body_failed(c, "Answer too large");
        case KeepResult::Kept:
            emit(NE_PROGRESS, c, static_cast<long>(data.size()));
            return ReadResult::More;
        case KeepResult::HeadersEnded:
            break;
    }
    const std::string raw(c->body());
    c->stored = c->body_offset;
    c->received -= static_cast<int32_t>(raw.size());
    const bool head = (c->flags & HF_HEAD) != 0 || c->ranged_probe;
    begin_body(c->reader, read_framing(c->block(), head), c->output_file_name.empty());
    if (c->reader.failure != nullptr) return body_failed(c, c->reader.failure);
    if (!c->output_file_name.empty() && c->output_file < 0 && !open_output(c))
        return ReadResult::Ended;
    emit(NE_PROGRESS, c, static_cast<long>(data.size() - raw.size()));
    return take_body(c, raw);
}

// The body's bytes so far, in memory or in the download's file.
int64_t body_bytes(const HttpConnection& c) {
    if (c.output_file >= 0) return c.file_bytes;
    return c.headers_complete ? int64_t{c.stored} - c.body_offset : 0;
}

// A page kept up to its limit has said enough; a header block that never
// ends is no page either.
bool past_body_limit(const HttpConnection& c) {
    if (c.body_limit <= 0) return false;
    if (!c.headers_complete) return c.stored > c.body_limit + kMaxHeaderBlock;
    return body_bytes(c) > c.body_limit;
}

// The pool's key of the attempt's connection.
std::string attempt_key(const HttpConnection* c) {
    return pool_key("http", c->request.host(), c->request.port,
                    proxied(c) ? &client().settings.request : nullptr);
}

// An answer that ended exactly where its framing said, on a connection the
// server keeps, leaves its socket to the pool for the next request.
void keep_connection(HttpConnection* c) {
    const BodyReader& r = c->reader;
    if (!c->keep_alive || c->socket < 0 || !r.active || !r.framing.persistent || !r.framing_done ||
        r.surplus || r.failure != nullptr || c->ranged_probe || !c->unsent.empty() ||
        c->state != CS_RECEIVE || socks_negotiating(c->socks))
        return;
    Client& cl = client();
    cl.loop->async_select(c->socket, nullptr, 0, 0);
    pool_put(cl.pool, attempt_key(c), c->socket, c->address_text, PoolClock::now());
    c->socket = -1;
}

// One piece of at most 252 bytes, and what it brought: the negotiation's
// reply first, then the answer, to memory or to the download's file. The
// byte limit or a failure completes the connection, as does the answer's
// end; `last` says whether the socket's read held more after this piece,
// which a kept connection must not carry into its next answer.
ReadResult take_piece(HttpConnection* c, std::string_view data, bool last) {
    Client& cl = client();
    if (socks_negotiating(c->socks)) {
        const SocksOutcome outcome = socks_receive(c->socks, cl.settings.request, data);
        data.remove_prefix(outcome.used);
        socks_act(c, outcome);
        if (outcome.action == SocksAction::Failed) return ReadResult::Ended;
        if (data.empty()) return ReadResult::More;
    }
    const ReadResult kept = c->keep_alive         ? take_framed(c, data)
                            : c->output_file >= 0 ? write_to_file(c, data)
                                                  : keep_in_memory(c, data);
    if (kept != ReadResult::More) return kept;
    pace_count(c->pace, static_cast<int64_t>(data.size()));
    if (end_if_overdue(c)) return ReadResult::Ended;
    const bool head = (c->flags & HF_HEAD) != 0 || c->ranged_probe;
    const bool whole = c->keep_alive ? c->headers_complete && (head || c->reader.framing_done)
                                     : answer_whole(*c, body_bytes(*c), head);
    if (whole && last) keep_connection(c);
    if (whole || (c->byte_limit > 0 && c->received > c->byte_limit) || past_body_limit(*c)) {
        finish(c);
        return ReadResult::Ended;
    }
    return ReadResult::More;
}

// One read of the socket, taken in pieces of at most 252 bytes: the
// pieces are what progress, limits and the answer's framing see, while
// the kernel is asked once for all that waits (a page is a few kilobytes;
// asking 252 bytes at a time made the system calls the crawl's main cost).
// The end of the stream completes the connection.
ReadResult one_read(HttpConnection* c) {
    Client& cl = client();
    char buffer[kReadSize * kPiecesPerRead];
    const ssize_t n = ::recv(c->socket, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::WouldBlock;
    if (n <= 0 && retry_on_fresh(c)) return ReadResult::Ended;
    if (n < 0) return read_failed(c, errno);
    if (n == 0) {
        finish(c);
        return ReadResult::Ended;
    }
    cl.registry.total_received += n;
    c->flags &= static_cast<uint16_t>(~HF_TIMEOUT);
    c->ticks = 0;
    std::string_view rest(buffer, static_cast<std::size_t>(n));
    while (!rest.empty()) {
        const std::string_view piece = rest.substr(0, kReadSize);
        rest.remove_prefix(piece.size());
        const ReadResult taken = take_piece(c, piece, rest.empty());
        if (taken != ReadResult::More) return taken;
    }
    return ReadResult::More;
}

// What the peer sent before it closed is read to its end, a read per
// message; the rest follows as a message of its own, so that the loop and
// the other connections go on meanwhile.
void drain(HttpConnection* c) {
    Client& cl = client();
    const int socket = c->socket;
    switch (one_read(c)) {
        case ReadResult::More:
            cl.loop->post(cl.window.get(), kSocketMessage, static_cast<uintptr_t>(socket),
                          platform::select_lparam(platform::FD_CLOSE, 0));
            return;
        case ReadResult::WouldBlock:
            // The end has not arrived after all: the loop tells when it does.
            watch(c, kSocketMessage, platform::FD_READ | platform::FD_CLOSE);
            return;
        case ReadResult::Ended:
            return;
    }
}

void peer_closed(HttpConnection* c) {
    // A proxy that closes before the tunnel stands leaves nothing to read.
    if (socks_negotiating(c->socks)) {
        finish(c);
        return;
    }
    move(c, TransportEvent::PeerClosed);
    drain(c);
}

// The error the loop reports with a socket's message ends the attempt.
bool failed_on_socket_error(HttpConnection* c, int error) {
    if (error == 0) return false;
    if (retry_on_fresh(c)) return true;
    emit(NE_SOCKET_ERROR, c, error);
    c->flags |= HF_FAILED;
    finish(c);
    return true;
}

// The way to a new connection: the proxy's host, or the address's own.
void connect_fresh(HttpConnection* c) {
    resolve(c, proxied(c) && !socks_negotiating(c->socks) ? client().settings.request.proxy_host
                                                          : c->request.host());
}

// A kept connection the server closed before a byte of the answer came
// (it may have closed it just as the request went out) is no answer: a GET
// or HEAD is asked once more on a fresh connection. A POST is never sent
// twice; it fails as on any connection.
bool retry_on_fresh(HttpConnection* c) {
    if (!c->reused || c->received > 0 || c->request.post) return false;
    close_socket(c);
    c->unsent.clear();
    c->reused = false;
    c->fresh_only = true;
    move(c, TransportEvent::Start);
    c->socket = open_socket();
    if (c->socket < 0) {
        error_text(c, "Unable to get socket.");
        c->flags |= HF_FAILED;
        finish(c);
        return true;
    }
    connect_fresh(c);
    return true;
}

}  // namespace

int attempt_socket(HttpConnection* c) {
    Client& cl = client();
    c->keep_alive = cl.settings.request.keep_alive;
    c->reused = false;
    if (c->keep_alive && !c->fresh_only) {
        std::string address;
        const int socket = pool_take(cl.pool, attempt_key(c), PoolClock::now(), &address);
        if (socket >= 0) {
            c->reused = true;
            c->address_text = std::move(address);
            return socket;
        }
    }
    return open_socket();
}

void start_transport(HttpConnection* c) {
    if (c->redirect_count == 0) emit(NE_RESOLVING, c);
    reset_body(c->reader);
    if (!c->reused) {
        connect_fresh(c);
        return;
    }
    // A kept connection carries the request: no lookup, no connect, no
    // negotiation.
    move(c, TransportEvent::AddressKnown);
    send_request(c);
}

void on_socket_message(uintptr_t wparam, intptr_t lparam) {
    HttpConnection* c = find_by_socket(client().registry, static_cast<int>(wparam));
    if (c == nullptr) return;
    if (step_restarts_ticks(static_cast<ConnectionState>(c->state), c->ticks)) c->ticks = 0;
    if (failed_on_socket_error(c, platform::select_error(lparam))) return;
    const uint32_t event = platform::select_event(lparam);
    if (event == platform::FD_WRITE) {
        send_more(c);
    } else if (event == platform::FD_READ) {
        move(c, TransportEvent::Readable);
        if (c->state == CS_DRAIN) {
            drain(c);
        } else {
            one_read(c);
        }
    } else if (event == platform::FD_CLOSE) {
        peer_closed(c);
    }
}

void on_connect_message(uintptr_t wparam, intptr_t lparam) {
    HttpConnection* c = find_by_socket(client().registry, static_cast<int>(wparam));
    if (c == nullptr) return;
    c->ticks = 0;
    if (failed_on_socket_error(c, platform::select_error(lparam))) return;
    if (socks(c)) {
        begin_negotiation(c);
    } else {
        send_request(c);
    }
}

void on_lookup_message(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    HttpConnection* c = find_by_lookup(client().registry, message, static_cast<int>(wparam));
    if (c != nullptr) lookup_done(c, platform::select_error(lparam));
}

}  // namespace net

// The client's whole read path against any answer, on the HTTP/1.0 wire: a
// peer on 127.0.0.1 sends the input as the server's answer, one byte per
// send, and closes. It is fetched directly while the client reads along; then downloaded through
// a SOCKS5 proxy and fetched through a SOCKS4 proxy while the client holds
// off reading until the peer has sent it all and closed (or cannot send
// more), so that what is left after the close is read too. The peer plays
// the proxy's part as well (it answers the negotiation, then the request).
// Each time the client must complete once, by itself, with every byte of the
// answer up to its end where it belongs and outcome bits that agree with the
// status it read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "fuzz/scratch_dir.h"
#include "net/http_client.h"
#include "net/http_response.h"
#include "platform/message_loop.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr int kPeerWaitMs = 10000;
// How long a held-off client lets the peer wait for room before it reads.
constexpr int kHeldSendMs = 200;
const char* const kDownload = "answer.body";

struct Way {
    int32_t proxy;  // PROXY_NONE, PROXY_SOCKS5 or PROXY_SOCKS4
    bool download;
    bool held;  // the client reads nothing of the answer until the peer is done or stuck
};

// Where the peer is, for a client that holds off reading.
struct PeerProgress {
    std::atomic<bool> requested{false};  // the request was read
    std::atomic<bool> done{false};       // all sent and closed, or no room to send more
};

// Waits for the socket to become ready; false after `ms`.
bool ready(int fd, short events, int ms = kPeerWaitMs) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, ms) == 1;
}

// Reads until `done` says the bytes so far are complete.
template <typename Done>
bool read_until(int fd, std::string& bytes, Done done) {
    char c = 0;
    while (!done(bytes)) {
        if (!ready(fd, POLLIN) || ::recv(fd, &c, 1, 0) != 1) return false;
        bytes += c;
    }
    return true;
}

bool send_bytes(int fd, std::string_view bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

// The proxy's part of the negotiation: the client offers no user name.
bool negotiate(int fd, int32_t proxy) {
    std::string in;
    if (proxy == net::PROXY_SOCKS5) {
        if (!read_until(fd, in, [](const std::string& b) { return b.size() == 3; }) ||
            !send_bytes(fd, std::string("\x05\x00", 2)))
            return false;
        in.clear();
        return read_until(fd, in, [](const std::string& b) { return b.size() == 10; }) &&
               send_bytes(fd, std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10));
    }
    // Version, command, port, address, then the user id up to its zero byte.
    return read_until(fd, in,
                      [](const std::string& b) { return b.size() > 8 && b.back() == '\0'; }) &&
           send_bytes(fd, std::string("\x00\x5a\x00\x50\x7f\x00\x00\x01", 8));
}

// Serves one connection of the listener: the negotiation, the request, and
// the answer one byte per send.
void serve(int listener, Way way, const std::string& answer, PeerProgress* progress) {
    if (!ready(listener, POLLIN)) return;
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string request;
    if ((way.proxy == net::PROXY_NONE || negotiate(fd, way.proxy)) &&
        read_until(fd, request, [](const std::string& b) { return b.ends_with("\r\n\r\n"); })) {
        progress->requested = true;
        for (char c : answer) {
            if (way.held && !progress->done && !ready(fd, POLLOUT, kHeldSendMs))
                progress->done = true;  // full: the client must read on
            // The client may stop reading early (an answer too large for it).
            if (!ready(fd, POLLOUT) || !send_bytes(fd, std::string_view(&c, 1))) break;
        }
    }
    ::close(fd);
    progress->done = true;
}

int listener() {
    static int fd = -1;
    if (fd >= 0) return fd;
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd, 4) != 0)
        __builtin_trap();
    return fd;
}

uint16_t listener_port() {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(listener(), reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

platform::MessageLoop& loop() {
    static platform::MessageLoop l;
    return l;
}

// What the completion callback saw.
struct Seen {
    int calls = 0;
    uint16_t flags = 0;
    uint16_t status = 0;
    std::string block;
    int32_t received = 0;
    bool headers_complete = false;
    int32_t body_offset = 0;
};

int on_complete(net::HttpConnection* c, void* user) {
    auto* seen = static_cast<Seen*>(user);
    ++seen->calls;
    seen->flags = c->flags;
    seen->status = c->status;
    seen->block = std::string(c->block());
    seen->received = c->received;
    seen->headers_complete = c->headers_complete;
    seen->body_offset = c->body_offset;
    return 0;
}

// The header end is searched in the block as it stands after each read, so
// it is where a search of the answer's first k bytes finds it, k being
// somewhere from the shortest that holds an end to one read (252 bytes) more.
bool is_header_end(std::string_view answer, int32_t offset) {
    // The shortest block that holds an end: one of the two marks whole.
    std::size_t k = std::min(answer.find("\r\n\r\n"), answer.find("\n\n"));
    if (k == std::string_view::npos) return false;
    k += answer[k] == '\r' ? 4 : 2;
    const std::size_t last = std::min(answer.size(), k + net::kReadSize - 1);
    for (; k <= last; ++k) {
        if (net::find_body_offset(answer.substr(0, k)) == offset) return true;
    }
    return false;
}

// Where the client ends the answer without waiting for the close: at its
// declared length, or at the header end of an answer that has no body.
std::size_t answer_end(std::string_view answer, const Seen& seen) {
    if (!seen.headers_complete) return answer.size();
    const auto body = static_cast<std::size_t>(seen.body_offset);
    if (seen.status == 204 || seen.status == 304) return body;
    const int64_t declared = net::declared_length(answer.substr(0, body));
    if (declared < 0) return answer.size();
    return std::min(answer.size(), body + static_cast<std::size_t>(declared));
}

std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fetch(Way way, std::string_view answer) {
    net::http_init(&loop(), "Fuzz", nullptr);
    // The read path of the HTTP/1.0 wire, one request per connection, whose
    // answers end at the close: kept connections frame their answers more
    // strictly (a stray CR in the header fails them), and the http_answer
    // target reads those.
    net::http_set_keepalive(false);
    // The peer closes after its last byte: the client needs no watchdog to
    // end, and a time-out is a finding.
    net::http_set_tick(1000);
    const uint16_t port = listener_port();
    if (way.proxy != net::PROXY_NONE) net::http_set_proxy(way.proxy, "127.0.0.1", port, "", "");
    // Through a proxy the destination is the proxy's business: the peer
    // plays it too.
    const std::string url =
        "http://127.0.0.1:" + std::to_string(way.proxy == net::PROXY_NONE ? port : 9) + "/page";
    PeerProgress progress;
    std::thread peer(serve, listener(), way, std::string(answer), &progress);
    Seen seen;
    net::HttpConnection* c = way.download
                                 ? net::http_download(url.c_str(), kDownload, 0, &seen, on_complete)
                                 : net::http_fetch(url.c_str(), "", 0, &seen, on_complete);
    check(c != nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (net::http_connection_count() > 0 && std::chrono::steady_clock::now() < end) {
        if (way.held && progress.requested && !progress.done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        loop().pump(20);
    }
    peer.join();
    check(net::http_connection_count() == 0);
    net::http_shutdown();

    check(seen.calls == 1);
    check((seen.flags & (net::HF_TIMEOUT | net::HF_CANCELLED | net::HF_NOHOST)) == 0);
    if (answer.empty()) {
        check(seen.flags == net::HF_FAILED && seen.status == 0 && seen.received == 0);
        return;
    }
    // Every byte up to the answer's end arrived, in memory up to the header
    // end; a download's body is in its file.
    check(seen.headers_complete == (net::find_body_offset(answer) >= 0));
    if (seen.headers_complete) check(is_header_end(answer, seen.body_offset));
    const auto body = static_cast<std::size_t>(seen.body_offset);
    const std::size_t last = answer_end(answer, seen);
    const auto got = static_cast<std::size_t>(seen.received);
    check(got >= last && got <= std::min(answer.size(), last + net::kReadSize - 1));
    if (way.download && seen.headers_complete) {
        check(answer.starts_with(seen.block) && seen.block.size() >= body);
        check(read_file(kDownload) == answer.substr(body, got - body));
    } else {
        check(seen.block == answer.substr(0, got));
    }
    // The outcome bits follow the status.
    const bool ok = (seen.flags & net::HF_OK) != 0;
    const bool failed = (seen.flags & net::HF_FAILED) != 0;
    check(ok != failed);
    // A 200 whose body ends short of its Content-Length is a failure.
    const int32_t announced =
        seen.headers_complete ? net::parse_content_length(answer.substr(0, body)) : 0;
    const bool whole = announced <= 0 || announced == INT32_MAX ||
                       got - body >= static_cast<std::size_t>(announced);
    check(ok == (seen.status == 200 && whole));
    // A redirect is a move unless it leads to an address that is not fetched.
    const bool refused = net::find_redirect(seen.block, url).kind == net::Redirect::Kind::Refused;
    check(((seen.flags & net::HF_MOVED) != 0) ==
          (net::is_redirect_status(seen.status) && !refused));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    fetch({net::PROXY_NONE, false, false}, answer);
    fetch({net::PROXY_SOCKS5, true, true}, answer);
    fetch({net::PROXY_SOCKS4, false, true}, answer);
    return 0;
}

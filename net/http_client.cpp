#include "net/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <list>
#include <memory>

#include "core/text.h"
#include "net/http_response.h"
#include "net/proxy_url.h"
#include "net/secure_transfer.h"
#include "platform/message_loop.h"

namespace net {

namespace {

constexpr int kDefaultWatchdog = 64000;
constexpr int kFirstTickPeriod = 200;
constexpr int kFastTickPeriod = 100;
constexpr std::size_t kMaxHost = 1024;

class ClientWindow : public platform::MessageHandler {
  public:
    void on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) override {
        http_on_message(id, wparam, lparam);
    }
};

struct Client {
    platform::MessageLoop* loop = nullptr;
    std::unique_ptr<ClientWindow> window;
    NetEventHook hook;
    RequestSettings settings;
    std::string socks_user_id;
    std::list<std::unique_ptr<HttpConnection>> list;
    HttpConnection* cursor = nullptr;  // the watchdog's; null: the head
    int lookup_sequence = 0;
    bool timers_running = false;
    int watchdog_period = kDefaultWatchdog;
    int tick_period = kFirstTickPeriod;
    bool tick_set = false;
    bool cancelling = false;
    int64_t total_received = 0;
    std::string proxy_bypass;
};

Client& client() {
    static Client c;
    return c;
}

void emit(int code, HttpConnection* c, long value = 0, const char* text = nullptr) {
    if (client().hook) client().hook(code, c, value, text);
}

bool secure_url(const std::string& url) {
    return secure::is_secure_url(url.c_str());
}

void error_text(HttpConnection* c, const char* message) {
    char text[100];
    std::snprintf(text, sizeof text, " %s", message);
    emit(NE_ERROR_TEXT, c, 0, text);
}

void start_timers() {
    Client& cl = client();
    if (cl.loop == nullptr || cl.timers_running) return;
    cl.loop->set_timer(cl.window.get(), kWatchdogTimer, cl.watchdog_period);
    cl.loop->set_timer(cl.window.get(), kTickTimer, cl.tick_period);
    cl.timers_running = true;
}

void stop_timers() {
    Client& cl = client();
    if (cl.loop == nullptr) return;
    cl.loop->kill_timer(cl.window.get(), kWatchdogTimer);
    cl.loop->kill_timer(cl.window.get(), kTickTimer);
    cl.timers_running = false;
}

int new_socket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

uint16_t lowest_free_number() {
    std::vector<bool> used(client().list.size() + 1, false);
    for (const auto& c : client().list) {
        if (c->number < used.size()) used[c->number] = true;
    }
    uint16_t n = 0;
    while (used[n]) ++n;
    return n;
}

HttpConnection* find_by_socket(int fd) {
    for (auto& c : client().list) {
        if (c->socket == fd && fd >= 0) return c.get();
    }
    return nullptr;
}

HttpConnection* find_by_lookup(uint32_t message, int handle) {
    for (auto& c : client().list) {
        if (c->lookup_message == message && c->lookup_handle == handle && c->state == CS_RESOLVING)
            return c.get();
    }
    return nullptr;
}

void close_output(HttpConnection* c) {
    if (c->output_file >= 0) ::close(c->output_file);
    c->output_file = -1;
}

void close_socket(HttpConnection* c) {
    Client& cl = client();
    if (c->state == CS_RESOLVING) {
        if (c->lookup_handle != 0 && cl.loop != nullptr) cl.loop->cancel_lookup(c->lookup_handle);
        c->lookup_handle = 0;
    }
    if (c->socket >= 0) {
        if (cl.loop != nullptr) cl.loop->async_select(c->socket, nullptr, 0, 0);
        ::close(c->socket);
        c->socket = -1;
    }
}

bool proxied(const HttpConnection* c) {
    return is_proxied(client().settings) && !c->direct;
}
bool socks(const HttpConnection* c) {
    return proxied(c) && (client().settings.proxy_type == PROXY_SOCKS4 ||
                          client().settings.proxy_type == PROXY_SOCKS5);
}

// The settings of a request to a host that bypasses the proxy.
RequestSettings without_proxy(const RequestSettings& settings) {
    RequestSettings s = settings;
    s.proxy_type = PROXY_NONE;
    s.proxy_host.clear();
    return s;
}

void remove_connection(HttpConnection* c) {
    Client& cl = client();
    secure::stop(c);
    close_socket(c);
    emit(NE_CLOSING, c);
    auto it =
        std::find_if(cl.list.begin(), cl.list.end(), [&](const auto& p) { return p.get() == c; });
    if (it == cl.list.end()) return;
    std::unique_ptr<HttpConnection> owned = std::move(*it);
    cl.list.erase(it);
    cl.cursor = nullptr;
    if (cl.list.empty()) emit(NE_ALL_DONE, nullptr);
    close_output(owned.get());
}

// Sending ---------------------------------------------------------------------

void send_failed(HttpConnection* c, const char* failure_format, long result) {
    char text[64];
    std::snprintf(text, sizeof text, failure_format, static_cast<int>(result));
    error_text(c, text);
    c->state = CS_DEAD;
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
        client().loop->async_select(c->socket, client().window.get(), kSocketMessage,
                                    platform::FD_READ | platform::FD_CLOSE | platform::FD_WRITE);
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
    if (c->unsent.empty()) {
        client().loop->async_select(c->socket, client().window.get(), kSocketMessage,
                                    platform::FD_READ | platform::FD_CLOSE);
    }
}

void send_request(HttpConnection* c) {
    Client& cl = client();
    c->state = CS_SEND;
    std::string header;
    const bool head = (c->flags & HF_HEAD) != 0;
    std::string request = c->direct
                              ? compose_request(without_proxy(cl.settings), c->url, head, &header)
                              : compose_request(cl.settings, c->url, head, &header);
    if (!cl.loop->async_select(c->socket, cl.window.get(), kSocketMessage,
                               platform::FD_READ | platform::FD_CLOSE)) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        return;
    }
    emit(NE_REQUEST_SENT, c, 0, header.c_str());
    send_all(c, request, "Request Send failed (%i)");
}

// Connecting and resolving ------------------------------------------------------------

void connect_now(HttpConnection* c) {
    Client& cl = client();
    c->state = CS_CONNECT;
    emit(NE_CONNECTING, c);
    uint16_t port = proxied(c) && c->socks_step == 0 ? static_cast<uint16_t>(cl.settings.proxy_port)
                                                     : url_port(c->url);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, c->address_text.c_str(), &a.sin_addr) != 1) {
        error_text(c, "Address Translation Error");
        c->state = CS_DEAD;
        return;
    }
    c->address = a;
    if (!cl.loop->async_select(c->socket, cl.window.get(), kConnectMessage, platform::FD_CONNECT)) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        c->state = CS_DEAD;
        return;
    }
    if (::connect(c->socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 &&
        errno != EINPROGRESS) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        cl.loop->async_select(c->socket, nullptr, 0, 0);
        c->state = CS_DEAD;
    }
}

void socks_continue(HttpConnection* c);

// The address is known: on to the proxy negotiation or the connect.
void address_known(HttpConnection* c) {
    c->state = CS_CONNECT;
    if (c->socks_step != 0) {
        socks_continue(c);
    } else {
        connect_now(c);
    }
}

bool numeric_host(const std::string& host) {
    return !host.empty() && host.find_first_not_of("0123456789.:") == std::string::npos;
}

void resolve(HttpConnection* c, const std::string& host_in) {
    Client& cl = client();
    std::string host = host_in.substr(0, std::min(host_in.size(), kMaxHost - 1));
    host = host.substr(0, host.find(':'));
    if (host.empty()) {
        c->state = CS_DEAD;
        return;
    }
    if (numeric_host(host)) {
        c->address_text = host;
        address_known(c);
        return;
    }
    c->state = CS_RESOLVING;
    cl.lookup_sequence = cl.lookup_sequence >= kLookupSequenceEnd ? 1 : cl.lookup_sequence + 1;
    c->lookup_message = kLookupMessageBase + static_cast<uint32_t>(cl.lookup_sequence);
    c->lookup_handle = cl.loop->lookup_host(host.c_str(), cl.window.get(), c->lookup_message);
    if (c->lookup_handle == 0) c->state = CS_DEAD;
}

void start(HttpConnection* c) {
    Client& cl = client();
    if (c->redirect_count == 0) emit(NE_RESOLVING, c);
    c->direct = !cl.proxy_bypass.empty() && bypasses_proxy(cl.proxy_bypass, url_host(c->url));
    std::string host = proxied(c) && c->socks_step == 0 ? cl.settings.proxy_host : url_host(c->url);
    resolve(c, host);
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
        c->state = CS_DEAD;
        http_complete(c);
        return;
    }
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
    c->address_text = dotted;
    c->state = CS_CONNECT;
    if (c->redirect_count == 0) emit(NE_RESOLVED, c);
    address_known(c);
}

// SOCKS ------------------------------------------------------------------------------

void socks_begin(HttpConnection* c) {
    Client& cl = client();
    if (!cl.loop->async_select(c->socket, cl.window.get(), kSocketMessage,
                               platform::FD_READ | platform::FD_CLOSE)) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        return;
    }
    c->socks_reply.clear();
    if (cl.settings.proxy_type == PROXY_SOCKS4) {
        c->socks_step = 3;
        resolve(c, url_host(c->url));
        return;
    }
    c->state = CS_SOCKS;
    c->socks_step = 1;
    send_all(c, socks5_greeting(!cl.settings.proxy_user.empty()), "Request send Failed (%i)");
}

// Called once the destination's address is known (step 3).
void socks_continue(HttpConnection* c) {
    Client& cl = client();
    c->state = CS_SOCKS;
    c->socks_step = 4;
    c->socks_reply.clear();
    uint16_t port = url_port(c->url);
    if (cl.settings.proxy_type == PROXY_SOCKS4) {
        if (cl.socks_user_id.empty()) cl.socks_user_id = local_user_id();
        send_all(c, socks4_request(port, c->address_text, cl.socks_user_id),
                 "Request send Failed (%i)");
    } else {
        send_all(c, socks5_connect(port, c->address_text), "Request send Failed (%i)");
    }
}

// Takes the negotiation's reply bytes off the front of data; true when the
// HTTP request went out (the rest of data, if any, is an answer).
void socks_reply(HttpConnection* c, std::string_view& data) {
    Client& cl = client();
    const bool v4 = cl.settings.proxy_type == PROXY_SOCKS4;
    std::size_t want = 0;
    switch (c->socks_step) {
        case 1:
            want = kSocks5MethodReply;
            break;
        case 2:
            want = kSocks5AuthReply;
            break;
        case 4:
            want = v4 ? kSocks4Reply : kSocks5ConnectReply;
            break;
        default:
            return;  // waiting for the destination's address: nothing is expected
    }
    std::size_t take = std::min(want - c->socks_reply.size(), data.size());
    c->socks_reply.append(data.substr(0, take));
    data.remove_prefix(take);
    if (c->socks_reply.size() < want) return;
    const auto second = static_cast<uint8_t>(c->socks_reply[1]);
    c->socks_reply.clear();
    if (c->socks_step == 1) {
        if (second == 0x02) {
            c->socks_step = 2;
            send_all(c, socks5_authentication(cl.settings.proxy_user, cl.settings.proxy_password),
                     "Request send Failed (%i)");
        } else if (second == 0x00) {
            c->socks_step = 3;
            resolve(c, url_host(c->url));
        } else {
            c->socks_step = 2;
        }
    } else if (c->socks_step == 2) {
        if (second != 0) {
            c->socks_step = 0xFF;  // refused: nothing more is sent
            return;
        }
        c->socks_step = 3;
        resolve(c, url_host(c->url));
    } else if (c->socks_step == 4) {
        if (!v4 && second != 0) {
            c->socks_step = 0xFF;
            return;
        }
        c->socks_step = 0;
        send_request(c);
    }
}

// Receiving ------------------------------------------------------------------------------

// `before` bytes were searched already without finding the header end.
void headers_arrived(HttpConnection* c, int32_t before) {
    std::string_view block(c->response.data(), static_cast<std::size_t>(c->stored));
    long offset = find_body_offset_after(block, static_cast<std::size_t>(before));
    if (offset < 0) return;
    c->headers_complete = true;
    c->body_offset = static_cast<int32_t>(offset);
    c->status = static_cast<uint16_t>(parse_status(block));
    c->last_modified = parse_last_modified(block);
    c->content_length = parse_content_length(block);
}

void finish(HttpConnection* c) {
    close_socket(c);
    close_output(c);
    if (!c->completing) http_complete(c);
}

// A download whose file cannot be written fails: reporting success for a
// file that is not there would lose the download without a word.
bool open_output(HttpConnection* c) {
    std::remove(c->output_file_name.c_str());
    c->output_file =
        ::open(c->output_file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const char* body = c->response.data() + c->body_offset;
    std::size_t n = static_cast<std::size_t>(c->stored - c->body_offset);
    if (c->output_file < 0 ||
        (n > 0 && ::write(c->output_file, body, n) != static_cast<ssize_t>(n))) {
        error_text(c, "File Write Error");
        c->flags |= HF_FAILED;
        finish(c);
        return false;
    }
    return true;
}

// The received count saturates: a download to a file is not limited, and
// the count must not wrap on one larger than 2 GB.
void count_received(HttpConnection* c, ssize_t n) {
    int64_t total = static_cast<int64_t>(c->received) + n;
    c->received = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// What one read found.
enum class ReadResult { Data, End, WouldBlock, Error };

// One read of at most 252 bytes. While the drain runs (`draining`), the end
// of the stream and an error are left to it: it completes the connection.
ReadResult one_read(HttpConnection* c, bool draining = false) {
    Client& cl = client();
    char buffer[kReadSize];
    if (c->output_file >= 0) {
        ssize_t n = ::recv(c->socket, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::WouldBlock;
        if (n <= 0 && draining) return n == 0 ? ReadResult::End : ReadResult::Error;
        if (n < 0) {
            emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
            finish(c);
            return ReadResult::Error;
        }
        if (n == 0) {
            finish(c);
            return ReadResult::End;
        }
        cl.total_received += n;
        c->flags &= static_cast<uint16_t>(~HF_TIMEOUT);
        c->ticks = 0;
        if (::write(c->output_file, buffer, static_cast<std::size_t>(n)) != n) {
            error_text(c, "File Write Error");
            c->flags |= HF_FAILED;
            finish(c);
            return ReadResult::Error;
        }
        count_received(c, n);
        emit(NE_PROGRESS, c, n);
        if (c->byte_limit > 0 && c->received > c->byte_limit) finish(c);
        return ReadResult::Data;
    }

    ssize_t n = ::recv(c->socket, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::WouldBlock;
    if (n <= 0 && draining) return n == 0 ? ReadResult::End : ReadResult::Error;
    if (n < 0) {
        emit(NE_SOCKET_ERROR, c, platform::winsock_error(errno));
        if (c->received == 0) {
            c->state = CS_DEAD;  // the watchdog ends it
        } else {
            c->flags |= HF_FAILED;
            finish(c);
        }
        return ReadResult::Error;
    }
    std::string_view data(buffer, static_cast<std::size_t>(n));
    if (n > 0) {
        if (c->state == CS_SOCKS) socks_reply(c, data);
        cl.total_received += n;
        c->flags &= static_cast<uint16_t>(~HF_TIMEOUT);
        c->ticks = 0;
    }
    if (!data.empty()) {
        if (c->stored + static_cast<int64_t>(data.size()) > kMaxAnswerInMemory) {
            error_text(c, "Answer too large");
            c->flags |= HF_FAILED;
            finish(c);
            return ReadResult::Error;
        }
        // The block grows in steps of 2048 bytes with 300 bytes of headroom.
        if (c->response.size() < static_cast<std::size_t>(c->stored) + 300 + data.size()) {
            std::size_t want = c->response.size();
            while (want < static_cast<std::size_t>(c->stored) + 300 + data.size()) want += 2048;
            c->response.resize(want, 0);
        }
        std::copy(data.begin(), data.end(), c->response.begin() + c->stored);
        const int32_t before = c->stored;
        c->stored += static_cast<int32_t>(data.size());
        count_received(c, static_cast<ssize_t>(data.size()));
        if (!c->headers_complete) {
            headers_arrived(c, before);
            if (c->headers_complete && !c->output_file_name.empty() && c->output_file < 0 &&
                !open_output(c))
                return ReadResult::Error;
        }
        emit(NE_PROGRESS, c, static_cast<long>(data.size()));
    }
    if (n == 0 || (c->byte_limit > 0 && c->received > c->byte_limit)) finish(c);
    return n == 0 ? ReadResult::End : ReadResult::Data;
}

// What waits after the peer closed is read to its end before completing.
// Reading until the read finds the end does what peeking before each read
// would, with half the system calls.
void drain(HttpConnection* c) {
    Client& cl = client();
    // A read may complete the connection and the owner restart it (a
    // redirect): the new attempt's socket is not this drain's to read.
    const int socket = c->socket;
    const uint8_t attempt = c->redirect_count;
    auto same_attempt = [&] {
        return http_is_live(c) != nullptr && c->socket == socket && c->redirect_count == attempt;
    };
    for (;;) {
        if (c->state != CS_SOCKS) c->state = CS_RECEIVE;
        ReadResult r = one_read(c, true);
        if (!same_attempt()) return;
        if (r == ReadResult::Data) continue;
        if (r == ReadResult::WouldBlock) {
            c->state = CS_IDLE;
            if (!cl.loop->wait_message(cl.watchdog_period)) break;
            continue;
        }
        break;
    }
    close_output(c);
    if (!c->completing) {
        close_socket(c);
        http_complete(c);
    }
}

void on_socket(uintptr_t wparam, intptr_t lparam) {
    HttpConnection* c = find_by_socket(static_cast<int>(wparam));
    if (c == nullptr) return;
    if (c->state != CS_RECEIVE && c->ticks != 10) c->ticks = 0;
    int error = platform::select_error(lparam);
    if (error != 0) {
        emit(NE_SOCKET_ERROR, c, error);
        c->flags |= HF_FAILED;
        finish(c);
        return;
    }
    uint32_t event = platform::select_event(lparam);
    if (event == platform::FD_WRITE) {
        send_more(c);
    } else if (event == platform::FD_READ) {
        if (c->state != CS_SOCKS) c->state = CS_RECEIVE;
        one_read(c);
    } else if (event == platform::FD_CLOSE) {
        drain(c);
    }
}

void on_connect(uintptr_t wparam, intptr_t lparam) {
    HttpConnection* c = find_by_socket(static_cast<int>(wparam));
    if (c == nullptr) return;
    c->ticks = 0;
    int error = platform::select_error(lparam);
    if (error != 0) {
        emit(NE_SOCKET_ERROR, c, error);
        c->flags |= HF_FAILED;
        finish(c);
        return;
    }
    if (c->state == CS_SEND || !socks(c)) {
        send_request(c);
    } else {
        c->socks_step = 0;
        socks_begin(c);
    }
}

void release_first_dead_block() {
    for (auto& c : client().list) {
        if (c->state == CS_DEAD && !c->transfer_owned) {
            std::vector<char>().swap(c->response);
            c->stored = 0;
            return;
        }
    }
}

void watchdog() {
    Client& cl = client();
    if (cl.list.empty()) return;
    HttpConnection* c = http_is_live(cl.cursor) != nullptr ? cl.cursor : cl.list.front().get();
    // The cursor moves one connection per tick.
    auto it =
        std::find_if(cl.list.begin(), cl.list.end(), [&](const auto& p) { return p.get() == c; });
    auto next = std::next(it);
    cl.cursor = next == cl.list.end() ? nullptr : next->get();

    ++c->ticks;
    if (c->completing || c->transfer_owned) return;
    const bool early = c->state == CS_DEAD || c->state == CS_CONNECT || c->state == CS_SEND ||
                       c->state == CS_RESOLVING;
    if ((early && c->ticks > 1) || c->ticks > 10) {
        c->flags |= HF_TIMEOUT | HF_FAILED;
        http_complete(c);
        release_first_dead_block();
        if (http_is_live(c) != nullptr) c->ticks = 0;
        return;
    }
    if (c->state == CS_DEAD) release_first_dead_block();
}

// An https address runs in the secure service: no socket of ours, state
// CS_DEAD, status preset to 200, transfer owned until the service ends it.
bool start_secure(HttpConnection* c) {
    Client& cl = client();
    c->state = CS_DEAD;
    c->status = 200;
    c->transfer_owned = true;
    c->direct = !cl.proxy_bypass.empty() && bypasses_proxy(cl.proxy_bypass, url_host(c->url));
    if (secure::start(c, cl.settings, cl.watchdog_period)) return true;
    c->transfer_owned = false;
    return false;
}

HttpConnection* create(const char* url, const char* label, int32_t limit, void* user_data,
                       CompletionCallback callback, uint16_t flags,
                       const char* output_file_name = nullptr) {
    Client& cl = client();
    if (cl.loop == nullptr || url == nullptr || strncasecmp(url, "http", 4) != 0) return nullptr;
    const bool secure = secure::is_secure_url(url);
    int fd = -1;
    if (!secure) {
        fd = new_socket();
        if (fd < 0) {
            error_text(nullptr, "Unable to get socket.");
            return nullptr;
        }
    }
    auto owned = std::make_unique<HttpConnection>();
    HttpConnection* c = owned.get();
    c->socket = fd;
    c->number = lowest_free_number();
    cl.list.push_back(std::move(owned));
    start_timers();
    c->url = url;
    c->label = label != nullptr ? label : "";
    if (output_file_name != nullptr) c->output_file_name = output_file_name;
    c->byte_limit = limit;
    c->callback = callback;
    c->user_data = user_data;
    c->state = CS_IDLE;
    c->flags = flags;
    c->hold = 1;
    if (secure) {
        if (!start_secure(c)) {
            c->callback = nullptr;
            remove_connection(c);
            return nullptr;
        }
    } else {
        start(c);
    }
    c = http_is_live(c);
    if (c != nullptr) c->hold = 0;
    return c;
}

}  // namespace

std::string_view HttpConnection::body() const {
    if (!headers_complete || response.empty() || body_offset > stored) return {};
    return {response.data() + body_offset, static_cast<std::size_t>(stored - body_offset)};
}

void http_init(platform::MessageLoop* loop, const char* user_agent, NetEventHook hook) {
    Client& cl = client();
    if (cl.timers_running) stop_timers();
    if (cl.window == nullptr) cl.window = std::make_unique<ClientWindow>();
    cl.loop = loop;
    cl.settings.user_agent = user_agent != nullptr ? user_agent : "";
    cl.hook = std::move(hook);
    secure::init(loop);
    start_timers();
}

void http_shutdown() {
    Client& cl = client();
    http_cancel_all();
    stop_timers();
    secure::shutdown();
    cl.settings = {};
    cl.proxy_bypass.clear();
    cl.hook = nullptr;
    cl.window.reset();
    cl.loop = nullptr;
    cl.watchdog_period = kDefaultWatchdog;
    cl.tick_period = kFirstTickPeriod;
    cl.tick_set = false;
    cl.socks_user_id.clear();
}

void http_set_agent(const char* user_agent) {
    client().settings.user_agent = user_agent != nullptr ? user_agent : "";
}

void http_set_proxy(int32_t type, const char* host, int32_t port, const char* user,
                    const char* password) {
    RequestSettings& s = client().settings;
    s.proxy_type = type;
    if (type == PROXY_NONE) {
        s.proxy_host.clear();
        s.proxy_user.clear();
        s.proxy_password.clear();
        s.proxy_port = 80;
        return;
    }
    s.proxy_host = host != nullptr ? host : "";
    s.proxy_port = port != 0 ? port : 80;
    s.proxy_user = user != nullptr ? user : "";
    s.proxy_password = password != nullptr ? password : "";
}

void http_set_proxy_bypass(const char* list) {
    client().proxy_bypass = list != nullptr ? list : "";
}

int http_set_tick(int milliseconds) {
    Client& cl = client();
    if (milliseconds <= 0) return cl.watchdog_period;
    cl.watchdog_period = milliseconds;
    cl.tick_set = true;
    if (cl.timers_running) {
        cl.tick_period = kFastTickPeriod;
        cl.loop->set_timer(cl.window.get(), kWatchdogTimer, cl.watchdog_period);
        cl.loop->set_timer(cl.window.get(), kTickTimer, cl.tick_period);
    }
    return cl.watchdog_period;
}

const RequestSettings& http_settings() {
    return client().settings;
}

HttpConnection* http_fetch(const char* url, const char* label, int32_t limit, void* user_data,
                           CompletionCallback callback) {
    return create(url, label, limit, user_data, callback, 0);
}

HttpConnection* http_head(const char* url, const char* label, int32_t limit, void* user_data,
                          CompletionCallback callback) {
    return create(url, label, limit, user_data, callback, HF_HEAD);
}

HttpConnection* http_download(const char* url, const char* file_name, int32_t limit,
                              void* user_data, CompletionCallback callback) {
    return create(url, "Downloading", limit, user_data, callback, 0,
                  file_name != nullptr ? file_name : "");
}

void http_cancel_all() {
    Client& cl = client();
    if (cl.cancelling) return;
    cl.cancelling = true;
    stop_timers();
    while (!cl.list.empty()) {
        HttpConnection* head = cl.list.front().get();
        if (head->callback != nullptr) {
            head->flags |= HF_CANCELLED | HF_FAILED;
            head->completing = true;
            head->callback(head, head->user_data);
        }
        if (http_is_live(head) != nullptr) remove_connection(head);
    }
    cl.cancelling = false;
}

HttpConnection* http_is_live(const HttpConnection* connection) {
    if (connection == nullptr) return nullptr;
    for (auto& c : client().list) {
        if (c.get() == connection) return c.get();
    }
    return nullptr;
}

int http_connection_count() {
    return static_cast<int>(client().list.size());
}

int http_host_connections(const char* url) {
    if (url == nullptr) return 0;
    const std::string_view wanted(url);
    int count = 0;
    for (const auto& c : client().list) {
        if (c->state == CS_DEAD && !c->transfer_owned) continue;
        if ((c->flags & (HF_OK | HF_FAILED)) != 0) continue;
        if ((c->ticks >= 6 && c->ticks <= 9) || c->ticks > 15) continue;
        const std::size_t slashes = c->url.find("//");
        if (slashes == std::string::npos) continue;
        const std::size_t host_end = std::min(c->url.find('/', slashes + 2), c->url.size());
        if (wanted.size() < host_end || strncasecmp(url, c->url.c_str(), host_end) != 0) continue;
        // "http://a.b" must not count for "http://a.bc/": the host ends there too.
        if (wanted.size() > host_end &&
            std::string_view("/?#").find(wanted[host_end]) == std::string_view::npos)
            continue;
        ++count;
    }
    return count;
}

int64_t http_total_received() {
    return client().total_received;
}

int http_on_message(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == platform::kTimerMessage) {
        if (wparam == kWatchdogTimer) {
            watchdog();
            return 1;
        }
        if (wparam == kTickTimer) {
            Client& cl = client();
            HttpConnection* c = http_is_live(cl.cursor);
            if (c == nullptr && !cl.list.empty()) c = cl.list.front().get();
            emit(NE_TICK, c);
            return 1;
        }
        return 0;
    }
    if (message == kConnectMessage) {
        on_connect(wparam, lparam);
        return 1;
    }
    if (message == kSocketMessage) {
        on_socket(wparam, lparam);
        return 1;
    }
    if (message > kLookupMessageBase && message <= kLookupMessageBase + kLookupSequenceEnd) {
        HttpConnection* c = find_by_lookup(message, static_cast<int>(wparam));
        if (c != nullptr) lookup_done(c, platform::select_error(lparam));
        return 1;
    }
    return 0;
}

void http_complete(HttpConnection* c) {
    Client& cl = client();
    if (c == nullptr || c->transfer_owned) return;
    c->completing = true;
    close_socket(c);
    if (c->state != CS_ORPHANED) c->state = CS_IDLE;

    if (c->stored > 0 && !c->response.empty()) {
        if (c->status == 200) {
            c->flags |= HF_OK;
        } else if (c->status == 301 || c->status == 302) {
            c->flags |= HF_MOVED | HF_FAILED;
        } else if (c->status == 407 && cl.settings.proxy_credential.empty() &&
                   !cl.settings.proxy_user.empty()) {
            cl.settings.proxy_credential =
                proxy_credential_for(cl.settings.proxy_user, cl.settings.proxy_password);
            if (http_restart(c)) {
                ++c->redirect_count;
                return;
            }
            c->flags |= HF_FAILED;
        } else {
            c->flags |= HF_FAILED;
        }
    } else {
        c->flags = HF_FAILED;
    }

    if (c->callback == nullptr) return;
    int answer = c->callback(c, c->user_data);
    if (http_is_live(c) == nullptr) return;  // the callback cancelled everything
    if (answer == 2 && c->redirect_count < kMaxRestarts && !c->url.empty() &&
        !c->response.empty()) {
        std::optional<std::string> target = redirect_target(
            std::string_view(c->response.data(), static_cast<std::size_t>(c->stored)), c->url);
        if (target) {
            c->url = *target;
            if (http_restart(c)) {
                ++c->redirect_count;
                return;
            }
        }
    }
    if (http_is_live(c) == nullptr) return;
    if (c->hold != 0) {
        c->hold = 0;
        return;
    }
    remove_connection(c);
}

bool http_restart(HttpConnection* c) {
    c->flags &= HF_HEAD;
    c->ticks = 0;
    c->status = 0;
    c->last_modified.reset();
    c->content_length = 0;
    c->headers_complete = false;
    c->body_offset = 0;
    c->completing = false;
    std::vector<char>().swap(c->response);
    c->received = 0;
    c->stored = 0;
    close_output(c);
    c->socks_step = 0;
    c->socks_reply.clear();
    c->unsent.clear();
    close_socket(c);
    secure::stop(c);
    c->state = CS_IDLE;
    // A redirect may lead from http to https and back.
    if (secure_url(c->url)) return start_secure(c);
    c->socket = new_socket();
    if (c->socket < 0) {
        error_text(c, "Unable to get socket.");
        return false;
    }
    start(c);
    return true;
}

void http_emit(int code, HttpConnection* connection, long value, const char* text) {
    emit(code, connection, value, text);
}

}  // namespace net

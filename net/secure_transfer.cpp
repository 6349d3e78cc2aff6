#include "net/secure_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "net/http_response.h"
#include "platform/message_loop.h"

namespace net::secure {

namespace {

constexpr uint32_t kSocketMessage = 20004;
constexpr uintptr_t kTimer = 20005;

struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct EasyFree {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};

struct Transfer {
    HttpConnection* connection = nullptr;
    std::unique_ptr<CURL, EasyFree> easy;
    std::unique_ptr<curl_slist, SlistFree> headers;
    std::string url;
    std::string body;  // of a POST
    char error[CURL_ERROR_SIZE] = {};
    long progress = 0;  // bytes not yet told through NE_PROGRESS
    bool write_failed = false;
    bool body_limited = false;  // ended on purpose at the page's limit
};

class Service : public platform::MessageHandler {
  public:
    void on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) override;
};

struct State {
    platform::MessageLoop* loop = nullptr;
    std::unique_ptr<Service> service;
    CURLM* multi = nullptr;
    std::unordered_map<HttpConnection*, std::unique_ptr<Transfer>> transfers;
    PaceRules pace;  // as the client's settings gave them to the last start
};

State& state() {
    static State s;
    return s;
}

void error_text(HttpConnection* c, const char* message) {
    char text[100];
    std::snprintf(text, sizeof text, " %.98s", message);
    http_emit(NE_ERROR_TEXT, c, 0, text);
}

// The header block ends: parsed as an answer over sockets is, and a
// download's file is made.
bool headers_done(Transfer* t) {
    HttpConnection* c = t->connection;
    // The preset status stands when the block names none.
    const uint16_t preset = c->status;
    read_header_block(*c, c->stored);
    if (c->status == 0) c->status = preset;
    if (c->output_file_name.empty()) return true;
    std::remove(c->output_file_name.c_str());
    c->output_file =
        ::open(c->output_file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (c->output_file >= 0) return true;
    t->write_failed = true;
    return false;
}

// Each header line as libcurl hands it over, status line first: the
// response block holds the raw answer, as for sockets. A 1xx answer before
// the real one is dropped.
std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    HttpConnection* c = t->connection;
    std::size_t bytes = size * n;
    if (bytes >= 5 && std::string_view(data, 5) == "HTTP/" && !c->headers_complete) {
        c->response.clear();
        c->stored = 0;
    }
    if (c->headers_complete) return bytes;  // trailers
    append_exact(*c, std::string_view(data, bytes));
    count_received(*c, bytes);
    t->progress += static_cast<long>(bytes);
    if (std::string_view(data, bytes) == "\r\n" || std::string_view(data, bytes) == "\n") {
        const int status = parse_status(c->block());
        if (status / 100 != 1 && !headers_done(t)) return 0;
        if (status / 100 == 1) {
            c->response.clear();
            c->stored = 0;
        }
    }
    return bytes;
}

std::size_t on_data(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    HttpConnection* c = t->connection;
    std::size_t bytes = size * n;
    if (!c->headers_complete && !headers_done(t)) return 0;
    // A probe in place of a refused HEAD has its answer once the header
    // block is in: it ends as a byte limit ends it.
    if (c->ranged_probe) {
        t->body_limited = true;
        return 0;
    }
    if (c->output_file >= 0) {
        if (::write(c->output_file, data, bytes) != static_cast<ssize_t>(bytes)) {
            t->write_failed = true;
            return 0;
        }
    } else {
        if (static_cast<int64_t>(c->stored) + static_cast<int64_t>(bytes) > kMaxAnswerInMemory) {
            return 0;
        }
        append_exact(*c, std::string_view(data, bytes));
        // A page past its limit has said enough: it ends as a byte limit ends it.
        if (c->body_limit > 0 && c->stored - c->body_offset > c->body_limit) {
            count_received(*c, bytes);
            t->body_limited = true;
            return 0;
        }
    }
    count_received(*c, bytes);
    // Data came: the transfer is alive and counts for its host, as a
    // socket's read says of its connection.
    c->ticks = 0;
    t->progress += static_cast<long>(bytes);
    if (c->byte_limit > 0 && c->received > c->byte_limit) return 0;  // enough: ends it
    return bytes;
}

int on_socket(CURL* /*easy*/, curl_socket_t s, int what, void* /*user*/, void* /*socketp*/) {
    State& st = state();
    if (what == CURL_POLL_REMOVE) {
        st.loop->async_select(s, nullptr, 0, 0);
        return 0;
    }
    uint32_t events = platform::FD_CLOSE;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= platform::FD_READ;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= platform::FD_WRITE;
    st.loop->async_select(s, st.service.get(), kSocketMessage, events);
    return 0;
}

int on_timer(CURLM* /*multi*/, long timeout_ms, void* /*user*/) {
    State& st = state();
    if (timeout_ms < 0) {
        st.loop->kill_timer(st.service.get(), kTimer);
    } else {
        st.loop->set_timer(st.service.get(), kTimer,
                           timeout_ms < 1 ? 1 : static_cast<int>(timeout_ms));
    }
    return 0;
}

const PaceRules& pace_rules() {
    return state().pace;
}

// libcurl's time-out after data came: a download's lowest speed (its only
// speed rule), or a page's deadline once that time has passed (else the
// watchdog's stall rule ended it).
PaceVerdict overdue_verdict(HttpConnection* c, CURLcode result) {
    if (result != CURLE_OPERATION_TIMEDOUT || c->stored == 0) return PaceVerdict::Fine;
    if (!c->output_file_name.empty()) return PaceVerdict::TooSlow;
    return pace_check(c->pace, pace_rules(), false, PaceClock::now());
}

void release(Transfer* t) {
    State& st = state();
    curl_multi_remove_handle(st.multi, t->easy.get());
    st.transfers.erase(t->connection);
}

// Progress is told, and ended transfers completed, once libcurl has
// returned: the owner's code may start or cancel transfers, which libcurl
// does not allow from inside its callbacks.
void after_action() {
    State& st = state();
    std::vector<HttpConnection*> moved;
    for (auto& [c, t] : st.transfers) {
        if (t->progress > 0) moved.push_back(c);
    }
    for (HttpConnection* c : moved) {
        auto it = st.transfers.find(c);
        if (it == st.transfers.end()) continue;
        long n = it->second->progress;
        it->second->progress = 0;
        c->flags &= static_cast<uint16_t>(~HF_TIMEOUT);
        http_emit(NE_PROGRESS, c, n, nullptr);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(st.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        char* owner = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* c = reinterpret_cast<HttpConnection*>(owner);
        auto it = st.transfers.find(c);
        if (it == st.transfers.end()) continue;
        Transfer* t = it->second.get();
        CURLcode result = msg->data.result;
        long code = 0;
        curl_easy_getinfo(t->easy.get(), CURLINFO_RESPONSE_CODE, &code);
        const bool limited =
            result == CURLE_WRITE_ERROR && !t->write_failed &&
            ((c->byte_limit > 0 && c->received > c->byte_limit) || t->body_limited);
        std::string error = t->error[0] != 0 ? t->error : curl_easy_strerror(result);
        const bool write_failed = t->write_failed;
        release(t);
        // The preset status stands for an answer; nothing received is status 0.
        if (code > 0 && code <= 0xFFFF) {
            c->status = static_cast<uint16_t>(code);
        } else if (c->stored == 0) {
            c->status = 0;
        }
        if (c->output_file >= 0) ::close(c->output_file);
        c->output_file = -1;
        if (write_failed) {
            error_text(c, "File Write Error");
            c->flags |= HF_FAILED;
        } else if (result != CURLE_OK && !limited) {
            c->flags |= HF_FAILED;
            if (result == CURLE_OPERATION_TIMEDOUT) c->flags |= HF_TIMEOUT;
            // Past the deadline, or below a download's lowest speed, the
            // failure is ours and says so as it does over sockets.
            const PaceVerdict verdict = overdue_verdict(c, result);
            if (verdict != PaceVerdict::Fine) {
                c->overdue = true;
                error = pace_failure_text(verdict, pace_rules());
            }
            error_text(c, error.c_str());
        }
        http_emit(NE_CLOSING, c, 0, nullptr);
        c->transfer_owned = false;
        http_complete(c);
    }
}

void Service::on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) {
    State& st = state();
    if (st.multi == nullptr) return;
    int running = 0;
    if (id == platform::kTimerMessage && wparam == kTimer) {
        st.loop->kill_timer(this, kTimer);
        curl_multi_socket_action(st.multi, CURL_SOCKET_TIMEOUT, 0, &running);
    } else if (id == kSocketMessage) {
        int mask = 0;
        uint32_t event = platform::select_event(lparam);
        if (event == platform::FD_READ || event == platform::FD_CLOSE) mask |= CURL_CSELECT_IN;
        if (event == platform::FD_WRITE) mask |= CURL_CSELECT_OUT;
        if (platform::select_error(lparam) != 0) mask |= CURL_CSELECT_ERR;
        curl_multi_socket_action(st.multi, static_cast<curl_socket_t>(wparam), mask, &running);
    } else {
        return;
    }
    after_action();
}

std::string proxy_url(const RequestSettings& s) {
    const char* scheme = s.proxy_type == PROXY_SOCKS4   ? "socks4://"
                         : s.proxy_type == PROXY_SOCKS5 ? "socks5://"
                                                        : "http://";
    return scheme + s.proxy_host + ":" + std::to_string(s.proxy_port);
}

}  // namespace

void init(platform::MessageLoop* loop) {
    State& st = state();
    st.loop = loop;
    if (st.service == nullptr) st.service = std::make_unique<Service>();
}

namespace {

// libcurl and its TLS library are started with the first https transfer: a
// run that fetches only http:// addresses does not carry them.
bool ensure_multi() {
    State& st = state();
    if (st.multi != nullptr) return true;
    if (st.loop == nullptr || curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
    st.multi = curl_multi_init();
    if (st.multi == nullptr) return false;
    curl_multi_setopt(st.multi, CURLMOPT_SOCKETFUNCTION, on_socket);
    curl_multi_setopt(st.multi, CURLMOPT_TIMERFUNCTION, on_timer);
    return true;
}

}  // namespace

void shutdown() {
    State& st = state();
    while (!st.transfers.empty()) release(st.transfers.begin()->second.get());
    if (st.multi != nullptr) curl_multi_cleanup(st.multi);
    st.multi = nullptr;
    if (st.loop != nullptr && st.service != nullptr) st.loop->forget(st.service.get());
    st.service.reset();
    st.loop = nullptr;
}

bool start(HttpConnection* c, const ClientSettings& client_settings) {
    State& st = state();
    const RequestSettings& settings = client_settings.request;
    const long watchdog_ms = client_settings.watchdog_period;
    const PaceRules& pace = client_settings.pace;
    st.pace = pace;
    if (!ensure_multi()) {
        error_text(c, "Unable to start the transfer.");
        return false;
    }
    auto t = std::make_unique<Transfer>();
    t->connection = c;
    t->easy.reset(curl_easy_init());
    if (t->easy == nullptr) {
        error_text(c, "Unable to start the transfer.");
        return false;
    }
    CURL* e = t->easy.get();
    // A "/POST" pseudo-address goes to its target, with its body.
    const RequestAddress& address = c->request;
    t->url = address.post ? absolute_target(address) : address.url;
    t->body = address.body();
    const bool post = address.post;
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, c);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Certificates are verified; a problem fails the transfer.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* ca = std::getenv(kCaFileVariable); ca != nullptr && *ca != 0)
        curl_easy_setopt(e, CURLOPT_CAINFO, ca);
    // The watchdog's limits: two periods to connect, eleven without data;
    // and the pace of net/transfer_pace.h: a download's lowest speed, a page's
    // deadline (what the redirects before took counts too).
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 2L * watchdog_ms);
    if (c->output_file_name.empty()) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, 11L * watchdog_ms / 1000));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(pace_deadline_left_ms(c->pace, pace, PaceClock::now())));
    } else {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(pace.lowest_speed));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, static_cast<long>(pace.speed_window_ms / 1000)));
    }
    if ((c->flags & HF_HEAD) != 0) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    if (c->ranged_probe && !post) curl_easy_setopt(e, CURLOPT_RANGE, "0-0");
    if (post) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
    }
    // The proxy is ours to choose: libcurl's reading of the environment is off.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    if (is_proxied(settings) && !c->direct) {
        std::string proxy = proxy_url(settings);
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
        if (!settings.proxy_user.empty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, settings.proxy_user.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, settings.proxy_password.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    } else {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    }
    // The request's own lines, in the order of a request over sockets.
    curl_slist* h = nullptr;
    auto add = [&h](const std::string& line) { h = curl_slist_append(h, line.c_str()); };
    if (!settings.user_agent.empty()) add("User-Agent: " + settings.user_agent);
    add("Host: " + std::string(address.host()));
    add("Accept: */*");
    add("Accept-Charset: iso-8859-1,*,utf-8");
    // No Proxy-Authorization line: these lines travel inside the tunnel to
    // the server, and libcurl answers the proxy itself (above).
    add("Expect:");        // the body goes with the request, as over sockets
    add("Content-Type:");  // none is sent over sockets either
    t->headers.reset(h);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, h);
    if (curl_multi_add_handle(st.multi, e) != CURLM_OK) {
        error_text(c, "Unable to start the transfer.");
        return false;
    }
    st.transfers[c] = std::move(t);
    return true;
}

void stop(HttpConnection* c) {
    State& st = state();
    auto it = st.transfers.find(c);
    if (it != st.transfers.end()) release(it->second.get());
}

}  // namespace net::secure

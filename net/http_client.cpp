/*
 * Drives the client's requests from start to end: create lists a record, takes a socket or hands
 * an https address to the secure service, starts the shared timers and starts the transport.
 * http_on_message routes the loop's timer, connect, socket and lookup messages. http_complete
 * gathers AnswerFacts and lets judge_answer pick a probe, a delayed retry, a credential retry or
 * telling the owner. After the owner's callback, after_owner chooses between following a redirect,
 * keeping the record and removing it. Because callbacks can remove records, each step after one
 * rechecks the record with http_is_live.
 */
#include "net/http_client.h"

#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "net/client_core.h"
#include "net/connection_transport.h"
#include "net/http_response.h"
#include "net/post_address.h"
#include "net/secure_transfer.h"

namespace net {

namespace {

// Guarded by timers_running, so the call each create makes sets the two timers only once.
void start_timers() {
    Client& cl = client();
    if (cl.loop == nullptr || cl.timers_running) return;
    cl.loop->set_timer(cl.window.get(), kWatchdogTimer, cl.settings.watchdog_period);
    cl.loop->set_timer(cl.window.get(), kTickTimer, cl.settings.tick_period);
    cl.timers_running = true;
}

void stop_timers() {
    Client& cl = client();
    if (cl.loop == nullptr) return;
    cl.loop->kill_timer(cl.window.get(), kWatchdogTimer);
    cl.loop->kill_timer(cl.window.get(), kTickTimer);
    cl.timers_running = false;
}

// A connection waiting out a Retry-After is woken by a timer of the
// client's window whose id is the record's address: no id of the client's
// own timers can be one.
uintptr_t retry_timer_id(const HttpConnection* c) {
    return reinterpret_cast<uintptr_t>(c);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

// The hook sees NE_CLOSING while the record is still listed, with its retry timer, secure service
// and socket already stopped. A record no longer listed stops there, and NE_ALL_DONE goes out when
// the last one leaves.
void remove_connection(HttpConnection* c) {
    Client& cl = client();
    if (c->waiting_retry && cl.loop != nullptr)
        cl.loop->kill_timer(cl.window.get(), retry_timer_id(c));
    c->waiting_retry = false;
    secure::stop(c);
    close_socket(c);
    emit(NE_CLOSING, c);
    std::unique_ptr<HttpConnection> owned = take_connection(cl.registry, c);
    if (owned == nullptr) return;
    if (cl.registry.list.empty()) emit(NE_ALL_DONE, nullptr);
    close_output(owned.get());
}

// Each attempt reads its address from the URL once, and decides once
// whether it goes around the proxy.
void begin_attempt(HttpConnection* c) {
    c->request = parse_request_address(c->url);
    c->direct = reaches_directly(client().settings, c->request.host());
}

// Releases the block of the registry's first dead record, which need not be the record the
// watchdog is visiting.
void release_first_dead_block() {
    if (HttpConnection* dead = first_dead(client().registry)) release_block(*dead);
}

// Each watchdog tick visits the one record watchdog_turn returns, and may end it by pace
// (end_if_overdue) or by its state's tick limit (watchdog_ends).
void watchdog() {
    HttpConnection* c = watchdog_turn(client().registry);
    if (c == nullptr) return;
    // The count stops short of wrapping: an https transfer, which the
    // watchdog never ends, may be visited for as long as it runs.
    if (c->ticks < 100) ++c->ticks;
    // A completing record, such as one waiting out a Retry-After, and a transfer the secure
    // service owns are never ended by pace here.
    const bool exempt = c->completing || c->transfer_owned;
    // A transfer that stopped sending is judged by its pace here, as one
    // that sends is at each read.
    if (!exempt && c->state != CS_IDLE && end_if_overdue(c)) {
        release_first_dead_block();
        return;
    }
    if (watchdog_ends(static_cast<ConnectionState>(c->state), c->ticks, exempt)) {
        c->flags |= HF_TIMEOUT | HF_FAILED;
        http_complete(c);
        release_first_dead_block();
        // After completion the record may be gone, restarted or kept; one still listed counts its
        // ticks anew.
        if (http_is_live(c) != nullptr) c->ticks = 0;
        return;
    }
    if (!exempt && c->state == CS_DEAD) release_first_dead_block();
}

// An https address runs in the secure service: no socket of ours, state
// CS_DEAD, status preset to 200, transfer owned until the service ends it.
bool start_secure(HttpConnection* c) {
    Client& cl = client();
    move(c, TransportEvent::Secure);
    c->status = 200;
    c->transfer_owned = true;
    if (secure::start(c, cl.settings)) return true;
    // The service did not start, so ownership returns here; otherwise http_complete would return
    // at once for this record.
    c->transfer_owned = false;
    return false;
}

HttpConnection* create(const char* url, const char* label, int32_t limit, void* user_data,
                       CompletionCallback callback, uint16_t flags,
                       const char* output_file_name = nullptr) {
    Client& cl = client();
    // The "http" prefix, in any case, admits https too; without a loop nothing could run.
    if (cl.loop == nullptr || url == nullptr || strncasecmp(url, "http", 4) != 0) return nullptr;
    auto owned = std::make_unique<HttpConnection>();
    owned->url = url;
    pace_begin(owned->pace, PaceClock::now());
    begin_attempt(owned.get());
    // "http:///x" names no server to ask: it cannot start.
    if (!owned->request.has_authority || owned->request.host().empty()) return nullptr;
    const bool secure = owned->request.secure;
    if (!secure) {
        // A socket failure returns before the record is listed, so the unique_ptr frees it and
        // nothing needs removing.
        owned->socket = attempt_socket(owned.get());
        if (owned->socket < 0) {
            error_text(nullptr, "Unable to get socket.");
            return nullptr;
        }
    }
    HttpConnection* c = add_connection(cl.registry, std::move(owned));
    start_timers();
    c->label = label != nullptr ? label : "";
    if (output_file_name != nullptr) c->output_file_name = output_file_name;
    c->byte_limit = limit;
    c->callback = callback;
    c->user_data = user_data;
    c->flags = flags;
    // hold stays 1 through the start: http_complete hands it to after_owner, a keep clears it, and
    // create clears it afterwards if the record is still listed.
    c->hold = 1;
    if (secure) {
        if (!start_secure(c)) {
            // With no callback left, the removed record has no owner to tell; the caller learns of
            // the failure only by the nullptr.
            c->callback = nullptr;
            remove_connection(c);
            return nullptr;
        }
    } else {
        start_transport(c);
    }
    // The start may already have completed and removed the record, giving nullptr.
    c = http_is_live(c);
    if (c != nullptr) c->hold = 0;
    return c;
}

}  // namespace

// A second call kills the timers on the old loop, since cl.loop is replaced only afterwards, then
// starts them on the new one; the window object is kept.
void http_init(platform::MessageLoop* loop, const char* user_agent, NetEventHook hook) {
    Client& cl = client();
    if (cl.timers_running) stop_timers();
    if (cl.window == nullptr) cl.window = std::make_unique<ClientWindow>();
    cl.loop = loop;
    cl.settings = fresh_settings(user_agent);
    cl.hook = std::move(hook);
    secure::init(loop);
    start_timers();
}

// Cancelling comes first, while the loop, hook and callbacks still work; the loop forgets the
// window before the window is destroyed.
void http_shutdown() {
    Client& cl = client();
    http_cancel_all();
    stop_timers();
    pool_clear(cl.pool);
    cl.pool.idle_timeout = kPoolIdleTimeout;
    secure::shutdown();
    if (cl.loop != nullptr && cl.window != nullptr) cl.loop->forget(cl.window.get());
    cl.settings = fresh_settings(nullptr);
    cl.hook = nullptr;
    cl.window.reset();
    cl.loop = nullptr;
}

void http_set_agent(const char* user_agent) {
    client().settings.request.user_agent = user_agent != nullptr ? user_agent : "";
}

void http_set_proxy(int32_t type, const char* host, int32_t port, const char* user,
                    const char* password) {
    set_proxy(client().settings, type, host, port, user, password);
}

void http_set_keepalive(bool keep_alive) {
    Client& cl = client();
    cl.settings.request.keep_alive = keep_alive;
    if (!keep_alive) pool_clear(cl.pool);
}

void http_set_keepalive_idle(int milliseconds) {
    // Zero or less restores the default, as in the setters below.
    client().pool.idle_timeout =
        milliseconds > 0 ? std::chrono::milliseconds(milliseconds) : kPoolIdleTimeout;
}

void http_set_proxy_bypass(const char* list) {
    client().settings.proxy_bypass = list != nullptr ? list : "";
}

void http_set_download_cap(int64_t bytes) {
    client().settings.download_cap = bytes > 0 ? bytes : kDefaultDownloadCap;
}

void http_set_deadline(int milliseconds) {
    client().settings.pace.deadline_ms = milliseconds > 0 ? milliseconds : kDefaultDeadlineMs;
}

void http_set_lowest_speed(int64_t bytes_per_second, int window_ms) {
    PaceRules& pace = client().settings.pace;
    pace.lowest_speed = bytes_per_second > 0 ? bytes_per_second : kDefaultLowestSpeed;
    pace.speed_window_ms = window_ms > 0 ? window_ms : kDefaultSpeedWindowMs;
}

// Zero or less only reads the period. While the timers run, a new period also puts the tick timer
// on kFastTickPeriod and sets both timers again; otherwise the tick period waits for the next
// start_timers.
int http_set_tick(int milliseconds) {
    Client& cl = client();
    if (milliseconds <= 0) return cl.settings.watchdog_period;
    cl.settings.watchdog_period = milliseconds;
    if (cl.timers_running) {
        cl.settings.tick_period = kFastTickPeriod;
        cl.loop->set_timer(cl.window.get(), kWatchdogTimer, cl.settings.watchdog_period);
        cl.loop->set_timer(cl.window.get(), kTickTimer, cl.settings.tick_period);
    }
    return cl.settings.watchdog_period;
}

platform::MessageLoop* http_loop() {
    return client().loop;
}

const RequestSettings& http_settings() {
    return client().settings.request;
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

// The cancelling flag stops a callback that cancels again from nesting, and the stopped timers
// keep the watchdog out. Each turn takes the list's front, tells its owner with HF_CANCELLED and
// HF_FAILED, and removes it unless the callback already did, so the list shrinks every turn.
void http_cancel_all() {
    Client& cl = client();
    if (cl.cancelling) return;
    cl.cancelling = true;
    stop_timers();
    while (!cl.registry.list.empty()) {
        HttpConnection* head = cl.registry.list.front().get();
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
    return find_listed(client().registry, connection);
}

int http_connection_count() {
    return static_cast<int>(client().registry.list.size());
}

int http_host_connections(const char* url) {
    if (url == nullptr) return 0;
    return count_host_connections(client().registry, url);
}

int64_t http_total_received() {
    return client().registry.total_received;
}

namespace {

// Any timer id other than the client's two is tried as a record address. An id naming no listed
// record, or a record that is not waiting, gives false, and the message is not taken.
bool retry_after_wait_over(uintptr_t timer_id) {
    Client& cl = client();
    HttpConnection* c =
        http_is_live(reinterpret_cast<HttpConnection*>(timer_id));  // NOLINT: the timer's id
    if (c == nullptr || !c->waiting_retry) return false;
    cl.loop->kill_timer(cl.window.get(), timer_id);
    c->waiting_retry = false;
    // The retry is a new transaction for its deadline: the wait was asked.
    pace_begin(c->pace, PaceClock::now());
    if (!http_restart(c)) {
        // A failed restart ends as a plain failure with HF_HEAD dropped, and http_complete judges
        // it again.
        c->flags = HF_FAILED;
        c->completing = false;
        http_complete(c);
    }
    return true;
}

}  // namespace

int http_on_message(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == platform::kTimerMessage) {
        if (wparam == kWatchdogTimer) {
            watchdog();
            return 1;
        }
        if (wparam == kTickTimer) {
            pool_expire(client().pool, PoolClock::now());
            emit(NE_TICK, cursor_connection(client().registry));
            return 1;
        }
        return retry_after_wait_over(wparam) ? 1 : 0;
    }
    if (message == kConnectMessage) {
        on_connect_message(wparam, lparam);
        return 1;
    }
    if (message == kSocketMessage) {
        on_socket_message(wparam, lparam);
        return 1;
    }
    // Lookup answers come on a range of messages, from kLookupMessageBase + 1 up to
    // kLookupMessageBase + kLookupSequenceEnd.
    if (message > kLookupMessageBase && message <= kLookupMessageBase + kLookupSequenceEnd) {
        on_lookup_message(message, wparam, lparam);
        return 1;
    }
    return 0;
}

namespace {

// The body that came is shorter than its Content-Length said. A HEAD answer
// has no body, a fetch stopped at its byte limit ended on purpose, counts
// past 2 GB (they saturate) cannot tell, and the https service judges its
// own transfers.
bool ended_short(const HttpConnection& c) {
    if (c.request.secure || !c.headers_complete || (c.flags & HF_HEAD) != 0 || c.ranged_probe)
        return false;
    if (c.byte_limit > 0 && c.received > c.byte_limit) return false;
    // A fetch's body is what came past the headers; a download's is the bytes written to its file.
    // Example: received 1500, body_offset 300 and Content-Length 1500 give a body of 1200, so the
    // answer ended short.
    const int64_t body =
        c.output_file_name.empty() ? int64_t{c.received} - c.body_offset : c.file_bytes;
    if (c.body_limit > 0 && body > c.body_limit) return false;
    // On a kept connection the framing says where the body ends (its
    // length, its last chunk, the end of its gzip stream).
    if (c.keep_alive && c.reader.active)
        return c.reader.failure == nullptr && !body_complete(c.reader, true);
    if (c.content_length <= 0) return false;
    if (c.content_length == INT32_MAX || c.received == INT32_MAX) return false;
    return body < c.content_length;
}

}  // namespace

void http_complete(HttpConnection* c) {
    RequestSettings& s = client().settings.request;
    // Null does nothing, and an https transfer is judged only once the service has let go of it.
    if (c == nullptr || c->transfer_owned) return;
    c->completing = true;
    close_socket(c);
    move(c, TransportEvent::Complete);

    AnswerFacts facts;
    facts.flags = c->flags;
    facts.status = c->status;
    facts.answered = c->stored > 0 && !c->response.empty();
    facts.credential_cached = !s.proxy_credential.empty();
    // Only the HTTP proxy may ask for the proxy's password: a server that
    // answers 407 (directly, or at the end of a SOCKS tunnel) gets nothing.
    facts.proxy_user = !s.proxy_user.empty() && is_http_proxied(s) && !c->direct;
    facts.has_callback = c->callback != nullptr;
    facts.cut_short = ended_short(*c);
    facts.overdue = c->overdue;
    facts.ranged_probe = c->ranged_probe;
    // Only a 200 gets this text; judge_answer sees cut_short for any status.
    if (facts.answered && facts.status == 200 && facts.cut_short)
        error_text(c, "The answer ended before its announced length");
    // Where a redirect leads is known before the owner is told: one to an
    // address that is not fetched is a plain failure, not a move.
    std::optional<Redirect> redirect;
    if (facts.answered && is_redirect_status(facts.status)) {
        redirect = find_redirect(c->block(), c->url);
        facts.redirect_refused = redirect->kind == Redirect::Kind::Refused;
        if (facts.redirect_refused) error_text(c, "Redirect refused: not an http or https address");
    }
    if (facts.answered && is_busy_status(facts.status)) {
        facts.retried = c->retried_later;
        // retry_after_seconds is given the current Unix time in seconds; -1 stands for no wait it
        // could read.
        facts.retry_after_s =
            retry_after_seconds(c->block(), std::chrono::duration_cast<std::chrono::seconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count())
                .value_or(-1);
    }
    AnswerVerdict verdict = judge_answer(facts);
    c->flags = verdict.flags;
    if (verdict.step == AnswerStep::ProbeWithGet) {
        c->ranged_probe = true;
        c->flags = 0;  // http_restart keeps HF_HEAD: the probe is a GET
        if (http_restart(c)) return;
        // A probe that cannot restart falls back to telling the owner, or to nothing when there is
        // none; the credential retry below does the same.
        c->flags |= HF_FAILED;
        verdict.step = facts.has_callback ? AnswerStep::TellOwner : AnswerStep::Stay;
    }
    // No socket is left and the record stays listed. The timer is set for at least 1 ms, so
    // Retry-After 3 gives 3000 ms and 0 gives 1 ms. retried_later makes the next busy answer's
    // facts.retried true.
    if (verdict.step == AnswerStep::RetryLater) {
        // Held as completing, so the watchdog leaves the record alone.
        c->retried_later = true;
        c->waiting_retry = true;
        client().loop->set_timer(
            client().window.get(), retry_timer_id(c),
            static_cast<int>(std::max<int64_t>(facts.retry_after_s * 1000, 1)));
        return;
    }
    // Reached only when no wait was scheduled: status 503 with a 120 s wait reads "Status 503: the
    // server asked to wait 120 s".
    if (facts.answered && is_busy_status(facts.status) && facts.retry_after_s >= 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Status %d: the server asked to wait %lld s%s",
                      facts.status, static_cast<long long>(facts.retry_after_s),
                      facts.retried ? " again" : "");
        error_text(c, text);
    }
    if (verdict.step == AnswerStep::RetryWithCredential) {
        // The credential stays in the settings for later requests, and the restart adds one to
        // redirect_count like a redirect.
        s.proxy_credential = proxy_credential_for(s.proxy_user, s.proxy_password);
        if (http_restart(c)) {
            ++c->redirect_count;
            return;
        }
        c->flags |= HF_FAILED;
        verdict.step = facts.has_callback ? AnswerStep::TellOwner : AnswerStep::Stay;
    }
    const CompletionCallback callback = c->callback;
    if (verdict.step == AnswerStep::Stay || callback == nullptr) return;

    OwnerFacts owner;
    owner.answer = callback(c, c->user_data);
    if (http_is_live(c) == nullptr) return;  // the callback cancelled everything
    owner.redirect_count = c->redirect_count;
    owner.has_url = !c->url.empty();
    owner.answered = !c->response.empty();
    owner.hold = c->hold != 0;
    if (may_follow_redirect(owner)) {
        // The target is looked up only when the owner may follow, and reused when the redirect
        // status already found it.
        if (!redirect) redirect = find_redirect(c->block(), c->url);
        owner.has_target = redirect->kind == Redirect::Kind::Follow;
    }
    AfterOwner next = after_owner(owner);
    if (next == AfterOwner::FollowRedirect) {
        // When keeps_method holds for a POST, post_address_text carries the body into the new
        // address; otherwise the target is fetched as it is.
        c->url = keeps_method(c->status) && c->request.post
                     ? post_address_text(redirect->target, c->request.body())
                     : redirect->target;
        if (http_restart(c)) {
            ++c->redirect_count;
            return;
        }
        // A failed follow ends like an owner's answer: kept while hold is set, else removed.
        if (http_is_live(c) == nullptr) return;
        next = c->hold != 0 ? AfterOwner::Keep : AfterOwner::Remove;
    }
    if (next == AfterOwner::Keep) {
        c->hold = 0;
        return;
    }
    remove_connection(c);
}

// Resets the per-attempt state, keeping HF_HEAD, the URL, owner, hold and redirect_count, and
// calls pace_new_attempt rather than the pace_begin that a Retry-After wake uses. Returns false
// when no socket can be had or the secure service will not start.
bool http_restart(HttpConnection* c) {
    c->flags &= HF_HEAD;
    c->ticks = 0;
    c->overdue = false;
    pace_new_attempt(c->pace, PaceClock::now());
    c->completing = false;
    clear_answer(*c);
    close_output(c);
    c->socks = {};
    c->unsent.clear();
    c->fresh_only = false;
    close_socket(c);
    secure::stop(c);
    move(c, TransportEvent::Start);
    // A redirect may lead from http to https and back.
    begin_attempt(c);
    if (c->request.secure) return start_secure(c);
    c->socket = attempt_socket(c);
    if (c->socket < 0) {
        error_text(c, "Unable to get socket.");
        return false;
    }
    start_transport(c);
    return true;
}

// Lets other parts of the client raise the hook's events.
void http_emit(int code, HttpConnection* connection, long value, const char* text) {
    emit(code, connection, value, text);
}

}  // namespace net

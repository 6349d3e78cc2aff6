/*
 * Runs a single-threaded message loop on epoll. Socket readiness, c-ares answers and timer ticks
 * become messages that are queued for MessageHandler objects and delivered one at a time. Each
 * pump collects events, waiting no longer than the next timer or resolver deadline, and then
 * dispatches the messages that were queued at that moment. After each dispatch the queued flags
 * are cleared, so the same timer or readiness can be reported again. Sockets are watched through
 * async_select with FD_ masks, and lookups are handed out as integer handles whose results stay
 * until they are released or cancelled. Handler destructors purge themselves from the most
 * recently constructed loop.
 */
#include "platform/message_loop.h"

#include <ares.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// The constructor sets this and the destructor clears it, so a handler that is being destroyed can
// purge itself without a reference to the loop.
MessageLoop* current_loop = nullptr;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// epoll data: the kind in the high half, the descriptor in the low half.
constexpr uint64_t kKindSocket = 0;
constexpr uint64_t kKindResolver = 1;

// The descriptor is cast to 32 unsigned bits so its sign cannot spill into the kind half; a
// resolver socket with fd 7 tags as 0x100000007, and collect splits the tag back apart.
uint64_t tag(uint64_t kind, int fd) {
    return (kind << 32) | static_cast<uint32_t>(fd);
}

// Reads the socket's pending error; if getsockopt itself fails, its own errno is reported instead.
int socket_error(int fd) {
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    return error;
}

}  // namespace

MessageHandler::~MessageHandler() {
    // Removes queued messages, timers, watches and lookups aimed at this handler, so that nothing
    // is delivered to it after it is gone.
    if (current_loop != nullptr) current_loop->forget(this);
}

struct MessageLoop::State {
    struct Message {
        MessageHandler* target;
        uint32_t id;
        uintptr_t wparam;
        intptr_t lparam;
    };

    // queued stays true from the moment a tick is posted until that tick is dispatched, and
    // fire_timers skips queued timers, so at most one tick per timer waits in the queue.
    struct Timer {
        int period = 0;
        int64_t due = 0;
        bool queued = false;
    };

    // events holds the FD_ flags the owner asked for, while read_queued and write_queued keep at
    // most one readiness message of each kind waiting.
    struct Watch {
        MessageHandler* target = nullptr;
        uint32_t message = 0;
        uint32_t events = 0;
        bool connecting = false;  // FD_CONNECT not delivered yet
        bool read_queued = false;
        bool write_queued = false;
        bool closed = false;  // FD_CLOSE delivered: no more watching
        uint32_t mask = 0;    // what epoll watches now
        bool registered = false;
    };

    // What the resolver hands back to its callback.
    struct Ticket {
        // Given to c-ares as the callback argument; resolved reads the state and the handle from
        // it.
        State* state;
        int handle;
    };

    // cancelled with done still false means the resolver still holds the ticket, so the entry
    // stays until resolved erases it.
    struct Lookup {
        std::unique_ptr<Ticket> ticket;
        MessageHandler* target = nullptr;
        uint32_t message = 0;
        bool cancelled = false;
        bool done = false;
        bool found = false;
        in_addr address{};
    };

    int epoll_fd = -1;
    std::deque<Message> queue;
    // Keyed by handler and timer id, so calling set_timer again with the same pair resets that
    // timer instead of adding a second one.
    std::map<std::pair<MessageHandler*, uintptr_t>, Timer> timers;
    std::unordered_map<int, Watch> sockets;
    std::unordered_map<int, Lookup> lookups;
    // Handles start at 1 and are reset to 1 whenever the counter would not be positive, so 0 can
    // mean that lookup_host failed.
    int next_lookup = 1;
    ares_channel resolver = nullptr;
    bool resolver_failed = false;
    std::string name_servers;
    bool destroying = false;
    bool quit = false;
    int quit_code = 0;

    void post(MessageHandler* target, uint32_t id, uintptr_t wparam, intptr_t lparam) {
        queue.push_back({target, id, wparam, lparam});
    }

    // Socket watches ---------------------------------------------------------

    // The mask stays the same while a readiness message waits in the queue:
    // epoll is level-triggered, so what is still unread is reported at the
    // next wait, and the queue is dispatched before that wait. Changing the
    // mask around every message would cost two system calls per read.
    void update_mask(int fd, Watch& w) {
        // FD_CLOSE alone asks only for EPOLLRDHUP and FD_READ adds EPOLLIN, while a pending
        // connect asks for writability, which is how its completion shows.
        uint32_t mask = 0;
        if (!w.closed) {
            if (w.connecting || (w.events & FD_WRITE) != 0) mask |= EPOLLOUT;
            if ((w.events & (FD_READ | FD_CLOSE)) != 0) mask |= EPOLLRDHUP;
            if ((w.events & FD_READ) != 0) mask |= EPOLLIN;
        }
        // With nothing left to watch, the descriptor leaves epoll but its Watch entry stays in the
        // map.
        if (mask == 0) {
            if (w.registered) ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
            w.registered = false;
            w.mask = 0;
            return;
        }
        // An unchanged mask costs no system call.
        if (w.registered && mask == w.mask) return;
        epoll_event ev{};
        ev.events = mask;
        ev.data.u64 = tag(kKindSocket, fd);
        if (::epoll_ctl(epoll_fd, w.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev) != 0 &&
            w.registered) {
            // The descriptor was closed and perhaps reused behind our back.
            ::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &ev);
        }
        w.registered = true;
        w.mask = mask;
    }

    void unwatch(int fd) {
        auto it = sockets.find(fd);
        if (it == sockets.end()) return;
        if (it->second.registered) ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
        sockets.erase(it);
    }

    void socket_ready(int fd, uint32_t ev) {
        auto it = sockets.find(fd);
        // A descriptor with no Watch is taken out of epoll so that it stops being reported.
        if (it == sockets.end()) {
            ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
            return;
        }
        Watch& w = it->second;
        const auto wparam = static_cast<uintptr_t>(fd);
        // The first writable, error or hang-up report after a connect completes it, and an error
        // reads SO_ERROR; a refused connect, for example, posts FD_CONNECT with
        // winsock_error(ECONNREFUSED).
        if (w.connecting && (ev & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
            w.connecting = false;
            const int error = (ev & (EPOLLERR | EPOLLHUP)) != 0 ? socket_error(fd) : 0;
            post(w.target, w.message, wparam, select_lparam(FD_CONNECT, winsock_error(error)));
            // The mask is left as it is: the owner registers for reading as
            // it handles the message, and only if it does not is the mask
            // brought up to date at the next report.
            return;
        }
        // FD_WRITE is posted once and not again until it has been handled, and never on an error
        // report.
        if ((ev & EPOLLOUT) != 0 && (w.events & FD_WRITE) != 0 && !w.write_queued && !w.closed &&
            (ev & EPOLLERR) == 0) {
            w.write_queued = true;
            post(w.target, w.message, wparam, select_lparam(FD_WRITE, 0));
        }
        // An owner that asked for neither reads nor closes, or one already told of the close, only
        // needs its mask refreshed.
        if ((w.events & (FD_READ | FD_CLOSE)) == 0 || w.closed) {
            update_mask(fd, w);
            return;
        }
        // An error ends the stream: closed is set even when the owner did not ask for FD_CLOSE,
        // and that empties the mask.
        if ((ev & EPOLLERR) != 0) {
            int error = winsock_error(socket_error(fd));
            w.closed = true;
            if ((w.events & FD_CLOSE) != 0)
                post(w.target, w.message, wparam, select_lparam(FD_CLOSE, error));
            update_mask(fd, w);
            return;
        }
        if ((ev & EPOLLIN) != 0 && !w.read_queued && (w.events & FD_READ) != 0) {
            // Readable without a hang-up means data; with one it may be the
            // end of the stream alone, which is FD_CLOSE's to tell.
            int waiting = 1;
            // FIONREAD counts the unread bytes; after a hang-up with 0 bytes, or when ioctl fails,
            // no FD_READ is posted.
            if ((ev & (EPOLLRDHUP | EPOLLHUP)) != 0 && ::ioctl(fd, FIONREAD, &waiting) != 0)
                waiting = 0;
            if (waiting > 0) {
                w.read_queued = true;
                post(w.target, w.message, wparam, select_lparam(FD_READ, 0));
            }
        }
        if ((ev & (EPOLLRDHUP | EPOLLHUP)) != 0) {
            w.closed = true;
            if ((w.events & FD_CLOSE) != 0) {
                // The owner closes the socket as it handles the message;
                // only if it does not is the mask emptied at the next report.
                post(w.target, w.message, wparam, select_lparam(FD_CLOSE, 0));
                return;
            }
        }
        update_mask(fd, w);
    }

    // After an FD_READ (FD_WRITE) message was handled, data that still waits
    // (room that is still free) is told again at the next wait.
    void readiness_handled(const Message& m, uint32_t event) {
        // Matching the target and message ignores messages from a replaced registration, so an old
        // handler's message cannot clear a flag that belongs to the new one.
        auto it = sockets.find(static_cast<int>(m.wparam));
        if (it == sockets.end() || it->second.target != m.target || it->second.message != m.id)
            return;
        if (event == FD_READ) it->second.read_queued = false;
        if (event == FD_WRITE) it->second.write_queued = false;
    }

    // Resolver ---------------------------------------------------------------

    static void resolver_socket(void* data, ares_socket_t fd, int readable, int writable) {
        // c-ares calls this as it opens, changes or closes its sockets, and both flags at zero
        // means the socket is gone. MOD is tried first and ADD follows on failure, so the first
        // call for a socket is the one that registers it.
        auto* s = static_cast<State*>(data);
        if (readable == 0 && writable == 0) {
            ::epoll_ctl(s->epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
            return;
        }
        epoll_event ev{};
        ev.events = (readable != 0 ? EPOLLIN : 0u) | (writable != 0 ? EPOLLOUT : 0u);
        ev.data.u64 = tag(kKindResolver, fd);
        if (::epoll_ctl(s->epoll_fd, EPOLL_CTL_MOD, fd, &ev) != 0)
            ::epoll_ctl(s->epoll_fd, EPOLL_CTL_ADD, fd, &ev);
    }

    static void resolved(void* arg, int status, int /*timeouts*/, hostent* host) {
        const auto* ticket = static_cast<const Ticket*>(arg);
        // The loop's destructor sets destroying before ares_destroy, so answers that c-ares
        // delivers during destruction are ignored here.
        State* s = ticket->state;
        const int handle = ticket->handle;
        if (s->destroying) return;
        auto it = s->lookups.find(handle);
        if (it == s->lookups.end()) return;
        Lookup& l = it->second;
        // A cancelled lookup ends here, and the ticket is freed along with its entry.
        if (l.cancelled) {
            s->lookups.erase(it);
            return;
        }
        l.done = true;
        // Only an IPv4 answer with at least one address counts, and only the first address is
        // kept.
        l.found = status == ARES_SUCCESS && host != nullptr && host->h_addrtype == AF_INET &&
                  host->h_addr_list != nullptr && host->h_addr_list[0] != nullptr;
        if (l.found) std::memcpy(&l.address, host->h_addr_list[0], sizeof l.address);
        // The handle travels in wparam, and the lparam carries kHostNotFound when the lookup
        // failed.
        s->post(l.target, l.message, static_cast<uintptr_t>(handle),
                select_lparam(0, l.found ? 0 : kHostNotFound));
    }

    bool start_resolver() {
        if (resolver != nullptr) return true;
        // Initialisation is tried only once: after a failure, every later lookup fails at once
        // instead of retrying.
        if (resolver_failed) return false;
        ares_options options{};
        options.sock_state_cb = resolver_socket;
        options.sock_state_cb_data = this;
        if (ares_library_init(ARES_LIB_INIT_ALL) != ARES_SUCCESS ||
            ares_init_options(&resolver, &options, ARES_OPT_SOCK_STATE_CB) != ARES_SUCCESS) {
            resolver = nullptr;
            resolver_failed = true;
            return false;
        }
        // Servers that cannot be set must not quietly become the system's.
        if (!name_servers.empty() &&
            ares_set_servers_ports_csv(resolver, name_servers.c_str()) != ARES_SUCCESS) {
            ares_destroy(resolver);
            resolver = nullptr;
            resolver_failed = true;
            return false;
        }
        return true;
    }

    void resolver_ready(int fd, uint32_t ev) {
        if (resolver == nullptr) return;
        // Errors and hang-ups are passed on as readable, so c-ares reads the socket and meets the
        // error there.
        ares_socket_t readable = (ev & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0 ? fd : ARES_SOCKET_BAD;
        ares_socket_t writable = (ev & EPOLLOUT) != 0 ? fd : ARES_SOCKET_BAD;
        ares_process_fd(resolver, readable, writable);
    }

    // Timers and waiting ------------------------------------------------------

    int64_t next_deadline() const {
        // The result is the earliest timer that is not yet queued or, while lookups exist, the
        // resolver's retry time if that is sooner; -1 means nothing is due.
        int64_t due = -1;
        for (const auto& [key, t] : timers) {
            if (!t.queued && (due < 0 || t.due < due)) due = t.due;
        }
        if (resolver != nullptr && !lookups.empty()) {
            timeval tv{};
            if (ares_timeout(resolver, nullptr, &tv) != nullptr) {
                // For example, a resolver timeout of 1.5 s gives now + 1000 + 500 ms.
                int64_t at = now_ms() + tv.tv_sec * 1000 + tv.tv_usec / 1000;
                if (due < 0 || at < due) due = at;
            }
        }
        return due;
    }

    // A due timer posts one tick and moves a period ahead; a loop that fell behind moves it to now
    // + 1 instead of queueing the missed ticks, so period 100, due 1000 and now 1350 give 1351.
    void fire_timers() {
        int64_t now = now_ms();
        for (auto& [key, t] : timers) {
            if (t.queued || t.due > now) continue;
            t.queued = true;
            t.due = std::max(t.due + t.period, now + 1);
            post(key.first, kTimerMessage, key.second, 0);
        }
    }

    // Waits at most timeout_ms for the outside world and queues what it says.
    void collect(int timeout_ms) {
        // The wait is cut to the next deadline: with timeout 500 and a timer due in 120 ms, the
        // wait is 120. Messages that are already queued turn the wait into a poll that does not
        // block.
        int64_t deadline = next_deadline();
        if (deadline >= 0) {
            int64_t wait = std::max<int64_t>(0, deadline - now_ms());
            if (timeout_ms < 0 || wait < timeout_ms) timeout_ms = static_cast<int>(wait);
        }
        if (!queue.empty()) timeout_ms = 0;
        epoll_event events[64];
        // At most 64 events come back per call, and the rest are reported at the next wait because
        // the registrations are level-triggered.
        int n = ::epoll_wait(epoll_fd, events, 64, timeout_ms);
        for (int i = 0; i < n; ++i) {
            auto fd = static_cast<int>(events[i].data.u64 & 0xFFFFFFFF);
            if ((events[i].data.u64 >> 32) == kKindResolver) {
                resolver_ready(fd, events[i].events);
            } else {
                socket_ready(fd, events[i].events);
            }
        }
        // This call passes no descriptors so that c-ares handles its timeouts even when none of
        // its sockets was reported.
        if (resolver != nullptr) ares_process_fd(resolver, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
        fire_timers();
    }

    void dispatched(const Message& m) {
        if (m.id == kTimerMessage) {
            auto it = timers.find({m.target, m.wparam});
            // The handler may have killed the timer, and then there is nothing to clear.
            if (it != timers.end()) it->second.queued = false;
        } else if (select_event(m.lparam) == FD_READ || select_event(m.lparam) == FD_WRITE) {
            readiness_handled(m, select_event(m.lparam));
        }
    }
};

MessageLoop& MessageLoop::instance() {
    // A function-local static, created on first use and destroyed at program exit.
    static MessageLoop loop;
    return loop;
}

MessageLoop::MessageLoop() : state_(std::make_unique<State>()) {
    // A failed epoll_create1 leaves -1, which the destructor skips.
    state_->epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
    current_loop = this;
}

MessageLoop::~MessageLoop() {
    if (current_loop == this) current_loop = nullptr;
    // This is set before ares_destroy so that resolved ignores the callbacks ares_destroy makes.
    state_->destroying = true;
    if (state_->resolver != nullptr) ares_destroy(state_->resolver);
    if (state_->epoll_fd >= 0) ::close(state_->epoll_fd);
}

void MessageLoop::post(MessageHandler* target, uint32_t id, uintptr_t wparam, intptr_t lparam) {
    state_->post(target, id, wparam, lparam);
}

void MessageLoop::forget(MessageHandler* target) {
    State& s = *state_;
    // Queued messages and timers go in one pass each, while watch descriptors are collected first
    // because unwatch erases from the map being walked.
    std::erase_if(s.queue, [&](const State::Message& m) { return m.target == target; });
    std::erase_if(s.timers, [&](const auto& t) { return t.first.first == target; });
    std::vector<int> fds;
    for (const auto& [fd, w] : s.sockets) {
        if (w.target == target) fds.push_back(fd);
    }
    for (int fd : fds) s.unwatch(fd);
    for (auto& [handle, l] : s.lookups) {
        if (l.target == target) l.cancelled = true;
    }
    // Lookups still at the resolver stay, marked cancelled, for resolved to erase; finished ones
    // are removed now.
    std::erase_if(s.lookups, [&](const auto& l) { return l.second.cancelled && l.second.done; });
}

std::size_t MessageLoop::queued() const {
    return state_->queue.size();
}

void MessageLoop::set_timer(MessageHandler* target, uintptr_t timer_id, int period_ms) {
    State::Timer& t = state_->timers[{target, timer_id}];
    // Periods below 1 ms become 1, and the first tick falls due one period from now.
    t.period = period_ms < 1 ? 1 : period_ms;
    t.due = now_ms() + t.period;
}

void MessageLoop::kill_timer(MessageHandler* target, uintptr_t timer_id) {
    // A tick that is already queued is dropped too, so none arrives after kill_timer.
    state_->timers.erase({target, timer_id});
    std::erase_if(state_->queue, [&](const State::Message& m) {
        return m.target == target && m.id == kTimerMessage && m.wparam == timer_id;
    });
}

bool MessageLoop::timer_running(MessageHandler* target, uintptr_t timer_id) const {
    return state_->timers.count({target, timer_id}) != 0;
}

bool MessageLoop::async_select(int socket, MessageHandler* target, uint32_t message,
                               uint32_t events) {
    State& s = *state_;
    if (socket < 0) return false;
    auto old = s.sockets.find(socket);
    if (old != s.sockets.end()) {
        // A new registration replaces the old one, and with it any readiness
        // message of the old one still waiting.
        const State::Watch& w = old->second;
        std::erase_if(s.queue, [&](const State::Message& m) {
            return m.target == w.target && m.id == w.message &&
                   m.wparam == static_cast<uintptr_t>(socket) && m.id != kTimerMessage;
        });
    }
    // No events or no target only removes the watch, and the call reports success.
    if (events == 0 || target == nullptr) {
        s.unwatch(socket);
        return true;
    }
    // The descriptor stays registered with epoll across registrations: only
    // its mask changes.
    State::Watch& w = s.sockets[socket];
    // These are kept across the reset so that update_mask modifies the registration rather than
    // adding it again, and skips the system call when the mask is unchanged.
    const bool registered = w.registered;
    const uint32_t mask = w.mask;
    w = State::Watch{};
    w.registered = registered;
    w.mask = mask;
    w.target = target;
    w.message = message;
    w.events = events;
    w.connecting = (events & FD_CONNECT) != 0;
    s.update_mask(socket, w);
    // When no mask was registered, the watch is dropped and the call fails.
    if (!w.registered) {
        s.sockets.erase(socket);
        return false;
    }
    return true;
}

int MessageLoop::lookup_host(const char* host, MessageHandler* target, uint32_t message) {
    State& s = *state_;
    // 0 means no lookup was started, either because the host is empty or because the resolver
    // could not start.
    if (host == nullptr || *host == 0 || !s.start_resolver()) return 0;
    int handle = s.next_lookup++;
    if (s.next_lookup <= 0) s.next_lookup = 1;
    State::Lookup& l = s.lookups[handle];
    l.target = target;
    l.message = message;
    l.ticket = std::make_unique<State::Ticket>(State::Ticket{&s, handle});
    // The answer arrives later through resolved, during some call to collect.
    ares_gethostbyname(s.resolver, host, AF_INET, State::resolved, l.ticket.get());
    return handle;
}

bool MessageLoop::set_name_servers(const std::string& servers) {
    State& s = *state_;
    s.name_servers = servers;
    // Before the resolver exists, the list is only stored for start_resolver, and an empty list
    // leaves the servers in use unchanged.
    if (s.resolver == nullptr || servers.empty()) return true;
    return ares_set_servers_ports_csv(s.resolver, servers.c_str()) == ARES_SUCCESS;
}

bool MessageLoop::cancel_lookup(int handle) {
    State& s = *state_;
    auto it = s.lookups.find(handle);
    if (it == s.lookups.end()) return false;
    // Any answer already queued is taken back, so the handler hears nothing after cancelling.
    std::erase_if(s.queue, [&](const State::Message& m) {
        return m.target == it->second.target && m.id == it->second.message &&
               m.wparam == static_cast<uintptr_t>(handle);
    });
    if (it->second.done) {
        s.lookups.erase(it);
    } else {
        it->second.cancelled = true;  // the resolver's answer is dropped when it comes
    }
    return true;
}

bool MessageLoop::lookup_address(int handle, in_addr& address) const {
    auto it = state_->lookups.find(handle);
    // Returns false while the lookup is pending, after a failure, or for an unknown handle.
    if (it == state_->lookups.end() || !it->second.done || !it->second.found) return false;
    address = it->second.address;
    return true;
}

// Unlike cancel_lookup, this leaves an answer that is already queued in the queue.
void MessageLoop::release_lookup(int handle) {
    auto it = state_->lookups.find(handle);
    if (it == state_->lookups.end()) return;
    if (it->second.done) {
        state_->lookups.erase(it);
    } else {
        it->second.cancelled = true;
    }
}

bool MessageLoop::dispatch_one() {
    State& s = *state_;
    if (s.queue.empty()) return false;
    // The message is copied out and popped before the call, so the handler may post messages, kill
    // timers or forget itself without invalidating it.
    State::Message m = s.queue.front();
    s.queue.pop_front();
    if (m.target != nullptr) m.target->on_message(m.id, m.wparam, m.lparam);
    s.dispatched(m);
    return true;
}

int MessageLoop::pump(int timeout_ms) {
    state_->collect(timeout_ms);
    // Only what is queued now: messages posted while dispatching wait for the
    // next pump, so that sockets and timers get their turn.
    std::size_t n = state_->queue.size();
    int dispatched = 0;
    // For example, with 3 messages queued and each handler posting one more, 3 are dispatched and
    // 3 wait for the next pump.
    for (std::size_t i = 0; i < n && dispatch_one(); ++i) ++dispatched;
    return dispatched;
}

bool MessageLoop::wait_message(int timeout_ms) {
    // A negative timeout means waiting without limit.
    int64_t end = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    while (state_->queue.empty()) {
        int left = -1;
        if (end >= 0) {
            left = static_cast<int>(end - now_ms());
            // The deadline has passed and the queue is still empty.
            if (left <= 0) return false;
        }
        state_->collect(left);
    }
    return true;
}

int MessageLoop::run() {
    // Each pump blocks until something arrives, so quit takes effect only after the pump during
    // which it was called.
    state_->quit = false;
    while (!state_->quit) pump(-1);
    return state_->quit_code;
}

void MessageLoop::quit(int code) {
    state_->quit = true;
    state_->quit_code = code;
}

// Lets another poll embed the loop: this descriptor is readable when a watched event is waiting,
// and next_timeout_ms gives the longest wait.
int MessageLoop::pollable_fd() const {
    return state_->epoll_fd;
}

int MessageLoop::next_timeout_ms() const {
    if (!state_->queue.empty()) return 0;
    int64_t due = state_->next_deadline();
    if (due < 0) return -1;
    // Returns 0 when messages are waiting or a deadline has passed, and -1 when nothing is due.
    return static_cast<int>(std::max<int64_t>(0, due - now_ms()));
}

// Translates errno values into numbers in the 10000 range; any value not listed becomes 10000 plus
// its low ten bits, so 1234 gives 10210.
int winsock_error(int e) {
    switch (e) {
        case 0:
            return 0;
        case EINTR:
            return 10004;
        case EBADF:
            return 10009;
        case EACCES:
            return 10013;
        case EFAULT:
            return 10014;
        case EINVAL:
            return 10022;
        case EMFILE:
            return 10024;
        case EWOULDBLOCK:
            return 10035;
        case EINPROGRESS:
            return 10036;
        case EALREADY:
            return 10037;
        case ENOTSOCK:
            return 10038;
        case EDESTADDRREQ:
            return 10039;
        case EMSGSIZE:
            return 10040;
        case EPROTOTYPE:
            return 10041;
        case ENOPROTOOPT:
            return 10042;
        case EPROTONOSUPPORT:
            return 10043;
        case EOPNOTSUPP:
            return 10045;
        case EAFNOSUPPORT:
            return 10047;
        case EADDRINUSE:
            return 10048;
        case EADDRNOTAVAIL:
            return 10049;
        case ENETDOWN:
            return 10050;
        case ENETUNREACH:
            return 10051;
        case ENETRESET:
            return 10052;
        case ECONNABORTED:
            return 10053;
        case ECONNRESET:
            return 10054;
        case ENOBUFS:
            return 10055;
        case EISCONN:
            return 10056;
        case ENOTCONN:
            return 10057;
        case ESHUTDOWN:
            return 10058;
        case ETIMEDOUT:
            return 10060;
        case ECONNREFUSED:
            return 10061;
        case EHOSTDOWN:
            return 10064;
        case EHOSTUNREACH:
            return 10065;
        // EPIPE shares the number given to ESHUTDOWN.
        case EPIPE:
            return 10058;
        default:
            return 10000 + (e & 0x3FF);
    }
}

}  // namespace platform

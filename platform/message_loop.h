// The process's one message loop: a queue of (target, message id, wparam,
// lparam) dispatched in order, timers delivered as messages, non-blocking
// sockets whose readiness arrives as messages, and host lookups whose results
// arrive as messages. The network client and every timed job run from it.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Readiness events of a watched socket, packed into lparam with the socket
// error in the high word, as Winsock packs them.
inline constexpr uint32_t FD_READ = 0x01;
inline constexpr uint32_t FD_WRITE = 0x02;
inline constexpr uint32_t FD_CONNECT = 0x10;
inline constexpr uint32_t FD_CLOSE = 0x20;

inline constexpr intptr_t select_lparam(uint32_t event, int error) {
    return static_cast<intptr_t>((static_cast<uint32_t>(error) << 16) | (event & 0xFFFF));
}
inline constexpr uint32_t select_event(intptr_t lparam) {
    return static_cast<uint32_t>(lparam) & 0xFFFF;
}
inline constexpr int select_error(intptr_t lparam) {
    return static_cast<int>((static_cast<uint32_t>(lparam) >> 16) & 0xFFFF);
}

// Message of a due timer; wparam is the timer id.
inline constexpr uint32_t kTimerMessage = 0x0113;

// Host lookup failures, in the high word of the result message's lparam.
inline constexpr int kHostNotFound = 11001;

class MessageHandler {
  public:
    virtual ~MessageHandler();
    virtual void on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) = 0;
};

class MessageLoop {
  public:
    // The one loop of the process.
    static MessageLoop& instance();

    MessageLoop();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Queue ------------------------------------------------------------------
    void post(MessageHandler* target, uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0);
    // Drops everything pending for a target that goes away: queued messages,
    // timers, watched sockets, lookups.
    void forget(MessageHandler* target);
    std::size_t queued() const;

    // Timers: kTimerMessage every period_ms until killed. At most one message
    // of a timer waits in the queue at a time. Setting a running timer again
    // restarts it with the new period.
    void set_timer(MessageHandler* target, uintptr_t timer_id, int period_ms);
    void kill_timer(MessageHandler* target, uintptr_t timer_id);
    bool timer_running(MessageHandler* target, uintptr_t timer_id) const;

    // Sockets: readiness of a non-blocking socket posted as `message` with
    // select_lparam(event, error). FD_CONNECT comes once when a connect ends;
    // FD_READ whenever data waits (again after each dispatch while it still
    // does); FD_WRITE whenever the socket takes more data (the same way);
    // FD_CLOSE once when the peer closes or the connection fails.
    // events 0 stops the watch; so does closing the socket after forget or
    // a 0 call.
    bool async_select(int socket, MessageHandler* target, uint32_t message, uint32_t events);

    // Host lookups (IPv4): the result is posted as `message` with wparam = the
    // lookup's handle and lparam = select_lparam(0, 0 or kHostNotFound).
    // Returns the handle (> 0), or 0 when no lookup could be started.
    int lookup_host(const char* host, MessageHandler* target, uint32_t message);
    // The name servers to ask ("127.0.0.1:5353,..."), in place of the
    // system's; empty: the system's. False when the list is not usable.
    bool set_name_servers(const std::string& servers);
    // After cancelling, the result message never comes.
    bool cancel_lookup(int handle);
    // The first address of a finished lookup; false when it failed or is
    // unknown. release_lookup forgets the result.
    bool lookup_address(int handle, in_addr& address) const;
    void release_lookup(int handle);

    // Driving ----------------------------------------------------------------
    // Waits at most timeout_ms (-1: no limit; 0: not at all) for sockets,
    // lookups and timers, queues what became ready, then dispatches every
    // queued message. The number of messages dispatched.
    int pump(int timeout_ms);
    // Dispatches the oldest queued message; false when the queue is empty.
    bool dispatch_one();
    // Waits until a message is queued, without dispatching it (a handler
    // draining a closed socket waits this way). False after timeout_ms.
    bool wait_message(int timeout_ms = -1);
    // pump() until quit() is called; returns the quit code.
    int run();
    void quit(int code);

    // For a front end that has its own loop: a descriptor that becomes
    // readable when sockets or lookups need attention, and the time in ms
    // until the next timer or lookup deadline (-1: none). Call pump(0) then.
    int pollable_fd() const;
    int next_timeout_ms() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The Winsock error code for an errno value (WSAECONNREFUSED for
// ECONNREFUSED, ...); 0 stays 0.
int winsock_error(int errno_value);

}  // namespace platform

// The asynchronous HTTP client (HTTP/1.1 on kept connections, or HTTP/1.0): any number of
// transactions at once on the one thread, each driven by messages of the loop (socket readiness,
// lookup results) and by two timers (the watchdog and the busy tick).
// Owners keep a pointer to their connection and check it with http_is_live
// before each use; the client owns every record.
//
// Its parts: net/client_settings.h (what the owner set), net/connection_registry.h
// (the list), net/transport_state.h (the states), net/socks_negotiation.h,
// net/request_address.h and net/http_request.h (what is sent),
// net/response_buffer.h (what arrives), net/completion_policy.h (what follows),
// net/secure_transfer.h (https).
#pragma once

#include <cstdint>
#include <functional>

#include "net/client_codes.h"
#include "net/completion_policy.h"
#include "net/http_connection.h"
#include "net/http_request.h"

namespace platform {
class MessageLoop;
}

namespace net {

// Messages and timers of the client.
inline constexpr uint32_t kConnectMessage = 20002;
inline constexpr uint32_t kSocketMessage = 20003;
inline constexpr uintptr_t kWatchdogTimer = 20000;
inline constexpr uintptr_t kTickTimer = 20001;

inline constexpr int kReadSize = 252;

// The application's view of the network: code, connection, a number (socket
// error, byte count) and a text (error texts, the request's header block).
using NetEventHook =
    std::function<void(int code, HttpConnection* connection, long value, const char* text)>;

// Life of the client ------------------------------------------------------------
// Records the loop, the user agent and the hook, starts both timers, and
// starts from fresh settings: no proxy, no bypass list, the default watchdog
// period, whatever an earlier start had set.
void http_init(platform::MessageLoop* loop, const char* user_agent, NetEventHook hook);
void http_shutdown();
// The loop the client runs on (null before http_init): its owners' timers
// belong there too.
platform::MessageLoop* http_loop();
void http_set_agent(const char* user_agent);
// type 0 clears host, user and password; port 0 keeps 80.
void http_set_proxy(int32_t type, const char* host, int32_t port, const char* user,
                    const char* password);
// true (the default): HTTP/1.1 requests that keep their connections for
// the next request to the same place (net/connection_pool.h); false: the
// HTTP/1.0 wire, one request per connection.
void http_set_keepalive(bool keep_alive);
// How long a kept connection may wait idle for its next request (below 1:
// the default, 15 s).
void http_set_keepalive_idle(int milliseconds);
// Hosts reached without the proxy, as a no_proxy text (net/proxy_url.h);
// null or "" for none. Decided for each attempt as it starts.
void http_set_proxy_bypass(const char* list);
// Sets the watchdog period (0 only reads it); returns the period.
int http_set_tick(int milliseconds);
// The most bytes a download's file may hold (below 1: the default, 4 GB); a
// download that would pass it stops and fails.
void http_set_download_cap(int64_t bytes);
// How long a transfer may take (net/transfer_pace.h): the overall deadline
// of a page fetch or probe, and the lowest speed of a download over a
// window of time. Values below 1 give the defaults (120 s; 1024 bytes/s
// over 60 s).
void http_set_deadline(int milliseconds);
void http_set_lowest_speed(int64_t bytes_per_second, int window_ms);
const RequestSettings& http_settings();

// Transactions --------------------------------------------------------------------
HttpConnection* http_fetch(const char* url, const char* label, int32_t limit, void* user_data,
                           CompletionCallback callback);
HttpConnection* http_head(const char* url, const char* label, int32_t limit, void* user_data,
                          CompletionCallback callback);
HttpConnection* http_download(const char* url, const char* file_name, int32_t limit,
                              void* user_data, CompletionCallback callback);
void http_cancel_all();
HttpConnection* http_is_live(const HttpConnection* connection);
int http_connection_count();
// Connections that count against the host of url (net/connection_registry.h).
int http_host_connections(const char* url);
// Bytes received by all connections since the start.
int64_t http_total_received();

// The loop's messages for the client; 1 when it handled one.
int http_on_message(uint32_t message, uintptr_t wparam, intptr_t lparam);

// Sends an event to the hook (the https service reports through it too).
void http_emit(int code, HttpConnection* connection, long value, const char* text);

// Completion and restarts (the owner's side of an answer) -----------------------------
void http_complete(HttpConnection* connection);
bool http_restart(HttpConnection* connection);

}  // namespace net

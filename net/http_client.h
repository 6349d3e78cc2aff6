// The asynchronous HTTP/1.0 client: any number of transactions at once on
// the one thread, each driven by messages of the loop (socket readiness,
// lookup results) and by two timers (the watchdog and the busy tick).
// Owners keep a pointer to their connection and check it with http_is_live
// before each use; the client owns every record.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/http_request.h"

namespace platform {
class MessageLoop;
}

namespace net {

// States of a connection.
enum ConnectionState : uint16_t {
    CS_DEAD = 0,
    CS_CONNECT = 1,
    CS_SEND = 2,
    CS_RECEIVE = 4,
    CS_RESOLVING = 8,
    CS_SOCKS = 9,
    CS_IDLE = 10,
    CS_ORPHANED = 88,
};

// Method and outcome bits.
inline constexpr uint16_t HF_HEAD = 0x0001;
inline constexpr uint16_t HF_CANCELLED = 0x0002;
inline constexpr uint16_t HF_OK = 0x0004;
inline constexpr uint16_t HF_FAILED = 0x0008;
inline constexpr uint16_t HF_MOVED = 0x0020;
inline constexpr uint16_t HF_NOHOST = 0x0100;
inline constexpr uint16_t HF_TIMEOUT = 0x0400;

// Event hook codes.
inline constexpr int NE_TICK = 0;
inline constexpr int NE_PROGRESS = 1;
inline constexpr int NE_ERROR_TEXT = 3;
inline constexpr int NE_ALL_DONE = 4;
inline constexpr int NE_FATAL_TEXT = 5;
inline constexpr int NE_REQUEST_SENT = 8;
inline constexpr int NE_SOCKET_ERROR = 9;
inline constexpr int NE_CLOSING = 10;
inline constexpr int NE_CONNECTING = 11;
inline constexpr int NE_RESOLVING = 13;
inline constexpr int NE_RESOLVED = 14;

// Messages and timers of the client.
inline constexpr uint32_t kConnectMessage = 20002;
inline constexpr uint32_t kSocketMessage = 20003;
inline constexpr uint32_t kLookupMessageBase = 20010;  // + n, n from 1 to 9900
inline constexpr int kLookupSequenceEnd = 9900;
inline constexpr uintptr_t kWatchdogTimer = 20000;
inline constexpr uintptr_t kTickTimer = 20001;

inline constexpr int kReadSize = 252;
inline constexpr int kMaxRestarts = 5;
// An answer kept in memory stops here and fails: no page needs more, and a
// server that never stops must not exhaust memory. Downloads to a file are
// not limited.
inline constexpr int32_t kMaxAnswerInMemory = 32 * 1024 * 1024;

struct HttpConnection;

// Called once per completed attempt; 2 asks to follow a redirect.
using CompletionCallback = int (*)(HttpConnection* connection, void* user_data);

// The application's view of the network: code, connection, a number (socket
// error, byte count) and a text (error texts, the request's header block).
using NetEventHook =
    std::function<void(int code, HttpConnection* connection, long value, const char* text)>;

struct HttpConnection {
    int socket = -1;
    std::string url;
    std::string label;
    std::string output_file_name;
    int32_t byte_limit = 0;  // 0: none
    CompletionCallback callback = nullptr;
    void* user_data = nullptr;
    std::vector<char> response;  // status line, headers, body; empty when nothing came
    int32_t received = 0;        // bytes received, headers included
    int32_t stored = 0;  // bytes of them held in `response` (a download's body goes to its file)
    bool headers_complete = false;
    int32_t body_offset = 0;
    int32_t content_length = 0;
    std::optional<std::string> last_modified;
    uint16_t status = 0;
    uint16_t number = 0;
    uint32_t lookup_message = 0;
    int lookup_handle = 0;
    int output_file = -1;
    sockaddr_in address{};
    uint16_t state = CS_IDLE;
    int8_t ticks = 0;
    uint16_t flags = 0;
    uint8_t socks_step = 0;
    std::string address_text;
    uint8_t redirect_count = 0;
    uint8_t hold = 0;
    bool completing = false;
    bool transfer_owned = false;
    std::string socks_reply;             // SOCKS reply bytes gathered so far
    bool direct = false;                 // this attempt bypasses the proxy (http_set_proxy_bypass)
    std::string unsent;                  // what the socket did not take at once
    const char* send_failure = nullptr;  // the failure text of what is unsent

    // The body as received (in memory); empty before the header end.
    std::string_view body() const;
};

// Life of the client ------------------------------------------------------------
// Records the loop, the user agent and the hook, and starts both timers.
void http_init(platform::MessageLoop* loop, const char* user_agent, NetEventHook hook);
void http_shutdown();
void http_set_agent(const char* user_agent);
// type 0 clears host, user and password; port 0 keeps 80.
void http_set_proxy(int32_t type, const char* host, int32_t port, const char* user,
                    const char* password);
// Hosts reached without the proxy, as a no_proxy text (net/proxy_url.h);
// null or "" for none. Decided for each attempt as it starts.
void http_set_proxy_bypass(const char* list);
// Sets the watchdog period (0 only reads it); returns the period.
int http_set_tick(int milliseconds);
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
// Connections that count against the host of url: not dead, neither OK nor
// failed, with a URL holding "//", not stalled for 6 to 9 or more than 15
// watchdog ticks, whose scheme and host (their URL up to the first "/" after
// "//") begin url, ignoring case, up to the end of url's host. A secure
// transfer counts while it runs, though its state reads dead.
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

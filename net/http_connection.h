// One transaction of the HTTP client: what its owner asked for, where the
// current attempt stands, and the answer as it arrives (the response buffer
// it is). The client owns every record; owners keep a pointer and check it
// with http_is_live before each use.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "net/body_reader.h"
#include "net/request_address.h"
#include "net/response_buffer.h"
#include "net/socks_negotiation.h"
#include "net/transfer_pace.h"
#include "net/transport_state.h"

namespace net {

struct HttpConnection;

// Called once per completed attempt; 2 asks to follow a redirect.
using CompletionCallback = int (*)(HttpConnection* connection, void* user_data);

struct HttpConnection : ResponseBuffer {
    // What the owner asked for.
    std::string url;
    std::string label;
    std::string output_file_name;
    int32_t byte_limit = 0;  // 0: none
    // A page's body is kept up to here: reception ends once the body passes
    // it, and the owner judges the page too large from what came. 0: none.
    int64_t body_limit = 0;
    CompletionCallback callback = nullptr;
    void* user_data = nullptr;
    uint16_t number = 0;  // the lowest no other connection holds: the front end's row

    // The current attempt.
    RequestAddress request;  // read from `url` as the attempt starts
    bool direct = false;     // this attempt bypasses the proxy (http_set_proxy_bypass)
    uint16_t state = CS_IDLE;
    int8_t ticks = 0;    // the watchdog's count
    uint16_t flags = 0;  // method and outcome bits (net/client_codes.h)
    int socket = -1;
    uint32_t lookup_message = 0;
    int lookup_handle = 0;
    std::string address_text;  // the peer's dotted address
    sockaddr_in address{};
    SocksNegotiation socks;
    std::string unsent;                  // what the socket did not take at once
    const char* send_failure = nullptr;  // the failure text of what is unsent
    int output_file = -1;
    int64_t file_bytes = 0;  // written to output_file in this attempt
    TransferPace pace;       // net/transfer_pace.h
    bool overdue = false;    // ended by its deadline or its lowest speed
    // A kept connection (net/connection_pool.h): the attempt asked for one
    // (HTTP/1.1), it was sent on one taken from the pool, and a second try
    // after the server closed that one goes on a fresh connection.
    bool keep_alive = false;
    bool reused = false;
    bool fresh_only = false;
    BodyReader reader;  // the body of a kept connection's answer (net/body_reader.h)

    // Guards against re-entry (net/completion_policy.h says what completes).
    uint8_t redirect_count = 0;
    uint8_t hold = 0;  // set while the creator still needs the record
    bool completing = false;
    bool transfer_owned = false;  // the https service runs it
    // A HEAD the server refused, asked again as a GET of the first byte
    // whose answer ends with its header block.
    bool ranged_probe = false;
    // A Retry-After was waited out once; the wait is under way.
    bool retried_later = false;
    bool waiting_retry = false;
};

}  // namespace net

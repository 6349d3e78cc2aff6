// The answer of one attempt as it arrives: the raw block (status line,
// headers, body) kept in memory, the count of what was received, and what
// the header block said once its end came. A connection is one of these
// (net/http_connection.h); so the owner reads the fields where they always were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// An answer kept in memory stops here and fails: no page needs more, and a
// server that never stops must not exhaust memory. Downloads to a file are
// not limited.
inline constexpr int32_t kMaxAnswerInMemory = 32 * 1024 * 1024;

struct ResponseBuffer {
    std::vector<char> response;  // status line, headers, body; empty when nothing came
    int32_t received = 0;        // bytes received, headers included
    int32_t stored = 0;  // bytes of them held in `response` (a download's body goes to its file)
    bool headers_complete = false;
    int32_t body_offset = 0;
    int32_t content_length = 0;
    int64_t declared_length = -1;  // where the body ends (net/http_response.h); -1: at the close
    std::optional<std::string> last_modified;
    uint16_t status = 0;

    // The stored bytes.
    std::string_view block() const;
    // The body as received (in memory); empty before the header end.
    std::string_view body() const;
};

enum class KeepResult : uint8_t {
    Kept,          // stored; the header end is still to come, or came before
    HeadersEnded,  // stored, and the header block ended with these bytes
    TooLarge,      // not stored: the answer would pass kMaxAnswerInMemory
};

// Stores bytes read from a socket and counts them; reads the header block
// when its end arrives. The block grows in steps of 2048 bytes with 300
// bytes of headroom.
KeepResult keep_answer_bytes(ResponseBuffer& r, std::string_view bytes);

// Appends bytes and grows the block to their exact size (the https service
// hands over whole pieces); neither counts nor looks for the header end.
void append_exact(ResponseBuffer& r, std::string_view bytes);

// The received count saturates: a download to a file is not limited, and
// the count must not wrap on one larger than 2 GB.
void count_received(ResponseBuffer& r, std::size_t n);

// The header block ends at `body_offset`: status, Last-Modified and
// Content-Length are read from it (not from body bytes that came with it).
void read_header_block(ResponseBuffer& r, int32_t body_offset);

// The answer is whole without waiting for the peer to close: its body has
// reached its declared length, or it has none (a HEAD answer, 204, 304).
// A proxy or server that keeps the connection open after a complete answer
// must not hold it until the watchdog.
bool answer_whole(const ResponseBuffer& r, int64_t body_bytes, bool head);

// A new attempt starts with nothing.
void clear_answer(ResponseBuffer& r);

// Gives the block's memory back (the watchdog's for dead connections).
void release_block(ResponseBuffer& r);

}  // namespace net

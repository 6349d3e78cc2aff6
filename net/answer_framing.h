// How an answer on a persistent connection ends, read from its header
// block: at a declared length, at the last chunk of a chunked coding, with
// no body at all, or only when the peer closes; whether the connection may
// carry another request after it; and whether its body is gzip-coded.
#pragma once

#include <cstdint>
#include <string_view>

namespace net {

enum class BodyFraming : uint8_t {
    None,     // no body: a HEAD answer, 1xx, 204, 304
    Length,   // Content-Length bytes
    Chunked,  // chunked transfer coding, up to its last chunk and trailers
    Close,    // up to the peer's close: the connection cannot be kept
};

struct AnswerFraming {
    BodyFraming framing = BodyFraming::Close;
    int64_t length = 0;       // of BodyFraming::Length
    bool persistent = false;  // the server keeps the connection after this answer
    bool gzip = false;        // Content-Encoding: gzip (x-gzip)
    // Framing that cannot be trusted: the answer fails with this text, and
    // its connection is closed. Null when the framing is sound.
    const char* failure = nullptr;
};

// The framing of an answer to a request sent as HTTP/1.1. `head`: the
// request was a HEAD (its answer has no body, whatever it declares).
AnswerFraming read_framing(std::string_view header_block, bool head);

// Whether a comma-separated header value lists `token` (any case).
bool lists_token(std::string_view value, std::string_view token);

}  // namespace net

// The body of an answer on a persistent connection, from its raw bytes to
// what the owner sees: framed by its length or its chunked coding (so that
// the answer ends where it says, and a byte past its end is never taken
// for the next answer's), then inflated when it is gzip-coded and we asked
// for that. Counts, limits and progress all see the bytes that come out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/answer_framing.h"
#include "net/chunked_body.h"
#include "net/gzip_body.h"

namespace net {

struct BodyReader {
    bool active = false;  // the header block ended and the framing is read
    AnswerFraming framing;
    int64_t raw_left = 0;  // of BodyFraming::Length
    ChunkedDecoder chunked;
    bool inflating = false;
    GzipInflater gzip;
    bool framing_done = false;  // the last byte the framing declares came
    bool surplus = false;       // bytes came after it: the connection cannot be kept
    int64_t raw_used = 0;       // raw bytes that belonged to the body
    const char* failure = nullptr;
};

// The header block ended with this framing; `inflate`: a gzip body is to be
// inflated (we asked for it, and the body is kept in memory).
void begin_body(BodyReader& r, const AnswerFraming& framing, bool inflate);

// Takes raw bytes after the header block, appending the body's bytes to
// `out` as long as it stays within `out_cap`. False once the body failed
// (r.failure says why); bytes after the framing's end are dropped and noted.
bool read_body(BodyReader& r, std::string_view raw, std::string& out, std::size_t out_cap);

// The body came whole: its framing's end (for BodyFraming::Close, the
// close, `closed`), and the end of its gzip stream when it is inflated.
bool body_complete(const BodyReader& r, bool closed);

// A new attempt starts with nothing.
void reset_body(BodyReader& r);

}  // namespace net

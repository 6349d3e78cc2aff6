/*
 * Carries one response body through two stages: the framing (a length slice, the chunked decoder,
 * or every byte until close), then either gzip inflation or a plain append under a size cap.
 * begin_body starts from a reset state once the header block is read. read_body is then fed each
 * raw piece, and body_complete tells whether the body came whole. A set failure is sticky:
 * read_body returns false until reset_body.
 */
#include "net/body_reader.h"

#include <algorithm>

namespace net {

namespace {

bool failed(BodyReader& r, const char* why) {
    r.failure = why;
    return false;
}

// The framing's end came: an inflated body must have ended with it.
bool framing_ended(BodyReader& r) {
    r.framing_done = true;
    if (r.inflating && !r.gzip.ended) return failed(r, "The compressed answer is truncated");
    return true;
}

}  // namespace

void begin_body(BodyReader& r, const AnswerFraming& framing, bool inflate) {
    reset_body(r);
    r.active = true;
    r.framing = framing;
    r.raw_left = framing.framing == BodyFraming::Length ? framing.length : 0;
    // An empty body is empty whatever its coding says.
    const bool empty = framing.framing == BodyFraming::None ||
                       (framing.framing == BodyFraming::Length && framing.length == 0);
    // For an empty body framing_done is set at once, so any byte that still arrives counts as
    // surplus and no gzip header is demanded.
    r.framing_done = empty;
    r.inflating = inflate && framing.gzip && !empty;
    if (framing.failure != nullptr) {
        r.failure = framing.failure;
        return;
    }
    if (r.inflating) {
        gzip_begin(r.gzip);
        r.failure = r.gzip.failure;
    }
}

bool read_body(BodyReader& r, std::string_view raw, std::string& out, std::size_t out_cap) {
    if (r.failure != nullptr) return false;
    // An empty piece changes nothing, not even surplus.
    if (raw.empty()) return true;
    if (r.framing_done) {
        r.surplus = true;
        return true;
    }
    std::string_view coded;
    std::string dechunked;
    switch (r.framing.framing) {
        case BodyFraming::None:
            r.surplus = true;
            return true;
        case BodyFraming::Length: {
            // Example: with 10 bytes left, a 25-byte piece takes 10, marks the other 15 as
            // surplus, and brings raw_left to 0, which ends the framing below.
            const std::size_t take =
                static_cast<std::size_t>(std::min<int64_t>(r.raw_left, std::ssize(raw)));
            coded = raw.substr(0, take);
            r.raw_left -= static_cast<int64_t>(take);
            r.raw_used += static_cast<int64_t>(take);
            if (take < raw.size()) r.surplus = true;
            break;
        }
        case BodyFraming::Chunked: {
            const std::size_t used = decode_chunked(r.chunked, raw, dechunked);
            r.raw_used += static_cast<int64_t>(used);
            if (chunked_failed(r.chunked)) return failed(r, r.chunked.failure);
            if (used < raw.size()) r.surplus = true;
            coded = dechunked;
            break;
        }
        case BodyFraming::Close:
            coded = raw;
            r.raw_used += std::ssize(raw);
            break;
    }
    if (r.inflating) {
        if (!gzip_inflate(r.gzip, coded, out, out_cap)) return failed(r, r.gzip.failure);
    } else {
        // The whole piece is refused when it would pass the cap, so out keeps only what fit
        // before.
        if (out.size() + coded.size() > out_cap) return failed(r, "Answer too large");
        out.append(coded);
    }
    const bool ended = (r.framing.framing == BodyFraming::Length && r.raw_left == 0) ||
                       (r.framing.framing == BodyFraming::Chunked && chunked_done(r.chunked));
    if (ended) return framing_ended(r);
    return true;
}

bool body_complete(const BodyReader& r, bool closed) {
    if (!r.active || r.failure != nullptr) return false;
    // A Close body never calls framing_ended, so its gzip end is checked only here, and a short
    // stream reads as incomplete rather than failed.
    const bool framed = r.framing_done || (closed && r.framing.framing == BodyFraming::Close);
    return framed && (!r.inflating || r.gzip.ended);
}

void reset_body(BodyReader& r) {
    r.active = false;
    r.framing = {};
    r.raw_left = 0;
    r.chunked = {};
    r.inflating = false;
    r.gzip.stream.reset();
    r.gzip.ended = false;
    r.gzip.failure = nullptr;
    r.framing_done = false;
    r.surplus = false;
    r.raw_used = 0;
    r.failure = nullptr;
}

}  // namespace net

// Answers come from any server: reading the status, Last-Modified,
// Content-Length, Retry-After and a redirect's target must hold for any bytes, and the
// header end searched read by read (one byte per read, and the client's 252)
// must be where a search of the whole block so far finds it. On a kept
// connection the bytes are one answer after another: each body, framed
// (chunked, gzip) read by read, ends where its framing says whatever the
// reads, stays within its cap, and takes no byte of the answer after it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/body_reader.h"
#include "net/http_response.h"

namespace {

void arriving_in_pieces(std::string_view answer, std::size_t piece) {
    std::size_t have = 0;
    while (have < answer.size()) {
        const std::size_t before = have;
        have = std::min(answer.size(), have + piece);
        std::string_view block = answer.substr(0, have);
        long found = net::find_body_offset_after(block, before);
        if (found != net::find_body_offset(block)) __builtin_trap();
        if (found >= 0) return;
    }
}

constexpr std::size_t kCap = std::size_t{1} << 20;

struct Framed {
    std::string body;
    bool ok = true;
    bool done = false;
    int64_t used = 0;
};

Framed frame(std::string_view header, std::string_view rest, std::size_t piece) {
    net::BodyReader r;
    net::begin_body(r, net::read_framing(header, false), true);
    Framed f;
    for (std::size_t at = 0; at < rest.size() && f.ok && !r.framing_done; at += piece) {
        f.ok = net::read_body(r, rest.substr(at, piece), f.body, kCap);
        if (f.body.size() > kCap) __builtin_trap();
    }
    f.ok = f.ok && r.failure == nullptr;
    f.done = r.framing_done;
    f.used = r.raw_used;
    if (f.used < 0 || f.used > static_cast<int64_t>(rest.size())) __builtin_trap();
    // A length-framed body that is not inflated is its bytes exactly.
    if (f.ok && f.done && !r.inflating && r.framing.framing == net::BodyFraming::Length &&
        static_cast<int64_t>(f.body.size()) != r.framing.length)
        __builtin_trap();
    return f;
}

// Up to three answers on one connection, each framed in reads of one byte
// and of 252: both must agree.
void answers_on_one_connection(std::string_view stream) {
    for (int n = 0; n < 3 && !stream.empty(); ++n) {
        const long end = net::find_body_offset(stream);
        if (end < 0) return;
        const std::string_view header = stream.substr(0, static_cast<std::size_t>(end));
        const std::string_view rest = stream.substr(static_cast<std::size_t>(end));
        const Framed by_byte = frame(header, rest, 1);
        const Framed by_read = frame(header, rest, 252);
        if (by_byte.ok != by_read.ok || by_byte.done != by_read.done) __builtin_trap();
        if (by_byte.ok && (by_byte.body != by_read.body || by_byte.used != by_read.used))
            __builtin_trap();
        if (!by_read.ok || !by_read.done) return;
        stream = rest.substr(static_cast<std::size_t>(by_read.used));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view answer(reinterpret_cast<const char*>(data), size);
    arriving_in_pieces(answer, 1);
    arriving_in_pieces(answer, 252);
    answers_on_one_connection(answer);
    int status = net::parse_status(answer);
    if (status < 0 || status > 0xFFFF) __builtin_trap();
    std::optional<std::string> modified = net::parse_last_modified(answer);
    if (modified && modified->size() > net::kMaxLastModified) __builtin_trap();
    if (net::parse_content_length(answer) < 0) __builtin_trap();
    // A wait asked for is never negative, whatever the date or number.
    for (const int64_t now : {int64_t{0}, int64_t{1} << 40}) {
        const std::optional<int64_t> wait = net::retry_after_seconds(answer, now);
        if (wait && *wait < 0) __builtin_trap();
    }
    for (const char* url : {"http://h/dir/a.html", "http://h", "http://h/POST /cgi/f $HTTPq=1"}) {
        std::optional<std::string> target = net::redirect_target(answer, url);
        if (target && (target->size() > net::kMaxLocation || *target == url)) __builtin_trap();
    }
    return 0;
}

// Answers come from any server: reading the status, Last-Modified,
// Content-Length, Retry-After and a redirect's target must hold for any bytes, and the
// header end searched read by read (one byte per read, and the client's 252)
// must be where a search of the whole block so far finds it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view answer(reinterpret_cast<const char*>(data), size);
    arriving_in_pieces(answer, 1);
    arriving_in_pieces(answer, 252);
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

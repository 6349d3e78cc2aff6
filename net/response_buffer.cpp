#include "net/response_buffer.h"

#include <algorithm>
#include <climits>

#include "net/http_response.h"

namespace net {

namespace {

constexpr std::size_t kGrowthStep = 2048;
constexpr std::size_t kHeadroom = 300;

}  // namespace

std::string_view ResponseBuffer::block() const {
    if (response.empty() || stored <= 0) return {};
    return {response.data(), std::min(response.size(), static_cast<std::size_t>(stored))};
}

std::string_view ResponseBuffer::body() const {
    if (!headers_complete || response.empty() || body_offset > stored) return {};
    return {response.data() + body_offset, static_cast<std::size_t>(stored - body_offset)};
}

KeepResult keep_answer_bytes(ResponseBuffer& r, std::string_view bytes) {
    if (bytes.empty()) return KeepResult::Kept;
    if (r.stored + static_cast<int64_t>(bytes.size()) > kMaxAnswerInMemory)
        return KeepResult::TooLarge;
    const std::size_t before = static_cast<std::size_t>(r.stored);
    const std::size_t needed = before + kHeadroom + bytes.size();
    if (r.response.size() < needed) {
        std::size_t want = r.response.size();
        while (want < needed) want += kGrowthStep;
        r.response.resize(want, 0);
    }
    std::copy(bytes.begin(), bytes.end(), r.response.begin() + r.stored);
    r.stored += static_cast<int32_t>(bytes.size());
    count_received(r, bytes.size());
    if (r.headers_complete) return KeepResult::Kept;
    // The bytes before these were searched already without finding the end.
    const long offset = find_body_offset_after(r.block(), before);
    if (offset < 0) return KeepResult::Kept;
    read_header_block(r, static_cast<int32_t>(offset));
    return KeepResult::HeadersEnded;
}

void append_exact(ResponseBuffer& r, std::string_view bytes) {
    r.response.resize(static_cast<std::size_t>(r.stored) + bytes.size());
    std::copy(bytes.begin(), bytes.end(), r.response.begin() + r.stored);
    r.stored += static_cast<int32_t>(bytes.size());
}

void count_received(ResponseBuffer& r, std::size_t n) {
    const int64_t total = static_cast<int64_t>(r.received) + static_cast<int64_t>(n);
    r.received = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

void read_header_block(ResponseBuffer& r, int32_t body_offset) {
    // Only the header block: a body that happens to hold "Content-Length:"
    // (it came in the same read) must not set the answer's length.
    const std::string_view block =
        r.block().substr(0, static_cast<std::size_t>(std::max<int32_t>(body_offset, 0)));
    r.headers_complete = true;
    r.body_offset = body_offset;
    r.status = static_cast<uint16_t>(parse_status(block));
    r.last_modified = parse_last_modified(block);
    r.content_length = parse_content_length(block);
    r.declared_length = declared_length(block);
}

bool answer_whole(const ResponseBuffer& r, int64_t body_bytes, bool head) {
    if (!r.headers_complete) return false;
    if (head || r.status == 204 || r.status == 304) return true;
    return r.declared_length >= 0 && body_bytes >= r.declared_length;
}

void clear_answer(ResponseBuffer& r) {
    std::vector<char>().swap(r.response);
    r.received = 0;
    r.stored = 0;
    r.headers_complete = false;
    r.body_offset = 0;
    r.content_length = 0;
    r.declared_length = -1;
    r.last_modified.reset();
    r.status = 0;
}

void release_block(ResponseBuffer& r) {
    std::vector<char>().swap(r.response);
    r.stored = 0;
}

}  // namespace net

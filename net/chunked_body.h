// The chunked transfer coding, decoded as its bytes arrive: chunk-size
// lines (with any extensions), the chunks' data, the last chunk and the
// trailer lines. Each malformed or hostile shape fails at once, so that no
// answer waits on a line that never ends or on a size that cannot be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// A chunk-size line (size and extensions) or a trailer line longer than
// this fails; so do trailers longer than kMaxChunkTrailers in all, and a
// chunk size past kMaxChunkSize.
inline constexpr std::size_t kMaxChunkLine = 4096;
inline constexpr std::size_t kMaxChunkTrailers = 16384;
inline constexpr uint64_t kMaxChunkSize = uint64_t{1} << 40;

struct ChunkedDecoder {
    enum class Step : uint8_t {
        Size,       // hex digits of the size
        Extension,  // after the size, up to the end of the line
        Data,       // `remaining` bytes of the chunk
        DataEnd,    // the CRLF after a chunk's data
        Trailer,    // a trailer line, or the blank line that ends the coding
        Done,
        Failed,
    };
    Step step = Step::Size;
    uint64_t remaining = 0;
    std::size_t line_bytes = 0;  // of the current size or trailer line
    std::size_t trailer_bytes = 0;
    bool has_digits = false;
    bool saw_cr = false;
    const char* failure = nullptr;  // set on Step::Failed
};

// Decodes `raw`, appending the chunks' data to `out`. Returns how many of
// the raw bytes belong to the coding: all of them, unless it ended (Done)
// or failed with some left over.
std::size_t decode_chunked(ChunkedDecoder& d, std::string_view raw, std::string& out);

inline bool chunked_done(const ChunkedDecoder& d) {
    return d.step == ChunkedDecoder::Step::Done;
}
inline bool chunked_failed(const ChunkedDecoder& d) {
    return d.step == ChunkedDecoder::Step::Failed;
}

}  // namespace net

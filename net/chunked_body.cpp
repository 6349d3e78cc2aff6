/*
 * Decodes the chunked transfer coding incrementally. All parse state lives in ChunkedDecoder, so a
 * size line or a chunk split across calls resumes where it stopped. decode_chunked walks raw byte
 * by byte through the steps, copies chunk data in bulk, and stops at Done or Failed, returning how
 * many bytes it consumed. Whatever lies past the final blank line is left to the caller.
 */
#include "net/chunked_body.h"

#include <algorithm>

namespace net {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void fail(ChunkedDecoder& d, const char* why) {
    d.step = ChunkedDecoder::Step::Failed;
    d.failure = why;
}

// A size line ended: a chunk's data follows, or the trailers after the last.
void size_line_ended(ChunkedDecoder& d) {
    if (!d.has_digits) {
        fail(d, "A chunk-size line without a size");
        return;
    }
    d.line_bytes = 0;
    d.has_digits = false;
    // A size of zero is the last chunk; "1A" instead leaves 26 bytes of Data.
    d.step = d.remaining == 0 ? ChunkedDecoder::Step::Trailer : ChunkedDecoder::Step::Data;
}

// One byte of a line (a size line's or a trailer's): true when it ended it.
// A bare LF ends a line as CRLF does; a CR anywhere else is no line's.
bool line_byte(ChunkedDecoder& d, char c) {
    if (c == '\n') {
        d.saw_cr = false;
        return true;
    }
    if (d.saw_cr) {
        fail(d, "A stray CR in a chunk-size line");
        return false;
    }
    if (c == '\r') {
        d.saw_cr = true;
        return false;
    }
    if (++d.line_bytes > kMaxChunkLine) fail(d, "A chunk-size line without end");
    return false;
}

}  // namespace

std::size_t decode_chunked(ChunkedDecoder& d, std::string_view raw, std::string& out) {
    using Step = ChunkedDecoder::Step;
    std::size_t i = 0;
    while (i < raw.size() && d.step != Step::Done && d.step != Step::Failed) {
        const char c = raw[i];
        switch (d.step) {
            case Step::Size: {
                const int v = hex_value(c);
                if (v >= 0 && !d.saw_cr) {
                    // Checked before the shift so the value never passes 64 bits; the largest size
                    // it lets through is 2^40 + 15.
                    if (d.remaining > (kMaxChunkSize >> 4)) {
                        fail(d, "A chunk size too large");
                        break;
                    }
                    d.remaining = (d.remaining << 4) | static_cast<uint64_t>(v);
                    d.has_digits = true;
                    if (++d.line_bytes > kMaxChunkLine) fail(d, "A chunk-size line without end");
                    ++i;
                    break;
                }
                // The line counter keeps running into the extension, so the size and the extension
                // together are held to kMaxChunkLine.
                if (c == ';' || c == ' ' || c == '\t') {
                    d.step = Step::Extension;
                    break;  // the extension step takes this byte
                }
                ++i;
                if (line_byte(d, c)) {
                    size_line_ended(d);
                } else if (d.step == Step::Size && !d.saw_cr) {
                    fail(d, "A chunk size that is not hexadecimal");
                }
                break;
            }
            case Step::Extension:
                ++i;
                if (line_byte(d, c)) size_line_ended(d);
                break;
            case Step::Data: {
                const std::size_t take =
                    static_cast<std::size_t>(std::min<uint64_t>(d.remaining, raw.size() - i));
                out.append(raw.data() + i, take);
                i += take;
                d.remaining -= take;
                if (d.remaining == 0) d.step = Step::DataEnd;
                break;
            }
            case Step::DataEnd:
                ++i;
                // Accepts CRLF or a bare LF; a second CR or any data byte here fails.
                if (c == '\r' && !d.saw_cr) {
                    d.saw_cr = true;
                } else if (c == '\n') {
                    d.saw_cr = false;
                    d.step = Step::Size;
                } else {
                    fail(d, "A chunk longer than its size");
                }
                break;
            case Step::Trailer: {
                ++i;
                // A CR does not count in line_bytes, so before is 0 only on a line with nothing
                // before its end, which is the blank line.
                const std::size_t before = d.line_bytes;
                if (!line_byte(d, c)) {
                    // The Failed check keeps the stray-CR text from being overwritten.
                    if (d.step != Step::Failed && ++d.trailer_bytes > kMaxChunkTrailers)
                        fail(d, "Chunked trailers without end");
                    break;
                }
                d.line_bytes = 0;
                if (before == 0) d.step = Step::Done;  // the blank line
                break;
            }
            case Step::Done:
            case Step::Failed:
                break;
        }
    }
    return i;
}

}  // namespace net

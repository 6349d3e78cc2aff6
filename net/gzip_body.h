// A gzip-coded body inflated as it arrives, through zlib's streaming
// inflate. The inflated bytes go to the caller piece by piece, so that what
// one read brings can be held to the answer's cap before more is made.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace net {

struct GzipStreamEnd {
    void operator()(z_stream* z) const;
};

struct GzipInflater {
    std::unique_ptr<z_stream, GzipStreamEnd> stream;
    bool ended = false;             // the gzip stream's end came; what follows is ignored
    const char* failure = nullptr;  // damaged data, or zlib could not start
};

// Starts a new stream (a restart drops the old one).
void gzip_begin(GzipInflater& g);

// Inflates `coded`, appending to `out` until it would pass `out_cap` bytes;
// false when the data is damaged or the cap was reached (failure says which).
bool gzip_inflate(GzipInflater& g, std::string_view coded, std::string& out, std::size_t out_cap);

}  // namespace net

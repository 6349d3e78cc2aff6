#include "net/gzip_body.h"

#include <array>

namespace net {

namespace {

constexpr int kGzipWindow = 15 + 16;  // a gzip header, not zlib's own
constexpr std::size_t kPiece = 16384;

}  // namespace

void GzipStreamEnd::operator()(z_stream* z) const {
    inflateEnd(z);
    delete z;  // NOLINT(cppcoreguidelines-owning-memory): zlib's record, owned by this deleter
}

void gzip_begin(GzipInflater& g) {
    g.stream.reset();
    g.ended = false;
    g.failure = nullptr;
    auto z = std::make_unique<z_stream>();
    if (inflateInit2(z.get(), kGzipWindow) != Z_OK) {
        g.failure = "The compressed answer could not be inflated";
        return;
    }
    g.stream.reset(z.release());
}

bool gzip_inflate(GzipInflater& g, std::string_view coded, std::string& out, std::size_t out_cap) {
    if (g.failure != nullptr) return false;
    if (g.ended || coded.empty()) return true;
    z_stream& z = *g.stream;
    // zlib's input is not const, though inflate never writes it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));  // NOLINT
    z.avail_in = static_cast<uInt>(coded.size());
    std::array<char, kPiece> piece{};
    // A full piece may leave more inside zlib though the input is used up.
    bool more = true;
    while (more && !g.ended) {
        const uInt before = z.avail_in;
        z.next_out = reinterpret_cast<Bytef*>(piece.data());  // NOLINT
        z.avail_out = static_cast<uInt>(piece.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        const std::size_t made = piece.size() - z.avail_out;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            g.failure = "The compressed answer is damaged";
            return false;
        }
        if (out.size() + made > out_cap) {
            g.failure = "Answer too large";
            return false;
        }
        out.append(piece.data(), made);
        if (result == Z_STREAM_END) g.ended = true;
        more = (z.avail_in > 0 || z.avail_out == 0) && (made > 0 || z.avail_in != before);
    }
    return true;
}

}  // namespace net

#include "project/packed_text_file.h"

#include <zlib.h>

#include "core/text_file.h"

namespace project {

namespace {

uint32_t read_u32(const std::string& bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// zlib cannot expand a stream by more than about 1032 to 1.
constexpr int64_t kMaxRatio = 1032;

}  // namespace

bool is_packed(const std::string& bytes) {
    return bytes.size() >= 4 && read_u32(bytes, 0) == kPackedMagic;
}

std::string pack_text(const std::string& text) {
    uLongf bound = compressBound(static_cast<uLong>(text.size()));
    std::string out;
    put_u32(out, kPackedMagic);
    put_u32(out, static_cast<uint32_t>(text.size()));
    out.resize(8 + bound);
    uLongf used = bound;
    if (compress2(reinterpret_cast<Bytef*>(out.data() + 8), &used,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  9) != Z_OK) {
        return {};
    }
    out.resize(8 + used);
    return out;
}

std::optional<std::string> unpack_text(const std::string& bytes) {
    if (!is_packed(bytes) || bytes.size() < 8) return std::nullopt;
    auto stated = static_cast<int32_t>(read_u32(bytes, 4));
    const int64_t stream = static_cast<int64_t>(bytes.size()) - 8;
    if (stated < 0 || stated > kMaxUnpackedText || stated > (stream + 64) * kMaxRatio)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(stated), '\0');
    uLongf size = static_cast<uLongf>(stated);
    // uncompress wants a non-null target even for an empty text.
    Bytef empty = 0;
    Bytef* target = stated > 0 ? reinterpret_cast<Bytef*>(text.data()) : &empty;
    int result = uncompress(target, &size, reinterpret_cast<const Bytef*>(bytes.data() + 8),
                            static_cast<uLong>(stream));
    if (result != Z_OK || size != static_cast<uLongf>(stated)) return std::nullopt;
    return text;
}

std::vector<std::string> packed_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\r', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end;
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
    }
    return lines;
}

bool write_packed_file(const std::string& path, const std::string& text) {
    std::string packed = pack_text(text);
    if (packed.empty()) return false;
    core::AtomicFile file(path);
    file.write(packed);
    return file.commit();
}

}  // namespace project

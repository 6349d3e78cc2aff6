// The packed form of a text file: the magic 0x01E76A1A and the unpacked
// length (both 32-bit little-endian), then a zlib stream of the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace project {

inline constexpr uint32_t kPackedMagic = 0x01E76A1A;

// Largest text we agree to unpack. A stated length is never trusted beyond
// what the stream could hold.
inline constexpr int64_t kMaxUnpackedText = int64_t{64} * 1024 * 1024;

// True when the bytes begin with the magic.
bool is_packed(const std::string& bytes);

// The packed form of text (zlib level 9).
std::string pack_text(const std::string& text);

// The text of a packed file; nothing when the bytes are not packed, the
// stated length is negative or beyond reason, or the stream is damaged.
std::optional<std::string> unpack_text(const std::string& bytes);

// The lines of an unpacked text: a line ends at a CR, and the CR and LF
// characters after it are skipped.
std::vector<std::string> packed_lines(const std::string& text);

// Writes text packed to path; false when the file cannot be written.
bool write_packed_file(const std::string& path, const std::string& text);

}  // namespace project

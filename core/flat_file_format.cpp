/*
 * Writes the flat-file store's header, index entries, put records and remove records at a
 * ByteBuffer's write cursor, and reads one index entry back from raw bytes. A put record is its
 * size and data followed by a trailer with the same layout as an index entry.
 */
#include "core/flat_file_format.h"

#include <cstring>

#include "core/file_io.h"

namespace core {

namespace {

// A key goes out as its bytes plus one 0 byte, so a key must not contain a 0 byte if it is to read
// back whole.
void put_key(ByteBuffer& out, std::string_view key) {
    out.Write_Bytes(key.data(), static_cast<int32_t>(key.size()));
    const char zero = 0;
    out.Write_Bytes(&zero, 1);
}

}  // namespace

void put_flat_header(ByteBuffer& out, int32_t count, int32_t index_size) {
    out.Write_Int(kFlatMagic);
    out.Write_Int(count);
    out.Write_Int(index_size);
}

void put_index_entry(ByteBuffer& out, int32_t offset, int32_t size, int32_t time_stamp,
                     std::string_view key) {
    out.Write_Int(offset);
    out.Write_Int(size);
    out.Write_Int(time_stamp);
    put_key(out, key);
    out.Write_Int(kFlatEndMark);
}

void put_put_record(ByteBuffer& out, int32_t offset, const void* data, int32_t size,
                    int32_t time_stamp, std::string_view key) {
    out.Write_Int(size);
    out.Write_Bytes(data, size);
    put_index_entry(out, offset, size, time_stamp, key);
}

void put_remove_record(ByteBuffer& out, std::string_view key) {
    out.Write_Int(kFlatRemoveMark);
    out.Write_Int(kFlatEndMark);
    put_key(out, key);
    out.Write_Int(kFlatEndMark);
}

int64_t parse_index_entry(const char* bytes, int64_t n, FlatEntryFields& out) {
    if (n < kFlatMinEntry) return 0;
    const char* key = bytes + 12;
    // The search covers only the bytes after the three integers; an empty key has its 0 byte right
    // at bytes + 12.
    const void* zero = std::memchr(key, 0, static_cast<std::size_t>(n - 12));
    if (zero == nullptr) return 0;
    auto key_length = static_cast<int64_t>(static_cast<const char*>(zero) - key);
    // Key "ab" gives 12 + 2 + 1 + 4 = 19 bytes; the empty key gives 17, which is kFlatMinEntry.
    int64_t length = 12 + key_length + 1 + 4;
    // The 0 byte may lie within the last four bytes, so the full length is checked before the end
    // mark is read.
    if (length > n || read_le32(key + key_length + 1) != kFlatEndMark) return 0;
    out.offset = read_le32(bytes);
    out.size = read_le32(bytes + 4);
    out.time_stamp = read_le32(bytes + 8);
    out.key = std::string_view(key, static_cast<std::size_t>(key_length));
    return length;
}

}  // namespace core

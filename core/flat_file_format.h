// The byte layout of a flat-file store. All integers are 32-bit little-endian,
// texts end with a 0 byte.
//
//   header        magic 111, index entry count, index block size
//   index block   per record, in key order: data offset, data size,
//                 time stamp, key, end mark
//   data          the indexed records' bytes, back to back
//   log           put and remove records appended since, in order:
//     put         n (>= 1), n data bytes, data offset, n, time stamp, key,
//                 end mark
//     remove      -1, end mark, key, end mark
#pragma once

#include <cstdint>
#include <string_view>

#include "core/t_string.h"

namespace core {

inline constexpr int32_t kFlatMagic = 111;
inline constexpr int32_t kFlatEndMark = 0x0ABCDEF0;
inline constexpr int32_t kFlatRemoveMark = -1;
inline constexpr int32_t kFlatHeaderSize = 12;
// Smallest index entry and smallest put trailer: three integers, an empty
// key, the end mark.
inline constexpr int32_t kFlatMinEntry = 17;

// Each appends its bytes at the buffer's write cursor.
void put_flat_header(ByteBuffer& out, int32_t count, int32_t index_size);
void put_index_entry(ByteBuffer& out, int32_t offset, int32_t size, int32_t time_stamp,
                     std::string_view key);
void put_put_record(ByteBuffer& out, int32_t offset, const void* data, int32_t size,
                    int32_t time_stamp, std::string_view key);
void put_remove_record(ByteBuffer& out, std::string_view key);

// An index entry or put trailer read back; the key points into the bytes it
// was read from.
struct FlatEntryFields {
    int32_t offset = 0;
    int32_t size = 0;
    int32_t time_stamp = 0;
    std::string_view key;
};

// The index entry at the start of [bytes, bytes + n): its length, or 0 when
// it is cut off or its end mark is wrong.
int64_t parse_index_entry(const char* bytes, int64_t n, FlatEntryFields& out);

}  // namespace core

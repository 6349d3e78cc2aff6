/*
 * Builds store images byte by byte, reads a store back into a map, and runs code in a forked
 * child. le32 writes every integer as 4 little-endian bytes. A header is 111, the count and the
 * index size. An index entry is offset, size, stamp, the key with its 0 byte, and kMark. A put
 * record is its size, its data and an index entry. A remove record puts -1 and kMark before the
 * key and kMark after it.
 */
#include "tests/core/flat_file_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

namespace flat_test {

std::string le32(int32_t v) {
    // Shifting the unsigned copy keeps the shifts defined for negative values, so -2 becomes FE FF
    // FF FF.
    auto u = static_cast<uint32_t>(v);
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(u >> (8 * i));
    return s;
}

std::string header(int32_t count, int32_t index_size) {
    return le32(111) + le32(count) + le32(index_size);
}

std::string index_entry(int32_t offset, int32_t size, int32_t time_stamp, std::string_view key) {
    return le32(offset) + le32(size) + le32(time_stamp) + std::string(key) + '\0' + le32(kMark);
}

std::string put_record(int64_t pos, std::string_view data, int32_t time_stamp,
                       std::string_view key) {
    auto n = static_cast<int32_t>(data.size());
    // The 4-byte size comes first, so the data starts at pos + 4. For "CCC" put at 54, the entry
    // holds offset 58.
    return le32(n) + std::string(data) +
           index_entry(static_cast<int32_t>(pos + 4), n, time_stamp, key);
}

std::string remove_record(std::string_view key) {
    return le32(-1) + le32(kMark) + std::string(key) + '\0' + le32(kMark);
}

std::string compacted(const Contents& records, int32_t time_stamp) {
    int32_t index_size = 0;
    // Each entry is 12 bytes of integers, the key, its 0 byte and a 4-byte mark. For {a:"AAAA",
    // b:"BB"} that is 36 bytes, so data starts at 48, b's at 52, and the image ends at 54.
    for (const auto& [key, value] : records)
        index_size += 12 + static_cast<int32_t>(key.size()) + 5;
    std::string index;
    std::string data;
    int32_t offset = 12 + index_size;
    for (const auto& [key, value] : records) {
        index += index_entry(offset, static_cast<int32_t>(value.size()), time_stamp, key);
        data += value;
        offset += static_cast<int32_t>(value.size());
    }
    return header(static_cast<int32_t>(records.size()), index_size) + index + data;
}

Contents contents(const core::FlatFile& store) {
    Contents result;
    core::ByteBuffer buffer;
    for (core::FlatHandle h = store.First(); !h.Is_Null(); h = store.Next(h)) {
        EXPECT_TRUE(store.Get(h, buffer)) << store.Key(h);
        // A record with no data can leave Data null, and a std::string cannot be built from a null
        // pointer.
        result[store.Key(h)] = std::string(buffer.Data() != nullptr ? buffer.Data() : "",
                                           static_cast<std::size_t>(buffer.Write_Pos()));
    }
    return result;
}

core::FlatHandle put(core::FlatFile& store, const std::string& key, const std::string& value) {
    return store.Put(key.c_str(), value.data(), static_cast<int32_t>(value.size()));
}

// The child ends through _exit with the body's result, with 98 when it throws, so no destructor or
// test teardown runs there. The parent gets -1 when the fork fails, the wait fails, or the child
// was killed by a signal.
int run_in_child(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int status = 99;
        try {
            status = body();
        } catch (...) {
            status = 98;
        }
        ::_exit(status);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace flat_test

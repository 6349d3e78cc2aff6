// Shared pieces of the flat-file store tests: file images written by hand
// (so the store's own writer is checked against the layout, not against
// itself), the store's contents as a map, and a child process for crashes
// and full disks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/flat_file.h"
#include "tests/support/data_dir_test.h"

namespace flat_test {

using Contents = std::map<std::string, std::string>;

inline constexpr const char* kStore = "store.dat";
inline constexpr int32_t kMark = 0x0ABCDEF0;

std::string le32(int32_t v);
std::string header(int32_t count, int32_t index_size);
std::string index_entry(int32_t offset, int32_t size, int32_t time_stamp, std::string_view key);
// A put record appended at file position pos: its data offset is pos + 4.
std::string put_record(int64_t pos, std::string_view data, int32_t time_stamp,
                       std::string_view key);
std::string remove_record(std::string_view key);
// A compacted store image of the given records, all stamped time_stamp.
std::string compacted(const Contents& records, int32_t time_stamp);

// Every record in key order, read through First/Next/Key/Get.
Contents contents(const core::FlatFile& store);
core::FlatHandle put(core::FlatFile& store, const std::string& key, const std::string& value);

// Runs body in a forked child and returns its exit status (-1 when it did not
// exit normally). The child never returns into the test.
int run_in_child(const std::function<int()>& body);

class FlatFileTest : public test_support::DataDirTest {};

}  // namespace flat_test

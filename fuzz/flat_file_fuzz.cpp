// Store files come from disk, where a crash, a full disk or another program
// may have left anything. Loading must keep what is intact, and what it kept
// must come back the same after the store compacts itself on close.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/flat_file.h"
#include "core/log.h"

namespace {

using Records = std::vector<std::pair<std::string, std::string>>;

// One scratch directory per process, on a memory file system when there is
// one, so that compaction's flush to the device costs nothing.
class Scratch {
  public:
    Scratch() {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/dravonel-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        store_ = dir_ + "/store.dat";
    }
    ~Scratch() {
        std::remove(store_.c_str());
        std::remove((store_ + core::FlatFile::kTempSuffix).c_str());
        ::rmdir(dir_.c_str());
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const char* store() const { return store_.c_str(); }

  private:
    std::string dir_;
    std::string store_;
};

Records walk(const core::FlatFile& store) {
    Records records;
    core::ByteBuffer data;
    for (core::FlatHandle h = store.First(); !h.Is_Null(); h = store.Next(h)) {
        const char* key = store.Key(h);
        if (key == nullptr || !store.Get(h, data) || store.Find(key) != h) __builtin_trap();
        if (!records.empty() && records.back().first >= key) __builtin_trap();
        records.emplace_back(key, std::string(data.Data() != nullptr ? data.Data() : "",
                                              static_cast<std::size_t>(data.Write_Pos())));
    }
    if (records.size() != static_cast<std::size_t>(store.Count())) __builtin_trap();
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    core::set_logging_off(true);
    FILE* file = std::fopen(scratch.store(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    Records kept;
    {
        core::FlatFile store;
        store.Open(scratch.store(), true, false);
        if (!store.Consistent()) __builtin_trap();
        walk(store);
        // A change after whatever damage loading stopped at.
        store.Put("fuzz", "data", 4);
        store.Remove(store.First());
        if (!store.Consistent()) __builtin_trap();
        kept = walk(store);
        store.Close();
        if (store.Write_Failed()) __builtin_trap();
    }
    core::FlatFile again;
    again.Open(scratch.store(), true, false);
    if (again.Load_Damaged() || walk(again) != kept) __builtin_trap();
    return 0;
}

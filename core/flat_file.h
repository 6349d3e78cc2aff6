// FlatFile: a small persistent key/value store in one file ("files.dat",
// "IgnoreFil.dat"). Keys live in memory in key order; record data stays in
// the file and is read when asked for. Every change is one record appended
// to the file, and closing rewrites the file compactly through a temporary
// file. Loading and compaction are step functions with a progress value so
// that a caller can spread them over several calls.
//
// Durability: an append reaches the file before a call returns, so a crash
// loses nothing that was reported as stored; compaction replaces the file by
// renaming a finished copy over it, so the old or the new file is always
// whole. Loading stops at the first damaged record and keeps what precedes
// it; later changes are appended in place of the damage.
#pragma once

#include <cstdint>
#include <optional>

#include "core/file_io.h"
#include "core/flat_file_index.h"
#include "core/t_string.h"

namespace core {

// Names one record: its entry's identity and three check words. The all-zero
// handle stands for "no record".
struct FlatHandle {
    uint32_t identity = 0;
    uint32_t check1 = 0;
    uint32_t check2 = 0;
    uint32_t check3 = 0;

    static FlatHandle For(uint32_t identity);
    bool Is_Null() const { return identity == 0 && check1 == 0 && check2 == 0 && check3 == 0; }
    // The check words match the identity.
    bool Checks_Out() const;
    bool operator==(const FlatHandle& other) const = default;
};
static_assert(sizeof(FlatHandle) == 16);

class FlatFile {
  public:
    static constexpr const char* kOpenFailed = "File creation failed. Check R/W attributes.";
    static constexpr const char* kTempSuffix = "__TMP";

    FlatFile() = default;
    // Releases the store without compacting; the file's log holds every
    // change, so nothing is lost.
    ~FlatFile();
    FlatFile(const FlatFile&) = delete;
    FlatFile& operator=(const FlatFile&) = delete;

    // Opens (or, when absent or not a store, creates) the store. Without
    // create_new the whole store is loaded; with it only the header is read
    // and the caller runs Load_Step until it returns false. Raises tExc
    // kOpenFailed (level kExcStore) when the file can be neither opened nor
    // created. Handles are always checked against the live entries, so
    // validate_handles only records the caller's wish.
    void Open(const char* name, bool validate_handles, bool create_new);
    // One step of loading; true while more remain. Progress runs 0 to 1.
    bool Load_Step();

    // A new record; the all-zero handle when the key exists already or the
    // record could not be written (then Write_Failed() is true and neither
    // the store nor its file has changed). A null key is the empty key. The
    // log has no form for a record without data: such a record is written by
    // the next compaction only.
    FlatHandle Put(const char* key, const void* data, int32_t size);
    FlatHandle Find(const char* key) const;
    // The record's data in buffer (reset first); false for a bad handle or a
    // file that cannot be read.
    bool Get(FlatHandle handle, ByteBuffer& buffer) const;
    // Removes the record; false for a bad handle or when the removal could not
    // be written (Write_Failed(); the record stays).
    bool Remove(FlatHandle handle);
    // The record's key; nullptr for a bad handle.
    const char* Key(FlatHandle handle) const;
    // When the record was stored (seconds); 0 for a bad handle.
    int32_t Time_Stamp(FlatHandle handle) const;
    // Key order. Take the next handle before removing the current record.
    FlatHandle First() const;
    FlatHandle Next(FlatHandle handle) const;

    // One step of compaction; true while more remain. A compaction that
    // cannot write its copy is abandoned, the file left as it was and
    // Write_Failed() set.
    bool Compact_Step();
    // Finishes loading, compacts unless nothing changed since the last
    // compaction of this store object, closes the file, releases every entry.
    void Close();

    float Progress() const { return progress_; }
    bool Is_Open() const { return file_.Is_Open(); }
    int32_t Count() const { return index_.Count(); }
    int64_t Data_Bytes() const { return data_bytes_; }
    // Size of the store's file in bytes (0 when closed).
    int64_t File_Size() const;
    // The last Put, Remove or compaction (also the one run by Close) could not
    // write its file.
    bool Write_Failed() const { return write_failed_; }
    // Loading met a damaged or impossible record and stopped there.
    bool Load_Damaged() const { return load_damaged_; }
    bool Validates_Handles() const { return validate_handles_; }
    const char* Name() const { return name_.Text(); }
    // Index and counters agree; for tests and fuzzing.
    bool Consistent() const;

  private:
    enum class LoadStep { kHeader, kIndex, kScanStart, kScan, kRebalance, kFinal, kDone };
    enum class CompactStep { kIdle, kStart, kIndexEntries, kWriteIndex, kData, kHeader, kFinish };

    void reset_state();
    void create_file();
    StoreEntry* resolve(FlatHandle handle) const;
    FlatHandle handle_of(const StoreEntry* entry) const;
    bool append(const ByteBuffer& record);
    void finish_pending();

    // Loading (flat_file_load.cpp).
    bool load_header();
    void load_index_entry();
    void finish_index();
    void load_log_record();
    void stop_loading_at(int64_t pos);

    // Compaction (flat_file_compact.cpp).
    bool compact_start();
    void compact_index_entry();
    bool compact_write_index();
    bool compact_data();
    bool compact_header();
    bool compact_finish();
    bool compact_abandon();

    ByteBuffer name_;
    File file_;
    FlatFileIndex index_;
    bool validate_handles_ = false;
    bool create_new_ = false;
    int64_t data_bytes_ = 0;
    int64_t file_end_ = 0;  // where the next record goes
    bool truncate_tail_ = false;
    bool write_failed_ = false;
    float progress_ = 0;
    int32_t count_at_compaction_ = -1;  // -1: none yet
    mutable ByteBuffer work_;

    // Loading state.
    LoadStep load_step_ = LoadStep::kDone;
    bool load_failed_ = false;
    bool load_damaged_ = false;
    int64_t load_file_size_ = 0;
    int32_t header_count_ = 0;
    int32_t index_size_ = 0;
    ByteBuffer index_block_{0, 0};
    int64_t index_pos_ = 0;
    int32_t entries_read_ = 0;
    bool index_sorted_ = true;
    pvector<StoreEntry*> loaded_;
    int64_t largest_data_end_ = 0;
    int64_t scan_start_ = 0;
    int64_t scan_pos_ = 0;
    int64_t scan_end_ = 0;
    std::optional<FileWindow> window_;

    // Compaction state.
    CompactStep compact_step_ = CompactStep::kIdle;
    File temp_;
    ByteBuffer temp_name_;
    ByteBuffer compact_index_{0, 0};
    StoreEntry* compact_entry_ = nullptr;
    int32_t compact_done_ = 0;
    int32_t compact_total_ = 0;
    int64_t compact_patch_ = 0;
    std::optional<FileAppender> appender_;
};

}  // namespace core

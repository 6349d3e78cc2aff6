// Compaction: the store is written afresh to "<name>__TMP" (index first, then
// the data of every record in key order), flushed to the device, and renamed
// over the store's file. Until the rename the old file is untouched, so an
// interruption or a full disk at any point leaves one whole store behind.
#include <unistd.h>

#include <cstdio>

#include "core/flat_file.h"
#include "core/flat_file_format.h"

namespace core {

namespace {

// Shares of the progress value reached after building the index and after copying the data; the
// header and the rename take it the rest of the way to 1.
constexpr float kIndexBuilt = 0.25F;
constexpr float kDataWritten = 0.75F;

// A phase with no records counts as done. Copying 3 of 4 records gives 0.25 + 0.5 × 0.75 = 0.625.
float fraction(int32_t done, int32_t total) {
    return total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 1.0F;
}

}  // namespace

// Runs one step of the state kept in compact_step_; returns false once the copy has been renamed
// into place or abandoned.
bool FlatFile::Compact_Step() {
    if (!Is_Open()) return false;
    switch (compact_step_) {
        case CompactStep::kIdle:
            return compact_start();
        case CompactStep::kStart:
        case CompactStep::kIndexEntries:
            compact_index_entry();
            return true;
        case CompactStep::kWriteIndex:
            return compact_write_index();
        case CompactStep::kData:
            return compact_data();
        case CompactStep::kHeader:
            return compact_header();
        case CompactStep::kFinish:
            return compact_finish();
    }
    return false;
}

bool FlatFile::compact_start() {
    // Loading is finished first, so the copy holds every record of the file.
    while (load_step_ != LoadStep::kDone && Load_Step()) {
    }
    write_failed_ = false;
    progress_ = 0;
    compact_step_ = CompactStep::kStart;
    ByteBuffer header;
    put_flat_header(header, 0, 0);
    // The copy starts with an empty header; the real counts are written once all data is in place.
    if (!temp_.Open(temp_name_.Text(), File::Mode::kCreate) ||
        !temp_.Write_At(0, header.Data(), header.Write_Pos())) {
        return compact_abandon();
    }
    // Close uses this count to skip another compaction while the count stays the same.
    count_at_compaction_ = index_.Count();
    compact_total_ = index_.Count();
    compact_done_ = 0;
    compact_entry_ = index_.First();
    compact_index_.Reset();
    compact_step_ = CompactStep::kIndexEntries;
    return true;
}

void FlatFile::compact_index_entry() {
    if (compact_entry_ == nullptr) {
        compact_step_ = CompactStep::kWriteIndex;
        return;
    }
    // The offset is filled in once the data's place is known.
    put_index_entry(compact_index_, 0, compact_entry_->data_size, compact_entry_->time_stamp,
                    compact_entry_->Key());
    compact_entry_ = FlatFileIndex::Next(compact_entry_);
    ++compact_done_;
    progress_ = kIndexBuilt * fraction(compact_done_, compact_total_);
    if (compact_entry_ == nullptr) compact_step_ = CompactStep::kWriteIndex;
}

bool FlatFile::compact_write_index() {
    int64_t index_size = compact_index_.Write_Pos();
    // A copy that could not be addressed with 32-bit offsets is not made.
    if (kFlatHeaderSize + index_size + data_bytes_ > INT32_MAX) return compact_abandon();
    // This first write only reserves room for the index, so the data can be appended right after
    // it; its offsets are still 0.
    if (!temp_.Write_At(kFlatHeaderSize, compact_index_.Data(), index_size))
        return compact_abandon();
    appender_.emplace(temp_, kFlatHeaderSize + index_size);
    compact_entry_ = index_.First();
    compact_done_ = 0;
    compact_patch_ = 0;
    progress_ = kIndexBuilt;
    compact_step_ = compact_entry_ != nullptr ? CompactStep::kData : CompactStep::kHeader;
    return true;
}

bool FlatFile::compact_data() {
    const StoreEntry* entry = compact_entry_;
    // Position() includes the buffered bytes, so it is where this record's data will land in the
    // copy.
    int64_t offset = appender_->Position();
    if (entry->data_size > 0) {
        work_.Reset();
        work_.Resize(entry->data_size);
        if (!file_.Read_At(entry->data_offset, work_.Data(), entry->data_size) ||
            !appender_->Append(work_.Data(), entry->data_size)) {
            return compact_abandon();
        }
    }
    // The offset word opens each index entry; compact_patch_ steps over one entry per record, in
    // the same key order that built the index.
    write_le32(compact_index_.Data() + compact_patch_, static_cast<int32_t>(offset));
    compact_patch_ += 12 + static_cast<int64_t>(entry->key.Size()) + 4;
    compact_entry_ = FlatFileIndex::Next(entry);
    ++compact_done_;
    progress_ =
        kIndexBuilt + (kDataWritten - kIndexBuilt) * fraction(compact_done_, compact_total_);
    if (compact_entry_ == nullptr) compact_step_ = CompactStep::kHeader;
    return true;
}

bool FlatFile::compact_header() {
    if (!appender_->Flush()) return compact_abandon();
    ByteBuffer header;
    auto index_size = static_cast<int32_t>(compact_index_.Write_Pos());
    put_flat_header(header, compact_total_, index_size);
    // Header and index are written again, now with the real count and the patched offsets.
    if (!temp_.Write_At(0, header.Data(), header.Write_Pos()) ||
        !temp_.Write_At(kFlatHeaderSize, compact_index_.Data(), index_size)) {
        return compact_abandon();
    }
    progress_ = kDataWritten;
    compact_step_ = CompactStep::kFinish;
    return true;
}

bool FlatFile::compact_finish() {
    // The copy reaches the device before the rename, so the renamed file is whole; syncing the
    // directory afterwards makes the rename itself durable.
    if (!temp_.Sync() || std::rename(temp_name_.Text(), name_.Text()) != 0)
        return compact_abandon();
    sync_directory_of(name_.Text());

    // The copy is the store's file now; the entries learn their new places.
    int64_t patch = 0;
    for (StoreEntry* e = index_.First(); e != nullptr; e = FlatFileIndex::Next(e)) {
        e->data_offset = read_le32(compact_index_.Data() + patch);
        patch += 12 + static_cast<int64_t>(e->key.Size()) + 4;
    }
    file_end_ = appender_->Position();
    // Move assignment closes the old file's descriptor and takes over the copy's.
    file_ = std::move(temp_);
    truncate_tail_ = false;
    compact_index_ = ByteBuffer(0, 0);
    appender_.reset();
    compact_step_ = CompactStep::kIdle;
    progress_ = 1;
    return false;
}

bool FlatFile::compact_abandon() {
    // Closes and deletes the copy, leaving the store's file and entries untouched; progress 1 and
    // false end any loop that drives the steps.
    temp_.Close();
    ::unlink(temp_name_.Text());
    appender_.reset();
    compact_index_ = ByteBuffer(0, 0);
    compact_step_ = CompactStep::kIdle;
    write_failed_ = true;
    progress_ = 1;
    return false;
}

}  // namespace core

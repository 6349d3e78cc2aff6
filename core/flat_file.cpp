/*
 * Implements opening, closing and record access of FlatFile. Records are appended at file_end_
 * through append, which first cuts away damage that loading left behind and rolls back a failed
 * write. index_ holds one StoreEntry per key, with its data offset and size. Put and Remove first
 * finish any loading or compaction in progress. They then change file and index so that both still
 * agree when a call fails. resolve turns a handle into an entry by recomputing its check words
 * before looking up the identity.
 */
#include "core/flat_file.h"

#include <unistd.h>

#include <ctime>

#include "core/exc.h"
#include "core/flat_file_format.h"

namespace core {

namespace {

// One calendar time per process, read when the first record is stored.
int32_t process_time_stamp() {
    // A function-local static is set once, on the first call, so every record stored in one
    // process run gets the same time stamp.
    static const auto stamp = static_cast<int32_t>(std::time(nullptr));
    return stamp;
}

std::string_view key_view(const char* key) {
    return key != nullptr ? std::string_view(key) : std::string_view();
}

}  // namespace

// Handles -------------------------------------------------------------------

FlatHandle FlatHandle::For(uint32_t identity) {
    // The check words mix the identity's bytes with fixed values; Checks_Out recomputes them, so a
    // handle with altered check words resolves to no entry.
    return {identity, (identity & 0xFF0000) | 0x12, (identity & 0xFF00) | 0x34,
            (identity & 0xFF) + 86};
}

bool FlatHandle::Checks_Out() const {
    // The all-zero handle never checks out, so it always resolves to nothing.
    return !Is_Null() && *this == For(identity);
}

StoreEntry* FlatFile::resolve(FlatHandle handle) const {
    if (!handle.Checks_Out()) return nullptr;
    return index_.By_Identity(handle.identity);
}

FlatHandle FlatFile::handle_of(const StoreEntry* entry) const {
    return entry != nullptr ? FlatHandle::For(entry->identity) : FlatHandle{};
}

// Opening and closing ---------------------------------------------------------

FlatFile::~FlatFile() {
    temp_.Close();
    // The temporary file of an unfinished compaction is deleted, and the store's own file is left
    // as it was.
    if (compact_step_ != CompactStep::kIdle) ::unlink(temp_name_.Text());
}

// write_failed_, the names and validate_handles_ are not touched here, so Write_Failed still
// reports a failed compaction after Close.
void FlatFile::reset_state() {
    file_.Close();
    index_.Clear();
    data_bytes_ = 0;
    file_end_ = 0;
    truncate_tail_ = false;
    progress_ = 0;
    count_at_compaction_ = -1;
    load_step_ = LoadStep::kDone;
    load_failed_ = false;
    load_damaged_ = false;
    index_block_.Reset();
    loaded_.clear();
    window_.reset();
    compact_step_ = CompactStep::kIdle;
    temp_.Close();
    compact_index_.Reset();
    appender_.reset();
}

void FlatFile::Open(const char* name, bool validate_handles, bool create_new) {
    if (Is_Open()) Close();
    reset_state();
    write_failed_ = false;
    // A null or empty name is refused before anything is stored.
    if (name == nullptr || *name == 0) throw tExc(kOpenFailed, kExcStore);
    name_.Assign(name);
    // The temporary name is the store's name plus "__TMP", so the copy sits next to the store for
    // the final rename.
    temp_name_.Assign(t_string::Concat(t_string(name), kTempSuffix).Text());
    validate_handles_ = validate_handles;
    create_new_ = create_new;

    load_step_ = LoadStep::kHeader;
    // With create_new only the header step runs here; the caller drives the rest through
    // Load_Step.
    if (create_new) {
        Load_Step();
    } else {
        while (Load_Step()) {
        }
    }
    // When loading has set load_failed_, a new empty store is created in its place.
    if (load_failed_) create_file();
}

void FlatFile::create_file() {
    reset_state();
    if (!file_.Open(name_.Text(), File::Mode::kCreate)) throw tExc(kOpenFailed, kExcStore);
    ByteBuffer header;
    // An empty store is just a header with a count and an index size of 0.
    put_flat_header(header, 0, 0);
    if (!file_.Write_At(0, header.Data(), header.Write_Pos())) {
        file_.Close();
        throw tExc(kOpenFailed, kExcStore);
    }
    file_end_ = kFlatHeaderSize;
    // A fresh store has nothing to load, so progress is complete.
    progress_ = 1;
}

void FlatFile::finish_pending() {
    while (load_step_ != LoadStep::kDone && Load_Step()) {
    }
    while (compact_step_ != CompactStep::kIdle && Compact_Step()) {
    }
}

void FlatFile::Close() {
    if (!Is_Open()) return;
    while (load_step_ != LoadStep::kDone && Load_Step()) {
    }
    // Compaction runs unless one already ran in this object and the record count still equals the
    // count it recorded.
    if (compact_step_ != CompactStep::kIdle || count_at_compaction_ < 0 ||
        count_at_compaction_ != index_.Count()) {
        while (Compact_Step()) {
        }
    }
    reset_state();
}

int64_t FlatFile::File_Size() const {
    int64_t size = file_.Size();
    return size < 0 ? 0 : size;
}

// Records ---------------------------------------------------------------------

bool FlatFile::append(const ByteBuffer& record) {
    int64_t n = record.Write_Pos();
    // Offsets are 32-bit in the file: a store never grows past them.
    if (file_end_ + n > INT32_MAX) return false;
    if (truncate_tail_) {
        // The damaged bytes loading stopped at go, so that this record can be
        // found again after the next load.
        file_.Truncate(file_end_);
        truncate_tail_ = false;
    }
    if (!file_.Write_At(file_end_, record.Data(), n)) {
        file_.Truncate(file_end_);  // no half record stays behind
        return false;
    }
    file_end_ += n;
    return true;
}

FlatHandle FlatFile::Put(const char* key, const void* data, int32_t size) {
    if (!Is_Open() || size < 0 || (size > 0 && data == nullptr)) return {};
    finish_pending();
    write_failed_ = false;
    std::string_view k = key_view(key);
    // A key that is already present yields the null handle without touching the file.
    if (index_.Find(k) != nullptr) return {};

    // Into the index first, since that may run out of memory; out again if
    // the record cannot be written, so memory and file always agree.
    StoreEntry* entry = index_.Make(k, 0, size, process_time_stamp());
    if (!index_.Insert(entry)) {
        index_.Dispose(entry);
        return {};
    }
    if (size > 0) {
        // The data starts 4 bytes into the record. With file_end_ 100, key "ab" and size 10, the
        // data sits at 104 and the record takes 4 + 10 + 12 + 2 + 1 + 4 = 33 bytes, so file_end_
        // becomes 133.
        int64_t offset = file_end_ + 4;
        int64_t record_size = 4 + int64_t{size} + 12 + static_cast<int64_t>(k.size()) + 1 + 4;
        bool written = offset + record_size <= INT32_MAX;
        if (written) {
            work_.Reset();
            put_put_record(work_, static_cast<int32_t>(offset), data, size, entry->time_stamp, k);
            // A record that does not come out exactly record_size long is not written.
            written = work_.Write_Pos() == record_size && append(work_);
        }
        if (!written) {
            index_.Unlink(entry);
            index_.Dispose(entry);
            write_failed_ = true;
            return {};
        }
        entry->data_offset = static_cast<int32_t>(offset);
    }
    data_bytes_ += size;
    return handle_of(entry);
}

FlatHandle FlatFile::Find(const char* key) const {
    return handle_of(index_.Find(key_view(key)));
}

bool FlatFile::Get(FlatHandle handle, ByteBuffer& buffer) const {
    buffer.Reset();
    const StoreEntry* entry = resolve(handle);
    if (entry == nullptr) return false;
    // A record without data yields an empty buffer and true.
    if (entry->data_size == 0) return true;
    buffer.Resize(entry->data_size);
    if (!file_.Read_At(entry->data_offset, buffer.Data(), entry->data_size)) {
        buffer.Reset();
        return false;
    }
    buffer.Set_Write_Pos(entry->data_size);
    return true;
}

bool FlatFile::Remove(FlatHandle handle) {
    if (!Is_Open()) return false;
    finish_pending();
    write_failed_ = false;
    StoreEntry* entry = resolve(handle);
    if (entry == nullptr) return false;
    work_.Reset();
    put_remove_record(work_, entry->Key());
    // The removal is written before the entry goes, so a failed write leaves the record in the
    // store.
    if (!append(work_)) {
        write_failed_ = true;
        return false;
    }
    data_bytes_ -= entry->data_size;
    index_.Unlink(entry);
    index_.Dispose(entry);
    return true;
}

const char* FlatFile::Key(FlatHandle handle) const {
    const StoreEntry* entry = resolve(handle);
    return entry != nullptr ? entry->key.Text() : nullptr;
}

int32_t FlatFile::Time_Stamp(FlatHandle handle) const {
    const StoreEntry* entry = resolve(handle);
    return entry != nullptr ? entry->time_stamp : 0;
}

FlatHandle FlatFile::First() const {
    return handle_of(index_.First());
}

FlatHandle FlatFile::Next(FlatHandle handle) const {
    return handle_of(FlatFileIndex::Next(resolve(handle)));
}

bool FlatFile::Consistent() const {
    if (!index_.Consistent()) return false;
    int64_t bytes = 0;
    for (const StoreEntry* e = index_.First(); e != nullptr; e = FlatFileIndex::Next(e)) {
        // A negative size or offset, or a byte total different from data_bytes_, means index and
        // counters disagree.
        if (e->data_size < 0 || e->data_offset < 0) return false;
        bytes += e->data_size;
    }
    return bytes == data_bytes_;
}

}  // namespace core

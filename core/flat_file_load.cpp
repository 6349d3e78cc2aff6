// Loading a store: the header, the index block one entry per step, then the
// log one record per step. Nothing read from the file is trusted: a size or
// offset that points outside the file ends loading where it was found, like
// a wrong end mark does, and everything read before stays loaded.
#include <algorithm>

#include "core/flat_file.h"
#include "core/flat_file_format.h"

namespace core {

namespace {

// Progress ranges of the phases.
constexpr float kIndexEnd = 0.5F;
constexpr float kScanFrom = 0.5F;
constexpr float kScanEnd = 0.8F;
constexpr float kRebalance = 0.9F;

}  // namespace

bool FlatFile::Load_Step() {
    switch (load_step_) {
        case LoadStep::kHeader:
            return load_header();
        case LoadStep::kIndex:
            load_index_entry();
            return true;
        case LoadStep::kScanStart:
            progress_ = kScanFrom;
            // The log starts after the index block and after the indexed data;
            // a store that never had an index starts its log right after the
            // header.
            scan_start_ =
                std::max<int64_t>(kFlatHeaderSize + int64_t{index_size_}, largest_data_end_);
            scan_pos_ = scan_start_;
            scan_end_ = load_file_size_;
            window_.reset();
            window_.emplace(file_, scan_end_);
            load_step_ = LoadStep::kScan;
            return true;
        case LoadStep::kScan:
            load_log_record();
            return true;
        case LoadStep::kRebalance:
            // The log's records take their places in key order; the tree is
            // balanced as a whole.
            progress_ = kRebalance;
            index_.Settle();
            window_.reset();
            load_step_ = LoadStep::kFinal;
            return true;
        case LoadStep::kFinal:
            progress_ = 1;
            load_step_ = LoadStep::kDone;
            return false;
        case LoadStep::kDone:
            return false;
    }
    return false;
}

bool FlatFile::load_header() {
    progress_ = 0;
    load_failed_ = true;
    load_step_ = LoadStep::kDone;
    if (!file_.Open(name_.Text(), File::Mode::kUpdate)) return false;
    load_file_size_ = file_.Size();
    char header[kFlatHeaderSize];
    if (load_file_size_ < kFlatHeaderSize || !file_.Read_At(0, header, kFlatHeaderSize) ||
        read_le32(header) != kFlatMagic) {
        file_.Close();
        return false;
    }
    load_failed_ = false;
    file_end_ = load_file_size_;
    header_count_ = read_le32(header + 4);
    int32_t index_size = read_le32(header + 8);
    index_size_ = 0;
    if (index_size < 0 || index_size > load_file_size_ - kFlatHeaderSize) {
        // No telling where the index ends or the log begins: nothing can be
        // read. New records go after the whole file; closing rewrites it.
        load_damaged_ = true;
        load_step_ = LoadStep::kRebalance;
        return true;
    }
    index_size_ = index_size;
    largest_data_end_ = 0;
    if (index_size_ == 0) {
        load_step_ = LoadStep::kScanStart;
        return true;
    }
    index_block_.Reset();
    index_block_.Resize(index_size_);
    if (!file_.Read_At(kFlatHeaderSize, index_block_.Data(), index_size_)) {
        load_damaged_ = true;
        load_step_ = LoadStep::kRebalance;
        return true;
    }
    index_pos_ = 0;
    entries_read_ = 0;
    index_sorted_ = true;
    loaded_.clear();
    if (header_count_ > 0)
        loaded_.reserve(std::min<std::size_t>(header_count_, index_size_ / kFlatMinEntry));
    load_step_ = LoadStep::kIndex;
    return true;
}

void FlatFile::load_index_entry() {
    FlatEntryFields fields;
    int64_t length =
        entries_read_ < header_count_
            ? parse_index_entry(index_block_.Data() + index_pos_, index_size_ - index_pos_, fields)
            : 0;
    bool inside = length > 0 && fields.offset >= 0 && fields.size >= 0 &&
                  int64_t{fields.offset} + fields.size <= load_file_size_;
    if (!inside) {
        // The rest of the index is abandoned (or there is none left).
        if (entries_read_ < header_count_) load_damaged_ = true;
        finish_index();
        return;
    }
    StoreEntry* entry = index_.Make(fields.key, fields.offset, fields.size, fields.time_stamp);
    if (!loaded_.empty() && compare_keys(loaded_.back()->Key(), fields.key) >= 0)
        index_sorted_ = false;
    loaded_.push_back(entry);
    largest_data_end_ = std::max(largest_data_end_, int64_t{fields.offset} + fields.size);
    index_pos_ += length;
    ++entries_read_;
    progress_ = kIndexEnd * static_cast<float>(entries_read_) / static_cast<float>(header_count_);
    if (entries_read_ == header_count_) finish_index();
}

void FlatFile::finish_index() {
    if (index_sorted_) {
        index_.Build(loaded_);
        for (const StoreEntry* entry : loaded_) data_bytes_ += entry->data_size;
    } else {
        // Out of order or repeated keys: a hand-made or damaged index. Each
        // entry goes in on its own; the first of a key wins.
        for (StoreEntry* entry : loaded_) {
            if (index_.Insert(entry)) {
                data_bytes_ += entry->data_size;
            } else {
                index_.Dispose(entry);
            }
        }
    }
    loaded_.clear();
    loaded_.shrink_to_fit();
    index_block_ = ByteBuffer(0, 0);
    progress_ = kIndexEnd;
    load_step_ = LoadStep::kScanStart;
}

void FlatFile::stop_loading_at(int64_t pos) {
    load_damaged_ = true;
    file_end_ = pos;
    truncate_tail_ = pos < load_file_size_;
    load_step_ = LoadStep::kRebalance;
}

void FlatFile::load_log_record() {
    int64_t pos = scan_pos_;
    if (pos >= scan_end_) {
        file_end_ = scan_end_;
        load_step_ = LoadStep::kRebalance;
        return;
    }
    if (scan_end_ > scan_start_) {
        progress_ = kScanFrom + (kScanEnd - kScanFrom) * static_cast<float>(pos - scan_start_) /
                                    static_cast<float>(scan_end_ - scan_start_);
    }
    FileWindow& window = *window_;
    int32_t n = 0;
    if (!window.Int(pos, n)) return stop_loading_at(pos);

    if (n >= 1) {
        int64_t trailer = pos + 4 + n;
        if (trailer + kFlatMinEntry > scan_end_) return stop_loading_at(pos);
        const char* fixed = window.Bytes(trailer, 12);
        int64_t key_length = 0;
        const char* key = window.Text(trailer + 12, key_length);
        if (fixed == nullptr || key == nullptr) return stop_loading_at(pos);
        // Text() may have moved the window: read the fixed part again.
        fixed = window.Bytes(trailer, 12);
        FlatEntryFields fields;
        fields.offset = read_le32(fixed);
        fields.size = read_le32(fixed + 4);
        fields.time_stamp = read_le32(fixed + 8);
        int64_t mark_pos = trailer + 12 + key_length + 1;
        int32_t mark = 0;
        if (!window.Int(mark_pos, mark) || mark != kFlatEndMark) return stop_loading_at(pos);
        key = window.Bytes(trailer + 12, key_length);
        fields.key = std::string_view(key, static_cast<std::size_t>(key_length));
        // Only data that lies inside the file before the trailer is taken.
        if (fields.offset > 0 && fields.size > 0 &&
            int64_t{fields.offset} + fields.size <= trailer && index_.Find(fields.key) == nullptr) {
            StoreEntry* entry =
                index_.Make(fields.key, fields.offset, fields.size, fields.time_stamp);
            index_.Insert_Unordered(entry);
            data_bytes_ += fields.size;
        }
        scan_pos_ = mark_pos + 4;
        return;
    }

    if (n == kFlatRemoveMark) {
        int32_t mark = 0;
        int64_t key_length = 0;
        if (!window.Int(pos + 4, mark) || mark != kFlatEndMark) return stop_loading_at(pos);
        if (window.Text(pos + 8, key_length) == nullptr) return stop_loading_at(pos);
        int64_t mark_pos = pos + 8 + key_length + 1;
        if (!window.Int(mark_pos, mark) || mark != kFlatEndMark) return stop_loading_at(pos);
        const char* key = window.Bytes(pos + 8, key_length);
        StoreEntry* entry =
            index_.Find(std::string_view(key, static_cast<std::size_t>(key_length)));
        if (entry != nullptr) {
            data_bytes_ -= entry->data_size;
            index_.Unlink(entry);
            index_.Dispose(entry);
        }
        scan_pos_ = mark_pos + 4;
        return;
    }

    // No writer makes a record of any other size: the log is damaged here.
    stop_loading_at(pos);
}

}  // namespace core

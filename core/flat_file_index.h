// The in-memory index of a flat-file store: one entry per record, holding the
// key and where the record's data lies in the file. Entries come from the
// store's pool and sit in an ordered tree (for key order) that keeps itself
// balanced on every change, beside a hash of the keys (for exact look-ups)
// and a table from identities (what handles carry) to entries.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/allocator.h"
#include "core/block_pool.h"
#include "core/t_string.h"

namespace core {

struct StoreEntry {
    StoreEntry* parent = nullptr;
    StoreEntry* left = nullptr;
    StoreEntry* right = nullptr;
    ByteBuffer key{0, 0};  // exact size: only keys live in memory
    int32_t data_offset = 0;
    int32_t data_size = 0;
    int32_t time_stamp = 0;
    uint32_t identity = 0;  // 0 while not in the index
    uint32_t hash = 0;
    int8_t height = 0;
    bool in_tree = false;

    std::string_view Key() const {
        return {key.Text(), static_cast<std::size_t>(key.Size() > 0 ? key.Size() - 1 : 0)};
    }
};

// Byte-wise unsigned order; the empty key comes first.
int compare_keys(std::string_view a, std::string_view b);

class FlatFileIndex {
  public:
    FlatFileIndex();
    ~FlatFileIndex();
    FlatFileIndex(const FlatFileIndex&) = delete;
    FlatFileIndex& operator=(const FlatFileIndex&) = delete;

    // A new entry, not yet in the index. Raises tExc when the pool fails.
    StoreEntry* Make(std::string_view key, int32_t offset, int32_t size, int32_t time_stamp);
    // Destroys an entry that is not in the index.
    void Dispose(StoreEntry* entry);

    // Adds the entry; false (and nothing changes) when its key is present.
    bool Insert(StoreEntry* entry);
    // Adds the entry for look-ups by key and identity only: its place in key
    // order is found by the next Settle, and until then First and Next do
    // not see it. Loading a long log this way and sorting once is far
    // cheaper than ordering every record as it comes.
    bool Insert_Unordered(StoreEntry* entry);
    // Gives every entry added unordered its place in key order.
    void Settle();
    // Takes the entry out of the index; it stays alive for Dispose.
    void Unlink(StoreEntry* entry) noexcept;
    // Replaces an empty index by the given entries, which must be in strictly
    // ascending key order, as a perfectly balanced tree.
    void Build(const pvector<StoreEntry*>& sorted);
    // Destroys every entry.
    void Clear();

    StoreEntry* Find(std::string_view key) const;
    StoreEntry* By_Identity(uint32_t identity) const;
    StoreEntry* First() const;
    static StoreEntry* Next(const StoreEntry* entry);
    int32_t Count() const { return count_; }

    // Checks order, links, balance and the hash against each other; for
    // tests and fuzzing.
    bool Consistent() const;

  private:
    uint32_t take_identity(StoreEntry* entry);
    void release_identity(uint32_t identity) noexcept;
    void hash_insert(StoreEntry* entry);
    void hash_erase(const StoreEntry* entry);
    void hash_grow();
    void tree_attach(StoreEntry* entry, StoreEntry* parent, bool left);
    void tree_erase(StoreEntry* entry);
    void rebalance_from(StoreEntry* node);
    StoreEntry* rotate_left(StoreEntry* x);
    StoreEntry* rotate_right(StoreEntry* x);
    void replace_child(StoreEntry* parent, StoreEntry* old_child, StoreEntry* new_child);
    bool add_lookup(StoreEntry* entry);
    StoreEntry* build(const pvector<StoreEntry*>& sorted, std::size_t lo, std::size_t hi,
                      StoreEntry* parent);

    PoolOf<StoreEntry> pool_;
    StoreEntry* root_ = nullptr;
    int32_t count_ = 0;
    // [identity] -> the entry's address, or (next free identity << 1) | 1 for
    // an identity not in use; identity 0 is never used.
    pvector<uintptr_t> identities_;
    uint32_t free_identity_ = 0;  // head of the chain of identities not in use
    pvector<StoreEntry*> hash_;   // open addressing, linear probing, power-of-two size
};

}  // namespace core

/*
 * Keeps the store's entries findable three ways at once: an open-addressing hash by key, an AVL
 * tree in key order linked through each entry's parent, left and right, and a table from identity
 * numbers to entry addresses. Insert puts an entry into all three. Insert_Unordered skips the
 * tree, and Settle later merges every such entry into key order and rebuilds a fully balanced
 * tree. Unlink takes an entry out of each structure but leaves its memory to Dispose, which does
 * nothing for an entry still in the tree. count_ counts entries holding an identity, in the tree
 * or not.
 */
#include "core/flat_file_index.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/exc.h"

namespace core {

namespace {

// Smallest hash size; sizes only ever double from here, so they stay powers of two and a mask
// replaces the modulo.
constexpr std::size_t kMinHash = 16;

int8_t height_of(const StoreEntry* node) {
    return node != nullptr ? node->height : 0;
}

void update_height(StoreEntry* node) {
    // An empty subtree counts 0, so a leaf gets height 1.
    node->height = static_cast<int8_t>(1 + std::max(height_of(node->left), height_of(node->right)));
}

uint32_t hash_key(std::string_view key) {
    auto h = std::hash<std::string_view>{}(key);
    // Folds the high half of the standard hash into the low 32 bits; the stored value picks the
    // home slot and is compared before keys.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

StoreEntry* leftmost(StoreEntry* node) {
    while (node != nullptr && node->left != nullptr) node = node->left;
    return node;
}

}  // namespace

int compare_keys(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    int c = n > 0 ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares unsigned bytes
    if (c != 0) return c;
    // When one key is a prefix of the other, the shorter sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

FlatFileIndex::FlatFileIndex()
    : pool_(kStoreEntryPoolFirst, kStoreEntryPoolGrowth), identities_(1, 1) {}

FlatFileIndex::~FlatFileIndex() {
    pool_.Clear();
}

// Entries -----------------------------------------------------------------

StoreEntry* FlatFileIndex::Make(std::string_view key, int32_t offset, int32_t size,
                                int32_t time_stamp) {
    StoreEntry* entry = pool_.Make();
    entry->key.Assign(key);
    entry->data_offset = offset;
    entry->data_size = size;
    entry->time_stamp = time_stamp;
    entry->hash = hash_key(key);
    return entry;
}

void FlatFileIndex::Dispose(StoreEntry* entry) {
    if (entry == nullptr || entry->in_tree) return;
    pool_.Dispose(entry);
}

void FlatFileIndex::Clear() {
    pool_.Clear();
    root_ = nullptr;
    count_ = 0;
    // Back to the single reserved slot for identity 0, with the old memory released by the swap.
    pvector<uintptr_t>(1, 1).swap(identities_);
    free_identity_ = 0;
    pvector<StoreEntry*>().swap(hash_);
}

// Reuses the most recently released identity first. After releasing 3 and then 7, free_identity_
// is 7 and slot 7 holds (3 << 1) | 1 = 7, so the next two calls return 7 and then 3, and
// free_identity_ returns to 0.
uint32_t FlatFileIndex::take_identity(StoreEntry* entry) {
    auto address = reinterpret_cast<uintptr_t>(entry);
    if (free_identity_ != 0) {
        uint32_t identity = free_identity_;
        free_identity_ = static_cast<uint32_t>(identities_[identity] >> 1);
        identities_[identity] = address;
        return identity;
    }
    // Identities are uint32_t, so the table may not grow past UINT32_MAX slots.
    if (identities_.size() >= UINT32_MAX) throw tExc("Too many store entries", kExcStore);
    identities_.push_back(address);
    return static_cast<uint32_t>(identities_.size() - 1);
}

void FlatFileIndex::release_identity(uint32_t identity) noexcept {
    // By_Identity treats a slot with its low bit set as free, which relies on entry addresses
    // being even.
    identities_[identity] = (uintptr_t{free_identity_} << 1) | 1;
    free_identity_ = identity;
}

StoreEntry* FlatFileIndex::By_Identity(uint32_t identity) const {
    // Slot 0 is created holding 1, so identity 0 also reads as free and gives nullptr.
    if (identity >= identities_.size() || (identities_[identity] & 1) != 0) return nullptr;
    // The address stored by take_identity, back from the integer it was kept
    // as so that free slots can chain through the same table.
    uintptr_t address = identities_[identity];
    return reinterpret_cast<StoreEntry*>(address);  // NOLINT(performance-no-int-to-ptr)
}

// Index -------------------------------------------------------------------

bool FlatFileIndex::add_lookup(StoreEntry* entry) {
    // A nonzero identity means the entry is already in the index.
    if (entry == nullptr || entry->identity != 0) return false;
    // Reserve first: once linked, nothing may fail.
    if ((hash_.size() - static_cast<std::size_t>(count_)) * 4 <= hash_.size()) hash_grow();
    // The check above grows the table once free slots are a quarter or fewer. With 16 slots and 12
    // entries, (16 - 12) * 4 = 16 <= 16, so the table doubles to 32 before the 13th entry goes in.
    // An empty table grows to kMinHash. So a probe always reaches an empty slot.
    entry->identity = take_identity(entry);
    hash_insert(entry);
    ++count_;
    return true;
}

bool FlatFileIndex::Insert(StoreEntry* entry) {
    if (entry == nullptr || entry->identity != 0) return false;
    std::string_view key = entry->Key();
    if (Find(key) != nullptr) return false;  // also finds entries not yet settled
    StoreEntry* parent = nullptr;
    bool left = false;
    // Walks down to the empty child slot where the key belongs, remembering which side of parent
    // it is on.
    for (StoreEntry* node = root_; node != nullptr;) {
        int c = compare_keys(key, node->Key());
        if (c == 0) return false;
        parent = node;
        left = c < 0;
        node = left ? node->left : node->right;
    }
    // The identity was checked to be zero above, so this succeeds unless take_identity throws, and
    // then the tree is still untouched.
    add_lookup(entry);
    tree_attach(entry, parent, left);
    return true;
}

bool FlatFileIndex::Insert_Unordered(StoreEntry* entry) {
    // Find refuses a key already present, ordered or not; add_lookup also refuses an entry that
    // already holds an identity.
    if (entry == nullptr || Find(entry->Key()) != nullptr) return false;
    return add_lookup(entry);
}

void FlatFileIndex::Settle() {
    pvector<StoreEntry*> pending;
    // The pool's list walks the entries roughly in the order they were made,
    // which keeps the sort's first passes sequential in memory.
    pool_.Pool().For_Each_Used([&pending](void* block) {
        auto* entry = static_cast<StoreEntry*>(block);
        // Entries with an identity but no tree place are exactly those added by Insert_Unordered.
        if (entry->identity != 0 && !entry->in_tree) pending.push_back(entry);
    });
    if (pending.empty()) return;
    std::sort(pending.begin(), pending.end(), [](const StoreEntry* a, const StoreEntry* b) {
        return compare_keys(a->Key(), b->Key()) < 0;
    });
    pvector<StoreEntry*> merged;
    merged.reserve(static_cast<std::size_t>(count_));
    auto next = pending.begin();
    // Merges the sorted pending entries into the tree's in-order walk: a tree of b, d and pending
    // a, c, e give a, b, c, d, e. The old tree is only read here.
    for (StoreEntry* e = First(); e != nullptr; e = Next(e)) {
        while (next != pending.end() && compare_keys((*next)->Key(), e->Key()) < 0)
            merged.push_back(*next++);
        merged.push_back(e);
    }
    merged.insert(merged.end(), next, pending.end());
    // build relinks every entry, the old tree's too, so the whole tree comes out perfectly
    // balanced.
    root_ = build(merged, 0, merged.size(), nullptr);
}

void FlatFileIndex::Unlink(StoreEntry* entry) noexcept {
    // Entries not in the index are ignored, so unlinking twice does nothing.
    if (entry == nullptr || entry->identity == 0) return;
    // An entry not yet settled has no tree place and leaves only the hash and the identity table.
    if (entry->in_tree) tree_erase(entry);
    hash_erase(entry);
    release_identity(entry->identity);
    entry->identity = 0;
    --count_;
}

void FlatFileIndex::Build(const pvector<StoreEntry*>& sorted) {
    if (count_ != 0 || sorted.empty()) return;
    std::size_t wanted = kMinHash;
    while (wanted * 3 < sorted.size() * 4 + 4) wanted *= 2;
    hash_.assign(wanted, nullptr);
    identities_.reserve(sorted.size() + 1);
    for (StoreEntry* entry : sorted) {
        entry->identity = take_identity(entry);
        hash_insert(entry);
    }
    count_ = static_cast<int32_t>(sorted.size());
    root_ = build(sorted, 0, sorted.size(), nullptr);
}

StoreEntry* FlatFileIndex::build(const pvector<StoreEntry*>& sorted, std::size_t lo, std::size_t hi,
                                 StoreEntry* parent) {
    if (lo >= hi) return nullptr;
    // The middle of each range becomes its root, so sibling subtree sizes differ by at most one.
    // For 5 entries the root is index 2, with children at 1 and 4.
    std::size_t mid = lo + (hi - lo) / 2;
    StoreEntry* node = sorted[mid];
    node->parent = parent;
    node->in_tree = true;
    node->left = build(sorted, lo, mid, node);
    node->right = build(sorted, mid + 1, hi, node);
    update_height(node);
    return node;
}

StoreEntry* FlatFileIndex::Find(std::string_view key) const {
    // A table that has never grown holds no entries.
    if (hash_.empty()) return nullptr;
    uint32_t h = hash_key(key);
    std::size_t mask = hash_.size() - 1;
    // Linear probing from the home slot; an empty slot ends the search, and add_lookup keeps one
    // free.
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        StoreEntry* entry = hash_[i];
        if (entry == nullptr) return nullptr;
        if (entry->hash == h && entry->Key() == key) return entry;
    }
}

StoreEntry* FlatFileIndex::First() const {
    return leftmost(root_);
}

StoreEntry* FlatFileIndex::Next(const StoreEntry* entry) {
    // nullptr and unsettled entries have no successor, so a walk ends there.
    if (entry == nullptr || !entry->in_tree) return nullptr;
    if (entry->right != nullptr) return leftmost(entry->right);
    const StoreEntry* node = entry;
    while (node->parent != nullptr && node->parent->right == node) node = node->parent;
    return node->parent;
}

// Hash of the keys ----------------------------------------------------------

void FlatFileIndex::hash_insert(StoreEntry* entry) {
    std::size_t mask = hash_.size() - 1;
    std::size_t i = entry->hash & mask;
    while (hash_[i] != nullptr) i = (i + 1) & mask;
    hash_[i] = entry;
}

void FlatFileIndex::hash_erase(const StoreEntry* entry) {
    std::size_t mask = hash_.size() - 1;
    std::size_t i = entry->hash & mask;
    while (hash_[i] != entry) i = (i + 1) & mask;
    // Backward shift: later members of the probe run move up into the hole,
    // so no tombstones are needed.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask; hash_[j] != nullptr; j = (j + 1) & mask) {
        std::size_t home = hash_[j]->hash & mask;
        // The entry at j moves into the hole only if its home is not cyclically within (hole, j];
        // otherwise Find would stop at the hole before reaching it. For 16 slots, hole 5 and j 7:
        // home 6 stays, home 4 moves.
        bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            hash_[hole] = hash_[j];
            hole = j;
        }
    }
    hash_[hole] = nullptr;
}

void FlatFileIndex::hash_grow() {
    // Doubles the size, or starts at kMinHash, and reinserts every entry; the stored hashes mean
    // no key is hashed again.
    pvector<StoreEntry*> old(std::max(kMinHash, hash_.size() * 2), nullptr);
    old.swap(hash_);
    for (StoreEntry* entry : old) {
        if (entry != nullptr) hash_insert(entry);
    }
}

// Ordered tree (AVL) --------------------------------------------------------

void FlatFileIndex::replace_child(StoreEntry* parent, StoreEntry* old_child,
                                  StoreEntry* new_child) {
    // A null parent means old_child was the root.
    if (parent == nullptr) {
        root_ = new_child;
    } else if (parent->left == old_child) {
        parent->left = new_child;
    } else {
        parent->right = new_child;
    }
}

void FlatFileIndex::tree_attach(StoreEntry* entry, StoreEntry* parent, bool left) {
    entry->parent = parent;
    // A new leaf has height 1, and balancing starts at its parent.
    entry->left = entry->right = nullptr;
    entry->height = 1;
    entry->in_tree = true;
    if (parent == nullptr) {
        root_ = entry;
    } else if (left) {
        parent->left = entry;
    } else {
        parent->right = entry;
    }
    rebalance_from(parent);
}

// Lifts the right child y over x, and x takes y's old left subtree. x's height is updated first
// because it is now y's child.
StoreEntry* FlatFileIndex::rotate_left(StoreEntry* x) {
    StoreEntry* y = x->right;
    x->right = y->left;
    if (y->left != nullptr) y->left->parent = x;
    y->parent = x->parent;
    replace_child(x->parent, x, y);
    y->left = x;
    x->parent = y;
    update_height(x);
    update_height(y);
    return y;
}

// The mirror of rotate_left.
StoreEntry* FlatFileIndex::rotate_right(StoreEntry* x) {
    StoreEntry* y = x->left;
    x->left = y->right;
    if (y->right != nullptr) y->right->parent = x;
    y->parent = x->parent;
    replace_child(x->parent, x, y);
    y->right = x;
    x->parent = y;
    update_height(x);
    update_height(y);
    return y;
}

// Climbs to the root, updating heights and rotating wherever the two sides differ by more than
// one. A left child that is heavier on its right is first rotated left, so a single right rotation
// then fixes the node; the right side is the mirror. After a rotation, node is the subtree's new
// root, so the climb continues from its parent.
void FlatFileIndex::rebalance_from(StoreEntry* node) {
    while (node != nullptr) {
        update_height(node);
        int balance = height_of(node->left) - height_of(node->right);
        if (balance > 1) {
            if (height_of(node->left->left) < height_of(node->left->right)) rotate_left(node->left);
            node = rotate_right(node);
        } else if (balance < -1) {
            if (height_of(node->right->right) < height_of(node->right->left))
                rotate_right(node->right);
            node = rotate_left(node);
        }
        node = node->parent;
    }
}

void FlatFileIndex::tree_erase(StoreEntry* z) {
    StoreEntry* start = nullptr;
    // With at most one child, that child (or nothing) takes z's place, and balancing starts at z's
    // parent.
    if (z->left == nullptr || z->right == nullptr) {
        StoreEntry* child = z->left != nullptr ? z->left : z->right;
        start = z->parent;
        replace_child(z->parent, z, child);
        if (child != nullptr) child->parent = z->parent;
    } else {
        // The successor takes z's place; entries move, never their contents,
        // since handles name entries.
        StoreEntry* y = leftmost(z->right);
        // The successor lies deeper: it is first cut out, with its right child taking its place,
        // and then takes z's right subtree; balancing starts where it was cut out.
        if (y->parent != z) {
            start = y->parent;
            replace_child(y->parent, y, y->right);
            if (y->right != nullptr) y->right->parent = y->parent;
            y->right = z->right;
            z->right->parent = y;
        } else {
            // The successor is z's right child and keeps its own right subtree.
            start = y;
        }
        replace_child(z->parent, z, y);
        y->parent = z->parent;
        y->left = z->left;
        z->left->parent = y;
        // y starts with z's height; rebalance_from recomputes it on the way up.
        y->height = z->height;
    }
    z->parent = z->left = z->right = nullptr;
    // Without links or in_tree, a later Next on z returns nullptr and Dispose accepts it.
    z->in_tree = false;
    rebalance_from(start);
}

// Self-check ------------------------------------------------------------------

bool FlatFileIndex::Consistent() const {
    int32_t seen = 0;
    const StoreEntry* previous = nullptr;
    for (const StoreEntry* e = First(); e != nullptr; e = Next(e)) {
        // Counting past count_ stops a walk caught in a cycle.
        if (++seen > count_) return false;
        if (previous != nullptr && compare_keys(previous->Key(), e->Key()) >= 0) return false;
        if (!e->in_tree || By_Identity(e->identity) != e || Find(e->Key()) != e) return false;
        if (e->left != nullptr && e->left->parent != e) return false;
        if (e->right != nullptr && e->right->parent != e) return false;
        int balance = height_of(e->left) - height_of(e->right);
        if (balance < -1 || balance > 1) return false;
        if (e->height != 1 + std::max(height_of(e->left), height_of(e->right))) return false;
        previous = e;
    }
    if (root_ != nullptr && root_->parent != nullptr) return false;
    // Tree entries must equal count_, so this only holds after Settle has placed every unordered
    // entry.
    return seen == count_ && pool_.Pool().Blocks_In_Use() >= count_;
}

}  // namespace core

/*
 * Hands out fixed-size blocks carved from pages that are zero-filled and appended to a singly
 * linked page list, each block framed by marks, a flag and guard words. Blocks move between a free
 * list and a used list, both doubly linked through the block headers; Take() pops the head of the
 * free list and Give_Back() pushes onto it again, so the block just given back is the next one
 * taken. When the free list is empty, Take() adds a page of the growth count. The page marks let
 * Damaged_Blocks, Destroy and release_pages notice an overwritten page header before following its
 * next pointer.
 */
#include "core/block_pool.h"

#include <cstring>

#include "core/allocator.h"
#include "core/exc.h"

namespace core {

namespace {

constexpr uint16_t kMarkA = 2;
constexpr uint16_t kMarkB = 1;
// Values of PoolBlock::free_flag: only a block flagged as handed out may be given back.
constexpr uint32_t kFree = 1;
constexpr uint32_t kHandedOut = 0;

// Beyond this a page is refused like a heap failure: its size could not even
// be computed without overflow.
constexpr std::size_t kMaxPageBytes = std::size_t{1} << 36;

}  // namespace

struct PoolPage {
    uint16_t mark_a;
    uint16_t mark_b;
    // Blocks on this page, used by Damaged_Blocks to walk its blocks by stride.
    int32_t count;  // blocks on this page (fills what would be padding)
    PoolPage* next;
};

// Header in front of every payload. The same marks are repeated around prev so that an overrun
// from the payload before it is caught by header_intact. A second copy of kPoolGuard sits right
// after the payload.
struct PoolBlock {
    uint16_t mark_a;
    uint16_t mark_b;
    PoolBlock* prev;
    uint16_t mark_c;
    uint16_t mark_d;
    PoolBlock* next;
    uint32_t free_flag;
    uint32_t guard;
};

namespace {

// Rounds n up to a multiple of `to`; for example round_up(54, 8) is (54 + 7) / 8 * 8 = 56.
constexpr std::size_t round_up(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

constexpr std::size_t kPageHead = round_up(sizeof(PoolPage), BlockPool::kPayloadAlign);
// With 8-byte pointers the header has padding after each pair of marks, so it is 40 bytes. A
// 10-byte payload then gives a stride of round_up(40 + 10 + 4, 8) = 56.
constexpr std::size_t kBlockHead = round_up(sizeof(PoolBlock), BlockPool::kPayloadAlign);

char* bytes_of(PoolBlock* block) {
    return reinterpret_cast<char*>(block);
}

// Read with memcpy because the trailing guard follows the payload at any byte offset.
uint32_t trailing_guard(const PoolBlock* block, std::size_t payload_size) {
    uint32_t guard = 0;
    std::memcpy(&guard, reinterpret_cast<const char*>(block) + kBlockHead + payload_size,
                sizeof guard);
    return guard;
}

bool header_intact(const PoolBlock* block) {
    return block->mark_a == kMarkA && block->mark_b == kMarkB && block->mark_c == kMarkA &&
           block->mark_d == kMarkB && block->guard == kPoolGuard;
}

// Links the block in as the new list head; push and unlink keep prev and next consistent for both
// lists.
void push(PoolBlock*& head, PoolBlock* block) {
    block->prev = nullptr;
    block->next = head;
    if (head != nullptr) head->prev = block;
    head = block;
}

void unlink(PoolBlock*& head, PoolBlock* block) {
    if (block->prev != nullptr) {
        block->prev->next = block->next;
    } else {
        head = block->next;
    }
    if (block->next != nullptr) block->next->prev = block->prev;
    block->prev = block->next = nullptr;
}

}  // namespace

BlockPool::BlockPool(std::size_t payload_size, int first_count, int growth_count)
    : payload_size_(payload_size == 0 ? 1 : payload_size),
      growth_count_(growth_count < 1 ? 1 : growth_count) {
    // An oversized payload is clamped only here, so the stride stays computable. add_page then
    // refuses it, and the constructor throws.
    std::size_t payload = payload_size_ > kMaxPageBytes ? kMaxPageBytes : payload_size_;
    block_stride_ = round_up(kBlockHead + payload + sizeof(uint32_t), kPayloadAlign);
    if (!add_page(first_count < 1 ? 1 : first_count)) throw tExc(kPoolPageFailed, kExcPool);
}

BlockPool::~BlockPool() {
    release_pages();
}

bool BlockPool::add_page(int count) {
    // Refuses a page whose size kPageHead + count * stride would exceed kMaxPageBytes.
    if (payload_size_ > kMaxPageBytes ||
        static_cast<std::size_t>(count) > (kMaxPageBytes - kPageHead) / block_stride_) {
        return false;
    }
    std::size_t size = kPageHead + static_cast<std::size_t>(count) * block_stride_;
    auto* memory = static_cast<char*>(mem_allocate(size));
    if (memory == nullptr) return false;
    // Zero-filling is what makes a payload start at zero the first time it is taken.
    std::memset(memory, 0, size);

    auto* page = reinterpret_cast<PoolPage*>(memory);
    page->mark_a = kMarkA;
    page->mark_b = kMarkB;
    page->count = count;
    page->next = nullptr;
    // Pages are appended at the tail, so the list keeps allocation order.
    if (pages_tail_ != nullptr) {
        pages_tail_->next = page;
    } else {
        pages_head_ = page;
    }
    pages_tail_ = page;
    ++pages_;
    bytes_reserved_ += size;

    // Pushed in reverse so that the page's blocks are handed out in address
    // order.
    for (int i = count - 1; i >= 0; --i) {
        auto* block = reinterpret_cast<PoolBlock*>(memory + kPageHead +
                                                   static_cast<std::size_t>(i) * block_stride_);
        block->mark_a = block->mark_c = kMarkA;
        block->mark_b = block->mark_d = kMarkB;
        block->free_flag = kFree;
        block->guard = kPoolGuard;
        std::memcpy(bytes_of(block) + kBlockHead + payload_size_, &kPoolGuard, sizeof kPoolGuard);
        push(free_, block);
    }
    blocks_free_ += count;
    return true;
}

void* BlockPool::Take() {
    // The second test of free_ guards against a page that was added but left no block free.
    if (free_ == nullptr && (!add_page(growth_count_) || free_ == nullptr)) {
        tExc page_failure(kPoolPageFailed, kExcPool);  // logged on its way
        throw tExc(kPoolTakeFailed, kExcPool);
    }
    PoolBlock* block = free_;
    unlink(free_, block);
    push(used_, block);
    block->free_flag = kHandedOut;
    bytes_in_use_ += payload_size_;
    --blocks_free_;
    ++blocks_in_use_;
    return bytes_of(block) + kBlockHead;
}

bool BlockPool::Give_Back(void* payload) noexcept {
    if (payload == nullptr) return false;
    auto* block = reinterpret_cast<PoolBlock*>(static_cast<char*>(payload) - kBlockHead);
    // The trailing guard is not checked here, only by Damaged_Blocks.
    if (!header_intact(block) || block->free_flag != kHandedOut) return false;
    unlink(used_, block);
    push(free_, block);
    block->free_flag = kFree;
    bytes_in_use_ -= payload_size_;
    ++blocks_free_;
    --blocks_in_use_;
    return true;
}

int BlockPool::Damaged_Blocks() const {
    int damaged = 0;
    for (const PoolPage* page = pages_head_; page != nullptr; page = page->next) {
        // A broken page header makes its count and next pointer unusable, so the walk stops and
        // counts that page as one damage.
        if (page->mark_a != kMarkA || page->mark_b != kMarkB) return damaged + 1;
        const char* first = reinterpret_cast<const char*>(page) + kPageHead;
        for (int32_t i = 0; i < page->count; ++i) {
            const auto* block = reinterpret_cast<const PoolBlock*>(
                first + static_cast<std::size_t>(i) * block_stride_);
            if (!header_intact(block) || trailing_guard(block, payload_size_) != kPoolGuard)
                ++damaged;
        }
    }
    return damaged;
}

void BlockPool::release_pages() {
    for (PoolPage* page = pages_head_; page != nullptr;) {
        PoolPage* next = page->next;
        // The marks are read before the page is freed. The page is freed even when damaged, but
        // its next pointer is not followed, so any pages after it stay allocated.
        bool intact = page->mark_a == kMarkA && page->mark_b == kMarkB;
        mem_free(page);
        if (!intact) break;
        page = next;
    }
    pages_head_ = pages_tail_ = nullptr;
    free_ = used_ = nullptr;
    pages_ = 0;
    bytes_reserved_ = bytes_in_use_ = 0;
    blocks_in_use_ = blocks_free_ = 0;
}

void BlockPool::Destroy() {
    bool intact = true;
    // Checked before release_pages, which resets the list, so Destroy still empties the pool
    // before it throws.
    for (const PoolPage* page = pages_head_; page != nullptr; page = page->next) {
        if (page->mark_a != kMarkA || page->mark_b != kMarkB) {
            intact = false;
            break;
        }
    }
    release_pages();
    if (!intact) throw tExc(kPoolDestroyFailed, kExcPool);
}

// Out of line because PoolBlock is incomplete in the header, while the template For_Each_Used
// walks the used list.
const PoolBlock* BlockPool::next_of(const PoolBlock* block) {
    return block->next;
}

void* BlockPool::payload_of(const PoolBlock* block) {
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockHead;
}

}  // namespace core

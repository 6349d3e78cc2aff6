#include "core/allocator.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace core {

namespace {

// Every block carries its heap size in front of it, so that "does this
// request fit?" and "is this a tiny block?" are answered without asking the
// runtime heap, whose own block sizes are rounded. The header keeps the
// payload at the heap's full alignment.
struct alignas(std::max_align_t) BlockHead {
    std::size_t size;
};
constexpr std::size_t kHead = sizeof(BlockHead);

constexpr std::size_t kTinyRequest = 2;  // requests up to this many bytes are tiny
constexpr std::size_t kTinyHeapMin = 2;  // heap sizes that may be cached
constexpr std::size_t kTinyHeapMax = 4;

// The cache is a pair of slots taken and filled with atomic exchanges, so a
// block released on another thread (a library callback) cannot corrupt it.
std::atomic<void*> tiny_cache[kTinyCacheSlots];

BlockHead* head_of(const void* block) {
    return reinterpret_cast<BlockHead*>(static_cast<char*>(const_cast<void*>(block)) - kHead);
}

void* payload_of(BlockHead* head) {
    return reinterpret_cast<char*>(head) + kHead;
}

void* heap_block(std::size_t n) {
    if (n > SIZE_MAX - kHead) return nullptr;
    auto* head = static_cast<BlockHead*>(std::malloc(n + kHead));
    if (head == nullptr) return nullptr;
    head->size = n;
    return payload_of(head);
}

void* take_tiny() {
    for (auto& slot : tiny_cache) {
        void* block = slot.exchange(nullptr, std::memory_order_acquire);
        if (block != nullptr) return block;
    }
    return nullptr;
}

bool keep_tiny(void* block) {
    for (auto& slot : tiny_cache) {
        void* empty = nullptr;
        if (slot.compare_exchange_strong(empty, block, std::memory_order_release)) return true;
    }
    return false;
}

bool is_tiny(std::size_t heap_size) {
    return heap_size >= kTinyHeapMin && heap_size <= kTinyHeapMax;
}

}  // namespace

void* mem_allocate(std::size_t n) {
    if (n <= kTinyRequest) {
        if (void* block = take_tiny()) return block;
        return heap_block(kTinyRequest);
    }
    return heap_block(n);
}

void* mem_reallocate(void* block, std::size_t n) {
    if (block == nullptr) return mem_allocate(n);
    BlockHead* head = head_of(block);
    std::size_t size = head->size;
    if (n <= size) return block;
    if (is_tiny(size)) {
        if (n == SIZE_MAX) return nullptr;
        void* grown = heap_block(n + 1);
        if (grown == nullptr) return nullptr;
        std::memcpy(grown, block, size);
        mem_free(block);
        return grown;
    }
    if (n > SIZE_MAX - kHead) return nullptr;
    auto* moved = static_cast<BlockHead*>(std::realloc(head, n + kHead));
    if (moved == nullptr) return nullptr;
    moved->size = n;
    return payload_of(moved);
}

void mem_free(void* block) {
    if (block == nullptr) return;
    BlockHead* head = head_of(block);
    if (is_tiny(head->size) && keep_tiny(block)) return;
    std::free(head);
}

std::size_t mem_block_size(const void* block) {
    return block != nullptr ? head_of(block)->size : 0;
}

int mem_tiny_cached() {
    return static_cast<int>(std::count_if(
        std::begin(tiny_cache), std::end(tiny_cache), [](const std::atomic<void*>& slot) {
            return slot.load(std::memory_order_relaxed) != nullptr;
        }));
}

}  // namespace core

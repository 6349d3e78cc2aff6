// The program allocator: every heap block of the system's own code is taken,
// grown and given back through these three calls. Blocks never shrink, and
// tiny blocks (mostly empty texts) are recycled through a small cache instead
// of going back to the heap.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace core {

// A block of at least n bytes, or nullptr when the heap has none. Requests of
// 0 to 2 bytes are served from the tiny-block cache when it holds a block.
void* mem_allocate(std::size_t n);

// The block grown to at least n bytes (nullptr block: a new block). A request
// that fits the block's heap size returns the block unchanged: blocks never
// shrink. nullptr when the heap has none; the old block is then untouched.
void* mem_reallocate(void* block, std::size_t n);

// Gives the block back; nullptr is ignored.
void mem_free(void* block);

// The heap size of a block: what it was last allocated or grown to.
std::size_t mem_block_size(const void* block);

// Blocks the tiny-block cache holds right now (0 to kTinyCacheSlots).
int mem_tiny_cached();
inline constexpr int kTinyCacheSlots = 2;

// Standard containers on the program allocator.
template <class T>
struct ProgramAllocator {
    using value_type = T;

    ProgramAllocator() noexcept = default;
    // Implicit, as containers rebind allocators by conversion.
    template <class U>
    ProgramAllocator(const ProgramAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t n) {
        // T may itself be a pointer type.
        constexpr std::size_t kSize = sizeof(T);  // NOLINT(bugprone-sizeof-expression)
        if (n > static_cast<std::size_t>(-1) / kSize) throw std::bad_array_new_length();
        void* block = mem_allocate(n * kSize);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t /*n*/) noexcept { mem_free(block); }

    template <class U>
    bool operator==(const ProgramAllocator<U>& /*other*/) const noexcept {
        return true;
    }
};

template <class T>
using pvector = std::vector<T, ProgramAllocator<T>>;

}  // namespace core

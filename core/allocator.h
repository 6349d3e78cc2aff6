// The program allocator: every heap block of the system's own code is taken,
// grown and given back through these three calls, so that the allocator can
// be replaced (tiny-block cache, pools) without touching its callers.
#pragma once

#include <cstddef>

namespace core {

// A block of at least n bytes, or nullptr when the heap has none.
void* mem_allocate(std::size_t n);

// The block grown to at least n bytes (nullptr block: a new block); nullptr
// when the heap has none, in which case the old block is left untouched.
void* mem_reallocate(void* block, std::size_t n);

// Gives the block back; nullptr is ignored.
void mem_free(void* block);

}  // namespace core

#include "core/allocator.h"

#include <cstdlib>

namespace core {

void* mem_allocate(std::size_t n) {
    return std::malloc(n == 0 ? 1 : n);
}

void* mem_reallocate(void* block, std::size_t n) {
    return std::realloc(block, n == 0 ? 1 : n);
}

void mem_free(void* block) {
    std::free(block);
}

}  // namespace core

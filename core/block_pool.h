// Fixed-block pools for objects made in great numbers (crawl pages, the index
// entries of every flat-file store). A pool hands out blocks of one size from
// pages of many blocks, keeps free and used blocks on two lists, and frames
// every block with guard words so that an overrun can be found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace core {

// Page sizes of the system's pools.
inline constexpr int kCrawlPagePoolFirst = 12;
inline constexpr int kCrawlPagePoolGrowth = 12;
inline constexpr int kStoreEntryPoolFirst = 1024;
inline constexpr int kStoreEntryPoolGrowth = 1024;

// Failures, raised as tExc with level kExcPool.
inline constexpr const char* kPoolTakeFailed = "Allocator Failed in Alloc()";
inline constexpr const char* kPoolPageFailed = "Error allocating new Page";
inline constexpr const char* kPoolDestroyFailed = "Allocator Failed in Destructor()";

inline constexpr uint32_t kPoolGuard = 0x61616161;

struct PoolBlock;
struct PoolPage;

// Blocks of payload_size bytes, aligned for any object of up to 8-byte
// alignment. Payloads come zero-filled the first time they are taken.
class BlockPool {
  public:
    static constexpr std::size_t kPayloadAlign = 8;

    // One page of first_count blocks is made at once; raises tExc
    // kPoolPageFailed when it cannot be had.
    BlockPool(std::size_t payload_size, int first_count, int growth_count);
    ~BlockPool();  // releases every page, quietly
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A free block's payload; a new page of growth count blocks is added when
    // none is free (raises tExc kPoolTakeFailed when it cannot be had).
    void* Take();
    // The block goes back to the free list and is the next one taken. A
    // payload that is not a handed-out block (given back twice, or its header
    // overwritten) is refused with false, so the lists stay intact.
    bool Give_Back(void* payload) noexcept;
    // Releases every page; raises tExc kPoolDestroyFailed when a page header
    // was overwritten (the pages after it cannot be found and are lost).
    void Destroy();

    // Blocks whose guard words are no longer intact.
    int Damaged_Blocks() const;
    // Payloads of the blocks handed out, most recently taken first.
    template <class F>
    void For_Each_Used(F&& visit) const;

    std::size_t Payload_Size() const { return payload_size_; }
    int Pages() const { return pages_; }
    std::size_t Bytes_Reserved() const { return bytes_reserved_; }
    std::size_t Bytes_In_Use() const { return bytes_in_use_; }
    int Blocks_In_Use() const { return blocks_in_use_; }
    int Blocks_Free() const { return blocks_free_; }

  private:
    bool add_page(int count);
    void release_pages();
    const PoolBlock* used_head() const { return used_; }
    static const PoolBlock* next_of(const PoolBlock* block);
    static void* payload_of(const PoolBlock* block);

    std::size_t payload_size_;
    std::size_t block_stride_;
    int growth_count_;
    PoolBlock* free_ = nullptr;
    PoolBlock* used_ = nullptr;
    PoolPage* pages_head_ = nullptr;
    PoolPage* pages_tail_ = nullptr;
    int pages_ = 0;
    std::size_t bytes_reserved_ = 0;
    std::size_t bytes_in_use_ = 0;
    int blocks_in_use_ = 0;
    int blocks_free_ = 0;
};

template <class F>
void BlockPool::For_Each_Used(F&& visit) const {
    for (const PoolBlock* block = used_head(); block != nullptr;) {
        const PoolBlock* next = next_of(block);
        visit(payload_of(block));
        block = next;
    }
}

// Objects of one type in a pool: the only place where objects are made and
// destroyed by hand. Objects still alive when the pool goes are destroyed.
template <class T>
class PoolOf {
    static_assert(alignof(T) <= BlockPool::kPayloadAlign, "pool payloads are 8-byte aligned");

  public:
    PoolOf(int first_count, int growth_count) : pool_(sizeof(T), first_count, growth_count) {}
    ~PoolOf() { Clear(); }
    PoolOf(const PoolOf&) = delete;
    PoolOf& operator=(const PoolOf&) = delete;

    template <class... Args>
    T* Make(Args&&... args) {
        void* block = pool_.Take();
        try {
            return ::new (block) T(std::forward<Args>(args)...);
        } catch (...) {
            pool_.Give_Back(block);
            throw;
        }
    }

    void Dispose(T* object) noexcept {
        if (object == nullptr) return;
        object->~T();
        pool_.Give_Back(object);
    }

    // Destroys every object alive; the pages stay for reuse.
    void Clear() noexcept {
        pool_.For_Each_Used([this](void* block) { Dispose(static_cast<T*>(block)); });
    }

    const BlockPool& Pool() const { return pool_; }

  private:
    BlockPool pool_;
};

}  // namespace core

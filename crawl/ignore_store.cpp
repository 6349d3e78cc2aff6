/*
 * Holds one shared flat file mapping page addresses to a 4-byte size, closed at process exit by a
 * static holder that swallows errors. Every function checks that the file is open, so while it is
 * closed, writes are dropped and lookups give nullopt.
 */
#include "crawl/ignore_store.h"

#include <cstring>
#include <memory>

#include "core/exc.h"

namespace crawl {

namespace {

struct StoreHolder {
    StoreHolder() = default;
    StoreHolder(const StoreHolder&) = delete;
    StoreHolder& operator=(const StoreHolder&) = delete;
    ~StoreHolder() {
        if (!store) return;
        try {
            store->Close();
        } catch (...) {
            // At exit the store's log already holds every change.
        }
    }
    std::unique_ptr<core::FlatFile> store;
};

std::unique_ptr<core::FlatFile>& held_store() {
    static StoreHolder holder;
    return holder.store;
}

}  // namespace

void open_ignore_store() {
    // Opening again keeps the store already open.
    if (ignore_store() != nullptr) return;
    auto store = std::make_unique<core::FlatFile>();
    try {
        store->Open(kIgnoreStoreFile, true, false);
        held_store() = std::move(store);
    } catch (const core::tExc&) {
        held_store().reset();
    }
}

void close_ignore_store() {
    std::unique_ptr<core::FlatFile>& store = held_store();
    if (!store) return;
    store->Close();
    store.reset();
}

core::FlatFile* ignore_store() {
    const std::unique_ptr<core::FlatFile>& store = held_store();
    return store && store->Is_Open() ? store.get() : nullptr;
}

void ignore_page(const std::string& address, int32_t size) {
    if (core::FlatFile* store = ignore_store(); store != nullptr) {
        // The int32 is stored as its four raw bytes in the machine's byte order.
        store->Put(address.c_str(), &size, 4);
    }
}

std::optional<int32_t> ignored_size(const std::string& address) {
    core::FlatFile* store = ignore_store();
    if (store == nullptr) return std::nullopt;
    const core::FlatHandle h = store->Find(address.c_str());
    if (h.Is_Null()) return std::nullopt;
    core::ByteBuffer data;
    int32_t size = 0;
    // A record that cannot be read, or holds fewer than 4 bytes, still counts as ignored, with
    // size 0.
    if (store->Get(h, data) && data.Size() >= 4) std::memcpy(&size, data.Data(), 4);
    return size;
}

}  // namespace crawl

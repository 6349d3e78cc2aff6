/*
 * Keeps one shared flat file of found pages behind a user count: Found_Files_Open opens it when
 * needed and counts a user, Found_Files_Close drops one and closes the file when none are left,
 * and every other function works on it only while it is open. Pages are stored serialised under
 * their name, with their link context cut down to a single image record first.
 */
#include "crawl/found_files.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/exc.h"
#include "core/text.h"
#include "platform/notifier.h"

namespace crawl {

namespace {

struct FoundStore {
    std::unique_ptr<core::FlatFile> file;
    // Counted by Found_Files_Open even when opening failed, so each open must be paired with one
    // Found_Files_Close.
    int users = 0;
};

FoundStore& found_store() {
    static FoundStore store;
    return store;
}

// The context cut to its first image record, or emptied.
void keep_image_record(CrawlPage& page) {
    // Zero-filled, so a shorter payload leaves the later values zero: a length of 8 fills the
    // first two and keeps the third at 0.
    int32_t values[3] = {};
    bool found = false;
    for_each_record(page.link_context, [&](const ContextRecord& r) {
        if (r.type != kRecordImage) return true;
        const int32_t n = r.length < 12 ? r.length : 12;
        std::memcpy(values, r.payload, static_cast<std::size_t>(n));
        found = true;
        return false;
    });
    // Emptied even when no image record was found, so such a page is stored with no context at
    // all.
    page.link_context.Reset();
    if (!found) return;
    append_record(page.link_context, kRecordImage, [&values](core::ByteBuffer& b) {
        for (int32_t v : values) b.Write_Int(v);
    });
}

}  // namespace

core::FlatFile* Found_Files_Open() {
    FoundStore& s = found_store();
    if (!s.file || !s.file->Is_Open()) {
        auto file = std::make_unique<core::FlatFile>();
        try {
            file->Open(kFoundFilesFile, true, false);
            s.file = std::move(file);
        } catch (const core::tExc& e) {
            platform::show_message(kFoundFilesFile, "Error opening file, must not be read only.");
            platform::show_message(kFoundFilesFile, e.message());
            s.file.reset();
        }
    }
    ++s.users;
    return Found_Files();
}

void Found_Files_Close() {
    FoundStore& s = found_store();
    if (s.users > 0) --s.users;
    // The file closes only after the last user is gone, and extra closes cannot push the count
    // below zero.
    if (s.users > 0 || !s.file) return;
    try {
        s.file->Close();
    } catch (const core::tExc&) {
        // The store's log already holds every change; the file stays usable.
    }
    // Dropped even when Close raised, so the next open starts with a new file.
    s.file.reset();
}

core::FlatFile* Found_Files() {
    FoundStore& s = found_store();
    return s.file && s.file->Is_Open() ? s.file.get() : nullptr;
}

int Found_Files_Users() {
    return found_store().users;
}

core::FlatHandle Store_Found_File(const CrawlPage& page) {
    core::FlatFile* store = Found_Files();
    if (store == nullptr) return {};
    // A copy, so the caller's page keeps its full context.
    CrawlPage stored(page);
    keep_image_record(stored);
    core::ByteBuffer data;
    write_page(data, stored);
    return store->Put(stored.name.Text(), data.Data(), data.Size());
}

bool Load_Found_File(core::FlatHandle handle, CrawlPage& page) {
    core::FlatFile* store = Found_Files();
    if (store == nullptr) return false;
    core::ByteBuffer data;
    if (!store->Get(handle, data)) return false;
    data.Set_Read_Pos(0);
    read_page(data, page);
    return true;
}

bool Found_File_Matches(core::FlatHandle handle, std::string_view text) {
    core::FlatFile* store = Found_Files();
    if (store == nullptr) return false;
    const char* key = store->Key(handle);
    if (key == nullptr) return false;
    const std::string wanted(text);
    // The key test is cheap; the page is deserialised only when the key misses.
    if (core::text_find_nocase(key, wanted.c_str()) != nullptr) return true;
    CrawlPage page;
    if (!Load_Found_File(handle, page)) return false;
    return page.Address_Text().find(wanted) != std::string::npos;
}

}  // namespace crawl

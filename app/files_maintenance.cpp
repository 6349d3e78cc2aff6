/*
 * Backs the files database maintenance dialog. maintenance_ok stores the typed maximum as the
 * preference and compares the database size with it. compaction_step then drives the store's own
 * step-by-step compaction, recording start, end and failure in a FilesCompaction that the caller
 * keeps between calls.
 */
#include "app/files_maintenance.h"

#include <algorithm>

#include "app/entered_values.h"
#include "app/preferences_form.h"
#include "crawl/found_files.h"
#include "project/settings_tables.h"

namespace app {

int32_t maximum_bytes(std::string_view field) {
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
    // The "M" that megabytes_text shows is stripped, so a field left as shown, such as "1.90M",
    // reads as 1 whole megabyte.
    if (!field.empty() && (field.back() == 'M' || field.back() == 'm')) field.remove_suffix(1);
    return megabytes_to_bytes(entered_number(field));
}

int32_t files_database_maximum() {
    return project::preferences().files_store_limit;
}

bool forget_invalid_link(const std::string& name, const std::string& url) {
    core::FlatFile* store = crawl::Found_Files();
    // With the option off or no store open, nothing is removed.
    if (!auto_delete_invalid_links() || store == nullptr) return false;
    const core::FlatHandle handle = store->Find(name.c_str());
    crawl::CrawlPage page;
    if (handle.Is_Null() || !crawl::Load_Found_File(handle, page)) return false;
    // Another file of the same name found elsewhere stays.
    if (page.Address_Text() != url) return false;
    return store->Remove(handle);
}

MaintenanceAction maintenance_ok(const std::string& maximum_field, bool compacted) {
    int32_t& limit = project::preferences().files_store_limit;
    limit = maximum_bytes(maximum_field);
    if (files_database_size() <= limit) return MaintenanceAction::kClose;
    // After compacting, a too-large database keeps the dialog open instead of compacting again.
    return compacted ? MaintenanceAction::kStay : MaintenanceAction::kCompact;
}

int compaction_range(int64_t size) {
    // A 2,500-byte database gets 10 steps and one of 5,000,000 bytes gets 5000; the upper clamp
    // keeps the count inside int.
    return static_cast<int>(std::clamp<int64_t>(size / 1000, 10, INT32_MAX));
}

bool compaction_step(FilesCompaction& compaction, int steps) {
    if (compaction.finished) return false;
    core::FlatFile* store = crawl::Found_Files();
    if (store == nullptr) {
        compaction.finished = true;
        compaction.failed = true;
        return false;
    }
    compaction.started = true;
    for (int i = 0; i < steps; ++i) {
        if (!store->Compact_Step()) {
            compaction.finished = true;
            // Write_Failed tells a failed copy apart from the normal end of the compaction.
            compaction.failed = store->Write_Failed();
            return false;
        }
    }
    return true;
}

float compaction_progress() {
    const core::FlatFile* store = crawl::Found_Files();
    return store != nullptr ? store->Progress() : 1.0F;
}

}  // namespace app

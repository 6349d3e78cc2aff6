// The files database's maintenance: what OK of the "Database Maintenance"
// dialog decides, and compacting the store a few records at a time so that
// a window keeps painting while it runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// The preference fmsize: the largest the database may grow before the
// start-up check offers maintenance.
int32_t files_database_maximum();

// With "Auto Delete Invalid Links" on, a file link whose verification
// failed leaves the files database: its record (stored under the link's
// name, for the same address) is removed, so later searches no longer offer
// it. True when a record went.
bool forget_invalid_link(const std::string& name, const std::string& url);

// What OK leads to.
enum class MaintenanceAction {
    kClose,    // the database fits the maximum
    kCompact,  // too large, not yet compacted in this dialog
    kStay,     // too large after compacting: a larger maximum, or Cancel
};

// The maximum field as bytes: its whole megabytes, as the field shows them
// ("1.90M" is 1,000,000) or as typed ("3"); anything else is 0.
int32_t maximum_bytes(std::string_view field);

// OK: the field's whole megabytes become the preference fmsize; then the
// database's size is held against it.
MaintenanceAction maintenance_ok(const std::string& maximum_field, bool compacted);

// The progress bar's range for a database of that size: a step per 1,000
// bytes, at least 10 steps.
int compaction_range(int64_t size);

// One compaction of the files database, run by compaction_step until it
// returns false.
struct FilesCompaction {
    bool started = false;
    bool finished = false;
    // The copy could not be written: the store and its file are as they
    // were.
    bool failed = false;
};

// Runs up to `steps` steps of the compaction (each a record, or one stage
// of the copy); true while more remain. Without an open store it finishes
// at once, failed.
bool compaction_step(FilesCompaction& compaction, int steps);
// How far the compaction is, 0 to 1.
float compaction_progress();

}  // namespace app

// The found-files store "files.dat": every media file link a search has
// found, keyed by its name, so that later searches can offer earlier finds
// first. The record data is the found page in its serialised form, with
// its context reduced to the image record (type 101) when it has one.
#pragma once

#include <string_view>

#include "core/flat_file.h"
#include "crawl/crawl_page.h"

namespace crawl {

inline constexpr const char* kFoundFilesFile = "files.dat";

// Opens the shared store when it is not open (message boxes captioned
// "files.dat" when it cannot be), and counts one more user in every case.
// Null when the store could not be opened.
core::FlatFile* Found_Files_Open();
// One user fewer; the last one closes (and so compacts) the store.
void Found_Files_Close();
// The store while open; null otherwise.
core::FlatFile* Found_Files();
int Found_Files_Users();

// The page stored under its name; the all-zero handle when a record of that
// name exists (or there is no store).
core::FlatHandle Store_Found_File(const CrawlPage& page);
// The page filled from the record; false for a bad handle.
bool Load_Found_File(core::FlatHandle handle, CrawlPage& page);
// The record's key contains the text (ignoring case), or else the stored
// page's address text contains it (case-sensitive).
bool Found_File_Matches(core::FlatHandle handle, std::string_view text);

}  // namespace crawl

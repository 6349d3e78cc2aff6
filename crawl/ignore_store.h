// The ignore store: pages found too large to harvest, by address, with the
// size they had, so that a crawl does not fetch them again. A crawl holds
// it open from its start to its end; outside a crawl nothing is recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/flat_file.h"

namespace crawl {

inline constexpr const char* kIgnoreStoreFile = "IgnoreFil.dat";

// Opens the store unless it is open. A store that cannot be opened stays
// closed: the crawl goes on, and nothing is skipped.
void open_ignore_store();
// Raises tExc when the store cannot be written back.
void close_ignore_store();
// The store while it is open; null otherwise.
core::FlatFile* ignore_store();

// Records a page that was too large; nothing while the store is closed.
void ignore_page(const std::string& address, int32_t size);
// The size a page was ignored for, when the open store holds its address.
std::optional<int32_t> ignored_size(const std::string& address);

}  // namespace crawl

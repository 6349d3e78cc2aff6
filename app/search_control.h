// The engine search as the Search button runs it: the search text of the
// preferences becomes the search keywords, matching favourite file links go
// under the Search root, and the search job starts.
#pragma once

#include <optional>
#include <string>

namespace app {

// The search text for the next search (kept in the preferences): a title,
// optionally an artist and an album.
void set_search_text(const std::string& title, const std::optional<std::string>& artist,
                     const std::optional<std::string>& album);

// The Search button. A running job is stopped instead; false then, and
// when there is no search text.
bool search_pressed();

}  // namespace app

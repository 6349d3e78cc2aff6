// The first step of an engine search: file links of the favourite folders
// that match the search text go under the Search root before any engine
// answers.
#pragma once

#include <set>
#include <string>

namespace app {

// Clears the Search root, then copies under it every file link of the
// favourite folders (depth first) whose name or, failing that, url
// matches the title's keywords and whose url is not in `found` yet (the
// urls copied are added to it). An empty title matches nothing. Returns the
// number of links copied.
int copy_matching_favourites(const std::string& title, std::set<std::string>& found);

}  // namespace app

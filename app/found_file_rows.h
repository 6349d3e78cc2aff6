// The store of found files ("files.dat") as rows a front end lists.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace app {

struct FoundFileRow {
    std::string name;
    std::string url;
    std::string source;
    std::time_t stored = 0;
};

// Each record in key order; with a text only those whose name or url
// contains it (ignoring case). False when the store is not open.
bool for_each_found_file(const std::string& text,
                         const std::function<void(const FoundFileRow& row)>& visit);

}  // namespace app

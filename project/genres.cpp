#include "project/genres.h"

#include <strings.h>

#include <cstdlib>

#include "core/text_file.h"
#include "project/setting_entry.h"

namespace project {

std::vector<Genre>& genre_table() {
    static std::vector<Genre> table;
    return table;
}

void load_genres() {
    core::LineReader reader(kGenresFile, kSettingsLine);
    std::string line;
    while (reader.next(line)) {
        core::trim_line_end(line);
        if (line.empty() || line[0] == ';') continue;
        line = line.substr(0, line.find(';'));
        std::size_t comma = line.find(',');
        if (line.empty() || comma == std::string::npos) continue;
        std::string name = line.substr(0, comma);
        core::trim_line_end(name);
        genre_table().push_back({name, std::atoi(line.c_str() + comma + 1)});
    }
}

int genre_number(const std::string& name) {
    for (const Genre& g : genre_table()) {
        if (strcasecmp(g.name.c_str(), name.c_str()) == 0) return g.number;
    }
    return 0;
}

}  // namespace project

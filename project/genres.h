// The genre table from "types.dat": "name,number" lines.
#pragma once

#include <string>
#include <vector>

namespace project {

inline constexpr const char* kGenresFile = "types.dat";

struct Genre {
    std::string name;
    int number = 0;
};

std::vector<Genre>& genre_table();

// Appends the genres of types.dat in file order; a missing file adds none.
void load_genres();

// The number of the first genre of that name (any case); 0 when none.
int genre_number(const std::string& name);

}  // namespace project

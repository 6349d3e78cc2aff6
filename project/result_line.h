// A result line of the spider's lists as a project file stores it after "@"
// (page links) or "*" (found files):
// url<1>name<2>kind<3>status<4>source<5>size<6>code<7>date<8>number
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace project {

struct ResultLine {
    std::string url;
    std::string name;  // at most 50 characters as stored
    int16_t kind = 0;
    uint16_t status = 0;
    std::string source;
    int32_t size = 0;
    std::string code;  // 3 characters as stored
    std::string date;  // 30 characters as stored
    uint16_t number = 0;
};

// The line as stored, without its line feed.
std::string format_result_line(const ResultLine& r);

// Parses the text after "@" or "*"; nothing when a marker <1>..<7> is missing.
std::optional<ResultLine> parse_result_line(const std::string& text);

}  // namespace project

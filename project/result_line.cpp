/*
 * Builds and parses the stored form of a spider result line: format_result_line pads or cuts each
 * fixed-width field with snprintf between the markers <1> to <8>, and parse_result_line finds
 * those markers in order and undoes the padding field by field.
 */
#include "project/result_line.h"

#include <cstdio>
#include <cstdlib>

namespace project {

namespace {

// With left set, both ends lose their blanks, else only the right end does; an all-blank text
// gives an empty one. Example: "  ab  " gives "ab" with left set and "  ab" without.
std::string trim(const std::string& s, bool left) {
    std::size_t end = s.find_last_not_of(" \t");
    if (end == std::string::npos) return {};
    std::size_t start = left ? s.find_first_not_of(" \t") : 0;
    return s.substr(start, end - start + 1);
}

long number(const std::string& s) {
    return std::strtol(s.c_str(), nullptr, 10);
}

}  // namespace

std::string format_result_line(const ResultLine& r) {
    char fixed[256];
    std::snprintf(fixed, sizeof fixed, "<1>%-50.50s<2>%5i<3>%5i<4>", r.name.c_str(), r.kind,
                  r.status);
    char tail[256];
    // %10.10li writes at least ten digits, so a size of 42 is stored as 0000000042, which strtol
    // reads back as 42 in base 10.
    std::snprintf(tail, sizeof tail, "<5>%10.10li<6>%-3.3s<7>%-30.30s<8>%5i",
                  static_cast<long>(r.size), r.code.c_str(), r.date.c_str(), r.number);
    return r.url + fixed + r.source + tail;
}

std::optional<ResultLine> parse_result_line(const std::string& text) {
    std::size_t at[9] = {};
    std::size_t from = 0;
    // Each marker is looked for after the previous one, so the fields come in order; only <8> may
    // be missing, and then field 7 runs to the end of the text and the number reads as 0.
    for (int k = 1; k <= 8; ++k) {
        std::string marker = "<" + std::to_string(k) + ">";
        std::size_t p = text.find(marker, from);
        if (p == std::string::npos) {
            if (k <= 7) return std::nullopt;
            at[8] = std::string::npos;
            break;
        }
        at[k] = p;
        from = p + 3;
    }
    auto field = [&](int k) {
        std::size_t start = at[k] + 3;
        std::size_t end = k == 8 || at[k + 1] == std::string::npos ? text.size() : at[k + 1];
        return text.substr(start, end - start);
    };
    ResultLine r;
    r.url = text.substr(0, at[1]);
    r.name = trim(field(1), true);
    r.kind = static_cast<int16_t>(number(field(2)));
    r.status = static_cast<uint16_t>(number(field(3)));
    r.source = field(4);
    r.size = static_cast<int32_t>(number(field(5)));
    r.code = field(6);
    r.date = trim(field(7), false);
    r.number = at[8] != std::string::npos ? static_cast<uint16_t>(number(field(8))) : 0;
    return r;
}

}  // namespace project

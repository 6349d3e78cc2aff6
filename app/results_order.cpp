/*
 * Compares result rows column by column and finds type-ahead matches, both through a byte-wise
 * case-insensitive comparison built on std::tolower. Strings compare by their first differing
 * lowered byte, then by length, so a prefix sorts before the longer text.
 */
#include "app/results_order.h"

#include <cctype>

namespace app {

namespace {

unsigned char lower(char c) {
    // The cast to unsigned char before tolower keeps bytes above 0x7F out of the negative range
    // that tolower does not accept.
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

int compare_nocase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = lower(a[i]);
        const unsigned char y = lower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool starts_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           compare_nocase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

int compare_rows(const project::ProjectNode& a, const project::ProjectNode& b, int column) {
    switch (column) {
        case kColumnState:
            return a.status == b.status ? 0 : a.status < b.status ? -1 : 1;
        case kColumnTitle:
            return compare_nocase(a.name, b.name);
        case kColumnSize:
            return compare_nocase(a.date, b.date);
        case kColumnUrl:
            return compare_nocase(a.url, b.url);
        case kColumnSource:
            return compare_nocase(a.source, b.source);
        // Unknown columns treat every pair as equal.
        default:
            return 0;
    }
}

int type_ahead_row(int rows, int current, std::string_view typed,
                   const std::function<const std::string&(int row)>& name_at) {
    if (rows <= 0 || typed.empty()) return -1;
    // An out-of-range current starts the search at row 0; otherwise the search starts just after
    // current and reaches current last. For rows 5 and current 3 the order is 4, 0, 1, 2, 3.
    const int start = current < 0 || current >= rows ? -1 : current;
    for (int step = 1; step <= rows; ++step) {
        const int row = (start + step + rows) % rows;
        if (starts_nocase(name_at(row), typed)) return row;
    }
    return -1;
}

}  // namespace app

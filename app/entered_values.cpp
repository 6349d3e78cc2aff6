/*
 * Reads dialog fields as whole numbers and converts between bytes and megabytes of 1,000,000
 * bytes. entered_number does the parsing; the other functions clamp or format its results.
 */
#include "app/entered_values.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "project/settings_tables.h"

namespace app {

namespace {

constexpr int64_t kBytesPerMegabyte = 1000000;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

int32_t entered_number(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t i = 0;
    int64_t value = 0;
    // One above the int32 maximum, so that a saturated magnitude still negates to the int32
    // minimum: "-9999999999" yields -2147483648. The positive side is clamped to 2147483647 at the
    // end.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        // Saturating at kLimit on every digit keeps value from overflowing, however many digits
        // are typed.
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    }
    // No leading digit, as in "", "+" or ".5", gives 0.
    if (i == 0) return 0;
    if (i < text.size()) {
        // A fraction is allowed, and dropped; anything else makes no number.
        if (text[i] != '.') return 0;
        for (++i; i < text.size(); ++i) {
            if (!is_digit(text[i])) return 0;
        }
    }
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

int32_t entered_connections(int32_t entered) {
    if (entered < 0) return 1;
    return std::min(entered, 20);
}

int32_t entered_timeout(int32_t entered) {
    return project::clamp_timeout(entered);
}

int32_t megabytes_to_bytes(int32_t megabytes) {
    const int64_t bytes = int64_t{std::max(megabytes, 0)} * kBytesPerMegabyte;
    // The largest whole-megabyte count that fits an int32: 2147483647 / 1000000 is 2147, so the
    // cap is 2,147,000,000. Entering 5000 megabytes gives that cap.
    const int64_t most =
        std::numeric_limits<int32_t>::max() / kBytesPerMegabyte * kBytesPerMegabyte;
    return static_cast<int32_t>(std::min(bytes, most));
}

std::string megabytes_text(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fM", static_cast<double>(bytes) * 0.000001);
    return text;
}

std::string megabytes_field(int64_t bytes) {
    char text[32];
    // Whole megabytes print exactly as integers. Other counts go through %g, which drops trailing
    // zeros, so 1500000 gives "1.5".
    if (bytes % kBytesPerMegabyte == 0) {
        std::snprintf(text, sizeof text, "%" PRId64, bytes / kBytesPerMegabyte);
    } else {
        std::snprintf(text, sizeof text, "%g", static_cast<double>(bytes) * 0.000001);
    }
    return text;
}

}  // namespace app

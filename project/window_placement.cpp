/*
 * Converts a window placement to and from its comma-separated preference text; reading fills the
 * fields in order and stops at the first number it cannot read.
 */
#include "project/window_placement.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace project {

namespace {

// One integer at text (leading blanks allowed); false when there is none.
bool take_int(const char*& text, long& value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // On failure text stays where it was, so the caller stops without skipping anything.
    if (end == text) return false;
    if (errno == ERANGE || v > std::numeric_limits<int32_t>::max())
        v = std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
    value = v;
    text = end;
    return true;
}

int16_t to_int16(long v) {
    // Example: 40000 gives 32767.
    if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(v);
}

}  // namespace

std::string placement_to_text(const WindowPlacement& p) {
    std::string text = std::to_string(p.left) + "," + std::to_string(p.top) + "," +
                       std::to_string(p.right) + "," + std::to_string(p.bottom) + "," +
                       std::to_string(p.show_state);
    // Example: one splitter gives "10,20,810,620,0,150,0".
    for (const SplitterOffsets& s : p.splitters)
        text += "," + std::to_string(s.x) + "," + std::to_string(s.y);
    return text;
}

void placement_from_text(WindowPlacement& p, const char* text) {
    if (text == nullptr) return;
    int32_t* fields[] = {&p.left, &p.top, &p.right, &p.bottom, &p.show_state};
    for (int32_t* field : fields) {
        long v = 0;
        // Example: "1,2,3" sets left, top and right and leaves bottom and show_state as they were.
        if (!take_int(text, v)) return;
        *field = static_cast<int32_t>(v);
        if (*text == ',') ++text;
    }
    // The number of splitters is the one p already has: pairs beyond it are ignored, and a pair
    // without y leaves its splitter unchanged.
    for (SplitterOffsets& s : p.splitters) {
        long x = 0;
        long y = 0;
        if (!take_int(text, x)) return;
        if (*text == ',') ++text;
        if (!take_int(text, y)) return;
        if (*text == ',') ++text;
        s.x = to_int16(x);
        s.y = to_int16(y);
    }
}

}  // namespace project

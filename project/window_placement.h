// A window's placement as the preferences store it:
// "left,top,right,bottom,show" then "x,y" per attached splitter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace project {

struct SplitterOffsets {
    int16_t x = 0;
    int16_t y = 0;
};

struct WindowPlacement {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t show_state = 0;                  // 0 normal, 1 maximised, 2 minimised
    std::vector<SplitterOffsets> splitters;  // in attachment order
};

std::string placement_to_text(const WindowPlacement& p);

// Up to five integers (missing ones leave their field as it was), then two
// per attached splitter, each followed by an optional comma.
void placement_from_text(WindowPlacement& p, const char* text);

}  // namespace project

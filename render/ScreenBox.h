#pragma once

#include <vector>

namespace render {

// A rectangle of the screen by its edges, in pixels (so that the pieces of a cut rectangle
// meet exactly).
struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return !(x0 < x1 && y0 < y1); }
    bool contains(const ScreenBox& b) const { return x0 <= b.x0 && y0 <= b.y0 && b.x1 <= x1 && b.y1 <= y1; }
};

// Replaces the boxes of `parts` by what is left of them outside `hole` (up to four boxes for each).
void CutOut(std::vector<ScreenBox>& parts, const ScreenBox& hole);

}  // namespace render

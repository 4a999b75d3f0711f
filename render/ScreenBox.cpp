/*
 * Cuts a hole out of boxes, leaving strips that do not overlap: below and above at full width,
 * left and right only as high as the overlap.
 */
#include "render/ScreenBox.h"

#include <algorithm>

namespace render {

void CutOut(std::vector<ScreenBox>& parts, const ScreenBox& hole) {
    // The strips added at the end already lie outside the hole, so only the first n boxes are
    // tested.
    const size_t n = parts.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, since push_back may move the storage.
        const ScreenBox b = parts[i];
        if (hole.x1 <= b.x0 || hole.x0 >= b.x1 || hole.y1 <= b.y0 || hole.y0 >= b.y1) continue;
        const float y0 = std::max(b.y0, hole.y0), y1 = std::min(b.y1, hole.y1);
        parts[i] = ScreenBox{};  // its remains are added below
        if (b.y0 < y0) parts.push_back({b.x0, b.y0, b.x1, y0});
        if (y1 < b.y1) parts.push_back({b.x0, y1, b.x1, b.y1});
        if (b.x0 < hole.x0) parts.push_back({b.x0, y0, hole.x0, y1});
        if (hole.x1 < b.x1) parts.push_back({hole.x1, y0, b.x1, y1});
    }
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const ScreenBox& b) { return b.empty(); }), parts.end());
}

}  // namespace render

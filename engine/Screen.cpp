/*
 * Holds the screen size in one static that starts at the defaults; SetSize raises each side to at
 * least 1, so users can divide by it.
 */
#include "engine/Screen.h"

#include <algorithm>

namespace engine {
namespace {
struct ScreenSize {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
};
ScreenSize& size() {
    static ScreenSize s;
    return s;
}
}  // namespace

int Screen::width() { return size().width; }
int Screen::height() { return size().height; }
void Screen::SetSize(int width, int height) {
    size().width = std::max(1, width);
    size().height = std::max(1, height);
}
void Screen::Reset() { size() = ScreenSize{}; }

}  // namespace engine

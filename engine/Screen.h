#pragma once

namespace engine {

// The size of the screen (or window) in pixels. The render backend sets it; headless runs
// keep the default 1920 x 1080.
class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    static int width();
    static int height();
    static void SetSize(int width, int height);  // sizes below 1 become 1
    static void Reset();                         // back to the default size
};

}  // namespace engine

#pragma once

// A colour of the interface as red, green and blue in 0..1.
struct RGBColor {
    float r = 0, g = 0, b = 0;
    constexpr bool operator==(const RGBColor&) const = default;
};

#include "engine/UICanvas.h"

#include "engine/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    float w = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    float h = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::pow(2.0f, w + (h - w) * m);
}

}  // namespace engine

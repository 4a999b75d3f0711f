#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/UIGeometry.h"

#include <algorithm>
#include <string>

namespace engine {

// Something the renderer draws in an object's rectangle.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;  // takes the pointer (and blocks what is behind it)
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    std::string sprite;  // the sprite's resource name; empty draws a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fill_; }
    void SetFillAmount(float amount) { fill_ = std::clamp(amount, 0.0f, 1.0f); }

private:
    float fill_ = 1.0f;
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Label : public Graphic {
public:
    Label() { color = Color(50.0f / 255, 50.0f / 255, 50.0f / 255, 1); }

    std::string text;
    std::string font;  // the font's resource name
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool richText = true;
};

}  // namespace engine

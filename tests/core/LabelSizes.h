#pragma once

// The size at which the shown words of the screen are drawn.

#include "engine/GameObject.h"
#include "engine/UIGeometry.h"
#include "engine/UIGraphics.h"

#include <cmath>
#include <sstream>
#include <string>

namespace scene_test {

// The shown labels with words that come out smaller than 14 px, with their sizes.
inline std::string LabelsUnder14Pixels() {
    std::ostringstream out;
    for (engine::Label* label : engine::GameObject::FindObjectsOfType<engine::Label>()) {
        if (!label->isActiveAndEnabled() || label->text.empty() || label->color.a <= 0.01f) continue;
        if (engine::UI::GroupAlpha(label->gameObject()) <= 0.01f) continue;
        auto map = engine::UI::ToScreen(label->gameObject());
        if (!map) continue;
        const float px = static_cast<float>(label->fontSize) * std::fabs(map->scale.y);
        if (px < 13.95f) out << " " << label->gameObject()->name << " \"" << label->text << "\" " << px << " px;";
    }
    return out.str();
}

}  // namespace scene_test

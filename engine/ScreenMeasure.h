#pragma once

#include "engine/UIGeometry.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class Canvas;

// The screen geometry of interface objects, measured for one pass during which nothing moves or
// changes: each object of the chains met is measured once, from its parent's measure, with the
// same arithmetic as UI::ToScreen and UI::ScreenRect, so a thousand blocks under one panel cost a
// thousand steps rather than a thousand walks from the canvas.
class ScreenMeasure {
public:
    std::optional<RectMapping> ToScreen(const GameObject* object);
    std::optional<Rect> ScreenRect(const GameObject* object);
    // The screen rectangles of the active RectMasks above the object (not on it), nearest first;
    // masks that have no screen rectangle are left out.
    const std::vector<Rect>& MasksAbove(const GameObject* object);

private:
    struct Known {
        const Canvas* root = nullptr;  // the topmost canvas at or above the object; null: none
        bool onScreen = false;         // that canvas is a screen-space one
        RectMapping m;
        Vector2 size, pivot;
        bool masksKnown = false;
        std::vector<Rect> masks;
    };
    Known& measure(const GameObject* object);

    std::unordered_map<const GameObject*, Known> known_;  // nodes: references stay valid
};

}  // namespace engine

#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>

namespace engine {

enum class RenderShape { Box, Sphere, Cylinder, Cone, Gem, Ring, Plane, Model };

// How the desktop renderer draws a 3-D object; headless runs ignore it. A hint is either a
// plain shape in a colour, fitted into a box of `size` (local units) centred at `offset`, or
// one of the renderer's named models fitted the same way. Models animate by the state of the
// nearest Animator (on the object, below it, or above it). A disabled hint draws nothing.
class RenderHint : public Component {
public:
    RenderHint() = default;
    RenderHint(RenderShape s, Color c, Vector3 sz = {1, 1, 1}) : shape(s), color(c), size(sz) {}
    RenderHint(std::string modelName, Color c = Color::white(), Vector3 sz = {1, 1, 1})
        : shape(RenderShape::Model), model(std::move(modelName)), color(c), size(sz) {}

    RenderShape shape = RenderShape::Box;
    std::string model;  // with RenderShape::Model: "robot", "floor_tile", "goal_flag", ...
    Color color = Color::white();
    Vector3 size{1, 1, 1};
    Vector3 offset{0, 0, 0};
    bool unlit = false;  // drawn in its colour without light or fog (glows, effects)
};

}  // namespace engine

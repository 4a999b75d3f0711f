#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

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

// The parts of the interface that the desktop renderer draws with more than their picture.
enum class UIPart {
    LockTube,       // holds a locked block's tube: its parts are drawn inside the panel only
    LockTubePipe,   // the tube itself, from the panel's edge to the block
    LockTubeChain,  // the chain beside the lock, left out when the tube is short
    BlockBody,      // a Loop's or If's body: drawn darker per level of nesting, in place of its block's picture
    IfCondition,    // the If's condition field: its picture large at the left
    ChooserList,    // a Loop's or If's chooser list: its sheet starts just above the first choice
    IfPaletteEntry, // the If entry of the palette: its picture at the left, its word beside it
    FunctionTab,    // a function tab: drawn open (filled) while openWhileShown is shown
    Compass,        // the map's compass: its needle and the letters N, E, S, W turn with the main camera
};

// How the desktop renderer draws an interface part beyond its widgets; headless runs ignore it.
class UIRenderHint : public Component {
public:
    UIRenderHint() = default;
    explicit UIRenderHint(UIPart p) : part(p) {}

    UIPart part = UIPart::BlockBody;
    Ref<GameObject> openWhileShown;  // FunctionTab: the panel the tab stands for

    void RemapReferences(const CloneMap& map) override { map.Remap(openWhileShown); }
};

}  // namespace engine

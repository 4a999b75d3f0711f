#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class GameObject;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// The root of a tree of interface objects. The canvas scaler's settings live here too.
class Canvas : public Component {
public:
    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;  // a nested canvas sorts on its own

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;  // 0 matches the width, 1 the height
    float constantScaleFactor = 1.0f;

    bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    // Canvas units -> pixels for the current screen size.
    float scaleFactor() const;

    // Whether some live canvas sits on this object; cheaper than a component lookup, for the
    // per-step walks up the tree.
    static bool AnyOn(const GameObject* object);
    static bool AnyExists();
    // Changes whenever a canvas is made or destroyed.
    static uint64_t Generation();
};

// Fades and gates a subtree.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips its children to its rectangle, for drawing and for the pointer.
class RectMask : public Component {};

}  // namespace engine

#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class GameObject;

// Scrolls a content object inside a viewport (the scroll rect's own object when none is set).
// Normalized positions run from 0 (left, bottom) to 1 (right, top) over the part of the content
// that does not fit; setting one moves the content's anchored position. Dragging on the
// scroll rect scrolls it, clamped to the content's edges. Listeners hear of every change.
class ScrollRect : public Component {
public:
    Ref<GameObject> content;
    Ref<GameObject> viewport;
    bool horizontal = true;
    bool vertical = true;
    Event<Vector2> onValueChanged;

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return position(0); }
    void SetHorizontalNormalizedPosition(float v) { setPosition(0, v, true); }
    float verticalNormalizedPosition() const { return position(1); }
    void SetVerticalNormalizedPosition(float v) { setPosition(1, v, true); }

    bool receivesPointer() const override { return true; }
    void OnBeginDrag(PointerEventData& e) override {}
    void OnDrag(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

private:
    struct Bounds {
        float viewMin[2], viewSize[2], contentMin[2], contentSize[2];
        Vector2 contentParentScale;  // viewport units per unit of the content's parent
    };
    bool bounds(Bounds& b) const;
    float position(int axis) const;
    // Returns whether the content moved.
    bool setPosition(int axis, float v, bool notify);
    GameObject* view() const;
};

}  // namespace engine

/*
 * Converts between the content's place in the viewport and normalized scroll positions. bounds()
 * measures both rectangles in the viewport's space, position() derives a fraction from them, and
 * setPosition() and OnDrag() move the content's anchoredPosition. No scroll position is stored:
 * each read measures again, so listeners are notified by comparing a position read before the move
 * with one read after.
 */
#include "engine/UIScrollRect.h"

#include "engine/GameObject.h"
#include "engine/UIGeometry.h"

#include <algorithm>

namespace engine {

GameObject* ScrollRect::view() const {
    if (GameObject* v = viewport.get()) return v;
    return gameObject();
}

// On false, b is left unfilled, so callers must return before using it.
bool ScrollRect::bounds(Bounds& b) const {
    GameObject* c = content.get();
    GameObject* v = view();
    if (!c || !v || !c->parent()) return false;
    auto toView = UI::ToAncestor(c, v);
    auto parentToView = UI::ToAncestor(c->parent(), v);
    if (!toView || !parentToView) return false;
    Rect vr = UI::LocalRect(v);
    Rect cr = UI::LocalRect(c);
    Vector2 a = toView->Apply({cr.xMin(), cr.yMin()});
    Vector2 z = toView->Apply({cr.xMax(), cr.yMax()});
    b.viewMin[0] = vr.xMin();
    b.viewMin[1] = vr.yMin();
    b.viewSize[0] = vr.width;
    b.viewSize[1] = vr.height;
    // A negative scale can swap the two corners, hence the min and the absolute size.
    b.contentMin[0] = std::min(a.x, z.x);
    b.contentMin[1] = std::min(a.y, z.y);
    b.contentSize[0] = std::abs(z.x - a.x);
    b.contentSize[1] = std::abs(z.y - a.y);
    b.contentParentScale = parentToView->scale;
    return true;
}

float ScrollRect::position(int axis) const {
    Bounds b;
    if (!bounds(b)) return 0;
    float hidden = b.contentSize[axis] - b.viewSize[axis];
    // With nothing hidden the division below would be by zero or a negative size, so the answer is
    // just one end or the other.
    if (hidden <= 0) return b.viewMin[axis] > b.contentMin[axis] ? 1.0f : 0.0f;
    return (b.viewMin[axis] - b.contentMin[axis]) / hidden;
}

bool ScrollRect::setPosition(int axis, float v, bool notify) {
    Bounds b;
    GameObject* c = content.get();
    if (!c || !bounds(b)) return false;
    v = std::clamp(v, 0.0f, 1.0f);
    Vector2 before = normalizedPosition();
    float hidden = b.contentSize[axis] - b.viewSize[axis];
    // With a view from 0 to 100, content 300 wide starting at -50 and v = 0.75, 200 is hidden, so
    // the content must start at -150 and moves by -100. A parent scale of 2 makes that -50 in
    // anchoredPosition units.
    float wantMin = b.viewMin[axis] - v * hidden;
    float move = wantMin - b.contentMin[axis];
    float scale = axis == 0 ? b.contentParentScale.x : b.contentParentScale.y;
    if (scale != 0) move /= scale;
    if (move == 0) return false;
    if (axis == 0) c->rect.anchoredPosition.x += move;
    else c->rect.anchoredPosition.y += move;
    if (notify && !(normalizedPosition() == before)) onValueChanged.Invoke(normalizedPosition());
    return true;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    // Both axes move silently first, so a diagonal change raises one event instead of two.
    Vector2 before = normalizedPosition();
    setPosition(0, p.x, false);
    setPosition(1, p.y, false);
    if (!(normalizedPosition() == before)) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnDrag(PointerEventData& e) {
    GameObject* c = content.get();
    Bounds b;
    if (!c || !bounds(b)) return;
    Vector2 before = normalizedPosition();
    auto parentScreen = UI::ToScreen(c->parent());
    Vector2 scale = parentScreen ? parentScreen->scale : Vector2{1, 1};
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        float hidden = b.contentSize[axis] - b.viewSize[axis];
        if (hidden <= 0) continue;
        float d = axis == 0 ? e.delta.x : e.delta.y;
        float s = axis == 0 ? scale.x : scale.y;
        // The delta is in screen units: 30 at a scale of 2 moves the content by 15.
        if (s != 0) d /= s;
        if (axis == 0) c->rect.anchoredPosition.x += d;
        else c->rect.anchoredPosition.y += d;
        // Past an edge, setPosition() clamps p and pulls the content back, so 1.2 ends at 1.
        float p = position(axis);
        if (p < 0 || p > 1) setPosition(axis, p, false);
    }
    if (!(normalizedPosition() == before)) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::RemapReferences(const CloneMap& map) {
    map.Remap(content);
    map.Remap(viewport);
}

}  // namespace engine

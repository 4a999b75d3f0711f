/*
 * Places and sizes interface objects by their pivot, whatever their anchors are. Most methods
 * measure the current place or size through UIGeometry and then write the difference or put the
 * measured place back, so the order of measuring and changing matters.
 */
#include "editor/EditorLayout.h"

#include "engine/GameObject.h"
#include "engine/UIGeometry.h"

using engine::GameObject;
using engine::Vector2;

Vector2 EditorLayout::GetLocalPosition(const GameObject* object) {
    if (!object || !object->parent()) return object ? object->rect.anchoredPosition : Vector2{};
    auto m = engine::UI::ToAncestor(object, object->parent());
    return m ? m->Apply({0, 0}) : Vector2{};
}

// Shifts by the difference instead of writing the target, because anchoredPosition is relative to
// the anchors: from 30 to 50 adds 20.
void EditorLayout::SetLocalPosition(GameObject* object, Vector2 local) {
    if (!object) return;
    Vector2 now = GetLocalPosition(object);
    object->rect.anchoredPosition = object->rect.anchoredPosition + (local - now);
}

Vector2 EditorLayout::ScreenPivot(const GameObject* object) {
    auto m = engine::UI::ToScreen(object);
    return m ? m->Apply({0, 0}) : Vector2{};
}

void EditorLayout::SetScreenPivot(GameObject* object, Vector2 screen) { engine::UI::SetScreenPosition(object, screen); }

void EditorLayout::ReparentKeepingScreenPlace(GameObject* object, GameObject* newParent, int index) {
    if (!object || !newParent) return;
    // Place and visibility are measured before the parent changes. An object that had no screen
    // mapping is not moved, since its place would read as {0, 0}.
    bool onScreen = engine::UI::ToScreen(object).has_value();
    Vector2 at = ScreenPivot(object);
    object->transform.SetParent(&newParent->transform, false);
    if (index >= 0) object->transform.SetSiblingIndex(index);
    if (onScreen) SetScreenPivot(object, at);
}

void EditorLayout::SetAnchorsAndPivotKeepingPlace(GameObject* object, Vector2 point) {
    if (!object) return;
    auto rect = engine::UI::ScreenRect(object);
    SetAnchorsAndPivot(object, point);
    // Moves the new pivot to where that point of the old rectangle was: x 100, width 200 and point
    // 0.5 give 200.
    if (rect) SetScreenPivot(object, {rect->x + rect->width * point.x, rect->y + rect->height * point.y});
}

void EditorLayout::SetAnchorsAndPivot(GameObject* object, Vector2 point) {
    if (!object) return;
    // Keep the size: with the anchors meeting at one point the size is the size delta.
    Vector2 size = engine::UI::LocalSize(object);
    object->rect.anchorMin = point;
    object->rect.anchorMax = point;
    object->rect.pivot = point;
    object->rect.sizeDelta = size;
}

float EditorLayout::Width(const GameObject* object) { return engine::UI::LocalSize(object).x; }
float EditorLayout::Height(const GameObject* object) { return engine::UI::LocalSize(object).y; }

void EditorLayout::SetWidth(GameObject* object, float width) {
    if (!object) return;
    Vector2 size = engine::UI::LocalSize(object);
    // Adding the difference also works with stretched anchors, where sizeDelta is not the size
    // itself.
    object->rect.sizeDelta.x += width - size.x;
}

void EditorLayout::SetHeight(GameObject* object, float height) {
    if (!object) return;
    Vector2 size = engine::UI::LocalSize(object);
    object->rect.sizeDelta.y += height - size.y;
}

bool EditorLayout::IsSelfOrDescendant(const GameObject* object, const GameObject* ancestor) {
    if (!object || !ancestor) return false;
    for (const GameObject* g = object; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

// Returns true only if the object was moved; false means it already fits or has no screen
// rectangle.
bool EditorLayout::KeepInside(GameObject* object, const GameObject* area) {
    auto rect = engine::UI::ScreenRect(object);
    auto bounds = engine::UI::ScreenRect(area);
    if (!rect || !bounds) return false;
    // Per axis: past the far edge it comes back, and the near edge wins when it cannot fit.
    auto shift = [](float low, float high, float boundLow, float boundHigh) {
        float by = 0;
        if (high > boundHigh) by = boundHigh - high;
        if (low + by < boundLow) by = boundLow - low;
        return by;
    };
    // In x, a span of 900 to 1100 within 0 to 1000 shifts by -100. For y the signs are flipped, so
    // a top edge at 1050 under a bound of 1000 gives 50, negated to -50.
    Vector2 by{shift(rect->xMin(), rect->xMax(), bounds->xMin(), bounds->xMax()), 0};
    // Screen y grows upwards: the top edge is the one to keep on the screen.
    by.y = -shift(-rect->yMax(), -rect->yMin(), -bounds->yMax(), -bounds->yMin());
    if (by.x == 0 && by.y == 0) return false;
    SetScreenPivot(object, ScreenPivot(object) + by);
    return true;
}

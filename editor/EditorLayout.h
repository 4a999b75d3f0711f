#pragma once

#include "engine/Math.h"

namespace engine {
class GameObject;
}

// Placement helpers for the editor's interface objects. A "local position" is where an
// object's pivot sits in its parent's rectangle, measured from the parent's pivot, in the
// parent's units; the panel layout is written in these terms.
class EditorLayout {
public:
    static engine::Vector2 GetLocalPosition(const engine::GameObject* object);
    static void SetLocalPosition(engine::GameObject* object, engine::Vector2 local);

    // The screen point (pixels) of the object's pivot; zero off screen.
    static engine::Vector2 ScreenPivot(const engine::GameObject* object);
    // Moves the object so that its pivot lands on the screen point.
    static void SetScreenPivot(engine::GameObject* object, engine::Vector2 screen);

    // Puts the object under newParent (at index, or last when index < 0) without moving it on screen.
    static void ReparentKeepingScreenPlace(engine::GameObject* object, engine::GameObject* newParent,
                                           int index = -1);
    // Sets anchors and pivot to the same point without moving the object on screen.
    static void SetAnchorsAndPivotKeepingPlace(engine::GameObject* object, engine::Vector2 point);
    // Sets anchors and pivot to the same point; the layout places the object afterwards.
    static void SetAnchorsAndPivot(engine::GameObject* object, engine::Vector2 point);

    static float Width(const engine::GameObject* object);
    static float Height(const engine::GameObject* object);
    static void SetWidth(engine::GameObject* object, float width);
    static void SetHeight(engine::GameObject* object, float height);

    // Moves the object on screen as little as needed for its whole rectangle to lie inside the
    // area's (an object larger than the area keeps its top left corner inside). True when it moved.
    static bool KeepInside(engine::GameObject* object, const engine::GameObject* area);

    // Whether object is ancestor itself or stands somewhere below it.
    static bool IsSelfOrDescendant(const engine::GameObject* object, const engine::GameObject* ancestor);
};

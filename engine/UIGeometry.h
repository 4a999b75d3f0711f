#pragma once

#include "engine/Math.h"

#include <optional>
#include <vector>

namespace engine {

class GameObject;
class Canvas;

// An axis-aligned rectangle; y grows upwards (screen rectangles: pixels from the bottom left).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    // Edges included.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// Where text or children sit inside a rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// Maps an object's local rectangle coordinates (relative to its pivot) to another space:
// p -> p * scale + offset (per axis; rotation of interface objects is not modelled).
struct RectMapping {
    Vector2 scale{1, 1};
    Vector2 offset{0, 0};
    Vector2 Apply(Vector2 local) const { return {local.x * scale.x + offset.x, local.y * scale.y + offset.y}; }
    Vector2 Inverse(Vector2 p) const {
        return {scale.x != 0 ? (p.x - offset.x) / scale.x : 0.0f, scale.y != 0 ? (p.y - offset.y) / scale.y : 0.0f};
    }
};

// Geometry of interface objects from their RectData chain, and the pointer hit test.
//
// The topmost Canvas at or above an object is its root canvas. A screen-space root canvas
// covers the screen: its size in canvas units is the screen size divided by its scale factor
// (the canvas scaler: "scale with screen size" against 1920 x 1080, matching width and height
// at 0.5, unless the Canvas says otherwise). Below it each object's rectangle follows from its
// parent's: anchors, pivot, size delta and anchored position as usual, and the object's local
// scale (x, y) applied around its pivot. An object's local coordinates are measured from its
// pivot. World-space canvases have no screen rectangle.
class UI {
public:
    static Canvas* RootCanvas(const GameObject* object);
    static Canvas* NearestCanvas(const GameObject* object);
    // The object's rectangle size in its own units.
    static Vector2 LocalSize(const GameObject* object);
    // The object's rectangle in its own local coordinates (from its pivot).
    static Rect LocalRect(const GameObject* object);
    // Local coordinates -> screen pixels; empty when not under a screen-space canvas.
    static std::optional<RectMapping> ToScreen(const GameObject* object);
    // The steps ToScreen is made of. Root: the mapping, size and pivot of a screen-space root
    // canvas's object. Step: from a parent's mapping, size and pivot to its child's.
    static void RootToScreen(const GameObject& root, const Canvas& canvas, RectMapping& m, Vector2& size, Vector2& pivot);
    static void StepToChild(const GameObject& child, RectMapping& m, Vector2& size, Vector2& pivot);
    // Local coordinates of object -> local coordinates of ancestor; empty when it is not an ancestor.
    static std::optional<RectMapping> ToAncestor(const GameObject* object, const GameObject* ancestor);
    static std::optional<Rect> ScreenRect(const GameObject* object);
    // The screen rectangle of a local rectangle under a mapping.
    static Rect MapRect(const RectMapping& m, const Rect& local);
    static std::optional<Vector2> ScreenToLocal(const GameObject* object, Vector2 screen);
    // Moves the object (by its anchored position) so that its pivot lands on the screen point.
    static bool SetScreenPosition(GameObject* object, Vector2 screen);
    // The scale from canvas units to pixels under the object's root canvas (1 without one).
    static float ScaleFactor(const GameObject* object);

    // Canvas groups above the object (up to one that ignores its parents).
    static float GroupAlpha(const GameObject* object);
    static bool GroupsInteractable(const GameObject* object);
    static bool GroupsBlockRaycasts(const GameObject* object);

    // Active objects under enabled screen-space canvases, back to front: canvases by sorting
    // order (then hierarchy order), and within a canvas later in the hierarchy is in front.
    // A nested canvas that overrides sorting starts a canvas of its own.
    static std::vector<GameObject*> DrawOrder();
    // The objects under a screen point that take the pointer, front first: those with a live,
    // enabled component that receives the pointer or a Graphic (Image, Label) that is a
    // raycast target, not under a canvas group that lets rays through, and inside every
    // RectMask above them.
    static std::vector<GameObject*> RaycastAll(Vector2 screen);
    static GameObject* HitTest(Vector2 screen);
    // The object that handles pointer events for a hit: the nearest one, the object itself or
    // a parent, with a live, enabled component that receives the pointer; nullptr when none.
    static GameObject* PointerHandler(GameObject* hit);

    // Rebuilds every active layout group, deepest first (the render phase calls this).
    static void UpdateLayouts();
};

}  // namespace engine

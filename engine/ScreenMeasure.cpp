/*
 * Measures interface objects from the root down and caches each result by object pointer. The
 * public queries go through measure, which recurses to the parent first and derives the child from
 * it, so siblings share the work above them. Nothing is invalidated, so an instance must be
 * dropped once anything moves.
 */
#include "engine/ScreenMeasure.h"

#include "engine/GameObject.h"
#include "engine/UICanvas.h"

namespace engine {

ScreenMeasure::Known& ScreenMeasure::measure(const GameObject* object) {
    if (auto it = known_.find(object); it != known_.end()) return it->second;
    Known k;
    if (const GameObject* parent = object->parent()) {
        const Known& above = measure(parent);
        if (above.root) {
            k.root = above.root;
            k.onScreen = above.onScreen;
            if (k.onScreen) {
                k.m = above.m;
                k.size = above.size;
                k.pivot = above.pivot;
                UI::StepToChild(*object, k.m, k.size, k.pivot);
            }
        }
    }
    // A canvas counts only when none was found above, so a nested canvas does not become the root.
    if (!k.root && Canvas::AnyOn(object)) {
        if (const Canvas* c = object->GetComponent<Canvas>()) {
            k.root = c;
            k.onScreen = c->isScreenSpace();
            if (k.onScreen) UI::RootToScreen(*object, *c, k.m, k.size, k.pivot);
        }
    }
    return known_.emplace(object, std::move(k)).first->second;
}

std::optional<RectMapping> ScreenMeasure::ToScreen(const GameObject* object) {
    if (!object) return std::nullopt;
    const Known& k = measure(object);
    if (!k.root || !k.onScreen) return std::nullopt;
    return k.m;
}

std::optional<Rect> ScreenMeasure::ScreenRect(const GameObject* object) {
    if (!object) return std::nullopt;
    const Known& k = measure(object);
    if (!k.root || !k.onScreen) return std::nullopt;
    // The rectangle is expressed relative to the pivot: size 100 x 40 with pivot (0.5, 0.5) gives
    // x -50, y -20 before mapping to the screen.
    const Vector2 pivot = object->rect.pivot;
    return UI::MapRect(k.m, Rect{-k.size.x * pivot.x, -k.size.y * pivot.y, k.size.x, k.size.y});
}

const std::vector<Rect>& ScreenMeasure::MasksAbove(const GameObject* object) {
    Known& k = measure(object);
    if (k.masksKnown) return k.masks;
    std::vector<Rect> masks;
    if (const GameObject* parent = object->parent()) {
        auto* mask = parent->GetComponent<RectMask>();
        if (mask && mask->isActiveAndEnabled())
            if (std::optional<Rect> r = ScreenRect(parent)) masks.push_back(*r);
        // The parent's list is cached too, so putting the parent's own mask before it gives
        // nearest-first order without another walk.
        const std::vector<Rect>& further = MasksAbove(parent);
        masks.insert(masks.end(), further.begin(), further.end());
    }
    Known& again = measure(object);  // the same node; the walks above only added others
    again.masks = std::move(masks);
    again.masksKnown = true;
    return again.masks;
}

}  // namespace engine

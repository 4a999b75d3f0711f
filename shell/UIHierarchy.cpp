/*
 * Moves a list of objects under one parent, evening out their scale and optionally their depth and
 * sibling places.
 */
#include "shell/UIHierarchy.h"

#include "engine/GameObject.h"

namespace UIHierarchy {

void InsertChildrenListToParentTransform(engine::GameObject* parent, const std::vector<engine::GameObject*>& children,
                                         bool isZPosZero, int startSiblingIndex, bool isWorldPositionStay) {
    if (!parent || children.empty()) return;
    // Counted before the loop, since each move can raise the count. With 4 children and start 1,
    // three moved objects take places 1, 2 and 3; start 4 or -1 leaves them where SetParent puts
    // them.
    const int countBefore = parent->transform.childCount();
    const bool placed = startSiblingIndex >= 0 && startSiblingIndex < countBefore;
    // Read before any move, because keeping the world position can change a child's local scale.
    // If the first entry is null, a scale of 1 is used for the rest.
    engine::Vector3 scale = children.front() ? children.front()->transform.localScale : engine::Vector3{1, 1, 1};
    int index = startSiblingIndex;
    for (engine::GameObject* child : children) {
        // Null entries are skipped before the index advances, so they leave no gap in the sibling
        // places.
        if (!child) continue;
        child->transform.SetParent(&parent->transform, isWorldPositionStay);
        // Set after SetParent so that the reparenting cannot overwrite it; the depth below follows
        // for the same reason.
        child->transform.localScale = scale;
        if (isZPosZero) child->transform.localPosition.z = 0;
        if (placed) child->transform.SetSiblingIndex(index++);
    }
}

}  // namespace UIHierarchy

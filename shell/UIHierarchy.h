#pragma once

#include <vector>

namespace engine {
class GameObject;
}

// Moving interface objects under a new parent.
namespace UIHierarchy {

// Moves each child under parent and gives every child the scale of the first one; with
// isZPosZero their local depth becomes 0; when startSiblingIndex lies inside the parent's
// child count before the move, the children take consecutive sibling places from there
// (otherwise they go last, in list order).
void InsertChildrenListToParentTransform(engine::GameObject* parent, const std::vector<engine::GameObject*>& children,
                                         bool isZPosZero, int startSiblingIndex, bool isWorldPositionStay);

}  // namespace UIHierarchy

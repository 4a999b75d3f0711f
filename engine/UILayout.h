#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/UIGeometry.h"

#include <vector>

namespace engine {

class GameObject;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Positions the active children of its object. Rebuild() sets each child's anchors to the
// parent's top left and its anchored position (and size where the group controls it); the
// render phase rebuilds every active group each frame, and callers may rebuild at once.
// A ContentSizeFitter on the same object is applied first.
class LayoutGroup : public Component {
public:
    LayoutGroup();
    LayoutGroup(const LayoutGroup& other);
    ~LayoutGroup() override;

    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void Rebuild();
    // The size the group needs for its children, padding included.
    virtual Vector2 preferredSize() const = 0;

protected:
    virtual void arrange(const std::vector<GameObject*>& children, Vector2 inner) = 0;
    std::vector<GameObject*> layoutChildren() const;
    // Places a child by its top-left corner, measured right and down from the inner area's top left.
    void place(GameObject* child, Vector2 topLeft, Vector2 size) const;
    static Vector2 alignmentFactors(TextAnchor a);  // (0 | 0.5 | 1) horizontally, (0 | 0.5 | 1) downwards
};

// One row or column. Sizes come from the children unless the group controls them: the cross
// axis then fills the inner area, the main axis shares it equally after spacing.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool reverseArrangement = false;

    Vector2 preferredSize() const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void arrange(const std::vector<GameObject*>& children, Vector2 inner) override;

private:
    bool vertical_;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

// Equal cells filled row by row (or column by column) from a start corner.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    Vector2 preferredSize() const override;
    // Columns and rows used for n children in an inner area of the given size.
    void gridShape(int n, Vector2 inner, int& columns, int& rows) const;

protected:
    void arrange(const std::vector<GameObject*>& children, Vector2 inner) override;
};

// Sizes its object to the preferred size of the layout group on the same object.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

}  // namespace engine

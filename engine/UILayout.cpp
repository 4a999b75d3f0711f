/*
 * Positions and sizes the children of layout groups by writing their RectData. Groups enter a
 * shared list on construction and leave it on destruction; UI::UpdateLayouts picks the active ones
 * from it and rebuilds them from the deepest up. Rebuild first lets a ContentSizeFitter resize the
 * group to preferredSize, then hands the padded inner size to arrange. The row, column and grid
 * variants compute cells from the top left corner with y growing downwards, and place converts
 * these into anchored positions.
 */
#include "engine/UILayout.h"

#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Every layout group in existence, templates included. Never freed: components may outlive any static.
std::vector<LayoutGroup*>& layoutGroups() {
    static auto* list = new std::vector<LayoutGroup*>;
    return *list;
}
}  // namespace

LayoutGroup::LayoutGroup() { layoutGroups().push_back(this); }

// A copy constructor does not run the default one, so the copy has to register itself or the
// layout pass would not find it.
LayoutGroup::LayoutGroup(const LayoutGroup& o) : Component(o), padding(o.padding), childAlignment(o.childAlignment) {
    layoutGroups().push_back(this);
}

LayoutGroup::~LayoutGroup() {
    auto& list = layoutGroups();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<GameObject*> LayoutGroup::layoutChildren() const {
    std::vector<GameObject*> out;
    for (auto& ch : gameObject()->children())
        if (ch->activeSelf()) out.push_back(ch.get());
    return out;
}

void LayoutGroup::place(GameObject* child, Vector2 topLeft, Vector2 size) const {
    RectData& r = child->rect;
    // Both anchors are pinned to the parent's top left corner, which makes sizeDelta the actual
    // size. The y sign flips because rectangles grow upwards: padding 10, topLeft (20, 30), size
    // 100 x 40 and a centred pivot give (80, -60).
    r.anchorMin = r.anchorMax = Vector2{0, 1};
    r.sizeDelta = size;
    r.anchoredPosition = Vector2{padding.left + topLeft.x + size.x * r.pivot.x,
                                 -(padding.top + topLeft.y + size.y * (1 - r.pivot.y))};
}

Vector2 LayoutGroup::alignmentFactors(TextAnchor a) {
    // Relies on TextAnchor listing its values row by row, three to a row: MiddleRight is 5, giving
    // (1, 0.5), where y counts from the top.
    int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

void LayoutGroup::Rebuild() {
    GameObject* g = gameObject();
    if (!g) return;
    if (auto* fitter = g->GetComponent<ContentSizeFitter>(); fitter && fitter->isActiveAndEnabled()) {
        Vector2 want = preferredSize();
        Vector2 parentSize = g->parent() ? UI::LocalSize(g->parent()) : Vector2{};
        Vector2 span{(g->rect.anchorMax.x - g->rect.anchorMin.x) * parentSize.x,
                     (g->rect.anchorMax.y - g->rect.anchorMin.y) * parentSize.y};
        // The anchor span already contributes to the size, so sizeDelta holds just the rest: a
        // wanted width of 300 over a span of 200 needs 100.
        if (fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize) g->rect.sizeDelta.x = want.x - span.x;
        if (fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize) g->rect.sizeDelta.y = want.y - span.y;
    }
    // Read after the fitter has written sizeDelta, so the children are arranged in the fitted size
    // and not the old one.
    Vector2 size = UI::LocalSize(g);
    Vector2 inner{std::max(0.0f, size.x - padding.left - padding.right),
                  std::max(0.0f, size.y - padding.top - padding.bottom)};
    arrange(layoutChildren(), inner);
}

// ---- rows and columns ----

Vector2 HorizontalOrVerticalLayoutGroup::preferredSize() const {
    auto kids = layoutChildren();
    float main = 0, cross = 0;
    for (GameObject* k : kids) {
        Vector2 s = UI::LocalSize(k);
        main += vertical_ ? s.y : s.x;
        cross = std::max(cross, vertical_ ? s.x : s.y);
    }
    // There is one gap fewer than children. The guard matters because size() is unsigned and 0 - 1
    // would wrap to a huge number.
    if (!kids.empty()) main += spacing * static_cast<float>(kids.size() - 1);
    float w = vertical_ ? cross : main;
    float h = vertical_ ? main : cross;
    return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void HorizontalOrVerticalLayoutGroup::arrange(const std::vector<GameObject*>& children, Vector2 inner) {
    std::vector<GameObject*> kids = children;
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    size_t n = kids.size();
    if (n == 0) return;
    float innerMain = vertical_ ? inner.y : inner.x;
    float innerCross = vertical_ ? inner.x : inner.y;
    bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    // Equal share of what remains after the gaps: 320 for three children with spacing 10 gives 100
    // each. It stops at 0 when the gaps alone exceed the space.
    float share = std::max(0.0f, (innerMain - spacing * static_cast<float>(n - 1)) / static_cast<float>(n));

    std::vector<Vector2> sizes;  // (main, cross)
    float total = 0;
    for (GameObject* k : kids) {
        Vector2 s = UI::LocalSize(k);
        float m = vertical_ ? s.y : s.x;
        float c = vertical_ ? s.x : s.y;
        if (controlMain) m = share;
        if (controlCross) c = innerCross;
        sizes.push_back({m, c});
        total += m;
    }
    total += spacing * static_cast<float>(n - 1);

    Vector2 f = alignmentFactors(childAlignment);
    float mainFactor = vertical_ ? f.y : f.x;
    float crossFactor = vertical_ ? f.x : f.y;
    // Children larger than the inner area make this negative, so centred ones spill equally over
    // both ends and end-aligned ones over the start.
    float pos = (innerMain - total) * mainFactor;
    for (size_t i = 0; i < n; ++i) {
        float m = sizes[i].x, c = sizes[i].y;
        float crossPos = (innerCross - c) * crossFactor;
        if (vertical_) place(kids[i], {crossPos, pos}, {c, m});
        else place(kids[i], {pos, crossPos}, {m, c});
        pos += m + spacing;
    }
}

// ---- grid ----

void GridLayoutGroup::gridShape(int n, Vector2 inner, int& columns, int& rows) const {
    columns = rows = 1;
    if (n <= 0) return;
    int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        columns = count;
        // Integer division rounded up: seven children in three columns need three rows.
        rows = (n + columns - 1) / columns;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = count;
        columns = (n + rows - 1) / rows;
    } else if (startAxis == Axis::Horizontal) {
        float step = cellSize.x + spacing.x;
        // k cells need k - 1 gaps, so one extra spacing is added before dividing by the step:
        // width 320, cell 100 and spacing 10 give 330 / 110 = 3. The small addend keeps rounding
        // error from losing a column that just fits. A step that is not positive would break the
        // division, so all children go in one row.
        columns = step > 0 ? std::max(1, static_cast<int>(std::floor((inner.x + spacing.x + 0.001f) / step))) : n;
        columns = std::min(columns, n);
        rows = (n + columns - 1) / columns;
    } else {
        float step = cellSize.y + spacing.y;
        rows = step > 0 ? std::max(1, static_cast<int>(std::floor((inner.y + spacing.y + 0.001f) / step))) : n;
        rows = std::min(rows, n);
        columns = (n + rows - 1) / rows;
    }
}

Vector2 GridLayoutGroup::preferredSize() const {
    int n = static_cast<int>(layoutChildren().size());
    // The current size decides how many columns or rows fit when no count is fixed, so the
    // preferred size can change with the group's present size.
    Vector2 size = UI::LocalSize(gameObject());
    Vector2 inner{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    int cols, rows;
    gridShape(n, inner, cols, rows);
    // gridShape reports 1 x 1 for an empty grid; zeroing it leaves the padding alone as the
    // preferred size.
    if (n == 0) cols = rows = 0;
    float w = cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
    float h = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void GridLayoutGroup::arrange(const std::vector<GameObject*>& kids, Vector2 inner) {
    int n = static_cast<int>(kids.size());
    if (n == 0) return;
    int cols, rows;
    gridShape(n, inner, cols, rows);
    // Columns and rows actually used along the start axis.
    int usedCols = startAxis == Axis::Horizontal ? std::min(cols, n) : cols;
    // Alignment should see the filled cells along the start axis: three children with five fixed
    // columns, filled horizontally, form a block three columns wide.
    int usedRows = startAxis == Axis::Vertical ? std::min(rows, n) : rows;
    Vector2 block{usedCols * cellSize.x + (usedCols - 1) * spacing.x, usedRows * cellSize.y + (usedRows - 1) * spacing.y};
    Vector2 f = alignmentFactors(childAlignment);
    Vector2 start{(inner.x - block.x) * f.x, (inner.y - block.y) * f.y};
    bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int c, r;
        if (startAxis == Axis::Horizontal) {
            c = i % cols;
            r = i / cols;
        } else {
            r = i % rows;
            c = i / rows;
        }
        // Mirrors within the used block, so with three used columns the first child goes to column
        // 2 and alignment is unaffected.
        if (right) c = usedCols - 1 - c;
        if (lower) r = usedRows - 1 - r;
        place(kids[i], {start.x + c * (cellSize.x + spacing.x), start.y + r * (cellSize.y + spacing.y)}, cellSize);
    }
}

// ---- the layout pass ----

void UI::UpdateLayouts() {
    struct Entry {
        int depth;
        LayoutGroup* group;
    };
    // The active groups of the scene in the order they were added (as a scene-wide search by
    // type finds them), without looking at every component.
    std::vector<LayoutGroup*> active;
    for (LayoutGroup* g : layoutGroups()) {
        GameObject* owner = g->gameObject();
        // Templates register like other groups, so they are filtered out here.
        if (!g->isAlive() || !owner || owner->isTemplate() || !g->isActiveAndEnabled()) continue;
        active.push_back(g);
    }
    std::sort(active.begin(), active.end(),
              [](const LayoutGroup* a, const LayoutGroup* b) { return World::OrderOf(*a) < World::OrderOf(*b); });
    std::vector<Entry> groups;
    for (LayoutGroup* g : active) {
        int depth = 0;
        for (GameObject* p = g->gameObject()->parent(); p; p = p->parent()) ++depth;
        groups.push_back({depth, g});
    }
    // Children come before their parents because a parent's preferredSize may read sizes that a
    // child group's fitter sets during its own rebuild. Being stable, the sort keeps scene order
    // among groups of equal depth.
    std::stable_sort(groups.begin(), groups.end(), [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
    // The rebuild loop runs over its own references, not the shared list, so groups created or
    // destroyed meanwhile cannot disturb the iteration. Each reference is resolved just before its
    // turn and skipped when null.
    std::vector<Ref<LayoutGroup>> refs;
    for (auto& e : groups) refs.emplace_back(e.group);
    for (auto& r : refs)
        if (LayoutGroup* g = r.get()) g->Rebuild();
}

}  // namespace engine

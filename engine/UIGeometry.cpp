/*
 * Turns the anchor data of nested interface objects into sizes, screen mappings and pointer hits.
 * A query about one object builds the chain from its top object down to it, seeds the top with
 * rootGeometry, and lets step carry mapping, size and pivot down one level at a time. Nothing is
 * cached here, so results follow the current rectangles and screen size. Pointer queries start
 * from DrawOrder, which flattens the hierarchy back to front; RaycastAll reads that list in
 * reverse and filters it by pointer components, canvas groups, screen rectangle and masks.
 */
#include "engine/UIGeometry.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace engine {
namespace {

Vector2 mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// Geometry of one object in its parent's local coordinates.
struct Placement {
    Vector2 size;
    Vector2 pivotPos;  // where the pivot sits, in the parent's local coordinates
};

Placement place(const GameObject& g, Vector2 parentSize, Vector2 parentPivot) {
    const RectData& r = g.rect;
    // pmin is the parent's lower left corner measured from its pivot. For a parent 200 wide with
    // pivot 0.5 it is -100; anchors 0 to 1 span 200, a sizeDelta of -20 leaves a width of 180, and
    // a child pivot of 0.5 with no anchored offset lands at 0.
    Vector2 pmin = mul(parentSize, parentPivot) * -1.0f;
    Vector2 amin = pmin + mul(parentSize, r.anchorMin);
    Vector2 amax = pmin + mul(parentSize, r.anchorMax);
    Vector2 span = amax - amin;
    Placement p;
    p.size = span + r.sizeDelta;
    p.pivotPos = amin + mul(span, r.pivot) + r.anchoredPosition;
    return p;
}

bool isScreenRoot(const Canvas* c) { return c && c->isScreenSpace(); }

Vector2 screenCanvasSize(const Canvas& c) {
    float s = c.scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

// The chain from top (exclusive of nothing: top first) down to object.
std::vector<const GameObject*> chainFrom(const GameObject* top, const GameObject* object) {
    std::vector<const GameObject*> chain;
    for (const GameObject* g = object; g; g = g->parent()) {
        chain.push_back(g);
        if (g == top) break;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Size and pivot of the root of a chain: a screen-space root canvas covers the screen.
void rootGeometry(const GameObject* root, Vector2& size, Vector2& pivot) {
    Canvas* c = root->GetComponent<Canvas>();
    // A screen-space canvas with no canvas above it ignores its own RectData and takes the
    // screen's size in canvas units, with a centred pivot.
    if (c && isScreenRoot(c) && !UI::NearestCanvas(root->parent())) {
        size = screenCanvasSize(*c);
        pivot = {0.5f, 0.5f};
        return;
    }
    // No parent rectangle is consulted for the top of a chain, so its anchors add nothing and
    // sizeDelta alone is the size.
    size = root->rect.sizeDelta;
    pivot = root->rect.pivot;
}

// Walks down the chain from `top`, whose local coordinates map through `m` and which has the
// given size and pivot; leaves the object's mapping, size and pivot.
void step(const GameObject& g, RectMapping& m, Vector2& size, Vector2& pivot) {
    Placement p = place(g, size, pivot);
    Vector2 ls{g.transform.localScale.x, g.transform.localScale.y};
    // The offset must be computed before the scale is updated, because pivotPos is in the parent's
    // units. With parent scale 2, offset 100, pivotPos 10 and local scale 3, the offset becomes
    // 120 and the scale 6; the other order would give 160.
    m.offset = m.Apply(p.pivotPos);
    m.scale = mul(m.scale, ls);
    size = p.size;
    pivot = g.rect.pivot;
}

void walk(const std::vector<const GameObject*>& chain, RectMapping& m, Vector2& size, Vector2& pivot) {
    // Starts at 1 because the caller's mapping, size and pivot already describe chain[0].
    for (size_t i = 1; i < chain.size(); ++i) step(*chain[i], m, size, pivot);
}

const GameObject* chainTop(const GameObject* object) {
    // Objects above the root canvas have no influence on the geometry, so the chain stops at the
    // canvas; without one it runs to the hierarchy's root.
    if (Canvas* c = UI::RootCanvas(object)) return c->gameObject();
    const GameObject* g = object;
    while (g->parent()) g = g->parent();
    return g;
}

bool enabledComponent(const Component* c) { return c && c->isAlive() && c->isActiveAndEnabled(); }

bool takesPointer(const GameObject& g) {
    for (Component* c : g.components()) {
        if (!enabledComponent(c)) continue;
        if (c->receivesPointer()) return true;
        if (auto* gr = dynamic_cast<Graphic*>(c); gr && gr->raycastTarget) return true;
    }
    return false;
}

bool insideMasks(const GameObject& g, Vector2 screen) {
    // Starts at the parent, so a mask does not restrict hits on its own object. Disabled masks and
    // masks without a screen rectangle are passed over.
    for (const GameObject* p = g.parent(); p; p = p->parent()) {
        auto* mask = p->GetComponent<RectMask>();
        if (!mask || !mask->isActiveAndEnabled()) continue;
        auto r = UI::ScreenRect(p);
        if (r && !r->Contains(screen)) return false;
    }
    return true;
}

}  // namespace

Canvas* UI::NearestCanvas(const GameObject* object) {
    for (const GameObject* g = object; g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) return c;
    return nullptr;
}

Canvas* UI::RootCanvas(const GameObject* object) {
    if (!Canvas::AnyExists()) return nullptr;
    Canvas* found = nullptr;
    // The walk does not stop at the first canvas: found is overwritten on the way up, so the
    // topmost one wins. AnyOn spares the component lookup on objects without a canvas.
    for (const GameObject* g = object; g; g = g->parent())
        if (Canvas::AnyOn(g))
            if (auto* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

Vector2 UI::LocalSize(const GameObject* object) {
    if (!object) return {};
    auto chain = chainFrom(chainTop(object), object);
    Vector2 size, pivot;
    rootGeometry(chain.front(), size, pivot);
    RectMapping m;
    walk(chain, m, size, pivot);
    return size;
}

Rect UI::LocalRect(const GameObject* object) {
    if (!object) return {};
    Vector2 size = LocalSize(object);
    Vector2 pivot = object->rect.pivot;
    // The pivot is the origin, so a 200 x 100 object with pivot (0.5, 0) gets x = -100 and y = 0.
    return Rect{-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

std::optional<RectMapping> UI::ToScreen(const GameObject* object) {
    if (!object) return std::nullopt;
    Canvas* root = RootCanvas(object);
    if (!root || !root->isScreenSpace()) return std::nullopt;
    auto chain = chainFrom(root->gameObject(), object);
    Vector2 size, pivot;
    RectMapping m;
    RootToScreen(*chain.front(), *root, m, size, pivot);
    walk(chain, m, size, pivot);
    return m;
}

void UI::RootToScreen(const GameObject& root, const Canvas& canvas, RectMapping& m, Vector2& size, Vector2& pivot) {
    rootGeometry(&root, size, pivot);
    float s = canvas.scaleFactor();
    // The offset is where the root's pivot falls in pixels. rootGeometry centres that pivot, hence
    // half the screen: (960, 540) at 1920 x 1080.
    m = RectMapping{{s, s}, {Screen::width() * 0.5f, Screen::height() * 0.5f}};
}

void UI::StepToChild(const GameObject& child, RectMapping& m, Vector2& size, Vector2& pivot) {
    step(child, m, size, pivot);
}

std::optional<RectMapping> UI::ToAncestor(const GameObject* object, const GameObject* ancestor) {
    if (!object || !ancestor) return std::nullopt;
    bool found = false;
    // Checked before building the chain, since chainFrom would otherwise run on to the hierarchy's
    // root and the result would be relative to the wrong object. When object and ancestor are the
    // same, the mapping is the identity.
    for (const GameObject* g = object; g; g = g->parent())
        if (g == ancestor) found = true;
    if (!found) return std::nullopt;
    auto chain = chainFrom(ancestor, object);
    Vector2 size = LocalSize(ancestor);
    Vector2 pivot = ancestor->rect.pivot;
    RectMapping m;
    walk(chain, m, size, pivot);
    return m;
}

std::optional<Rect> UI::ScreenRect(const GameObject* object) {
    auto m = ToScreen(object);
    if (!m) return std::nullopt;
    return MapRect(*m, LocalRect(object));
}

Rect UI::MapRect(const RectMapping& m, const Rect& local) {
    Vector2 a = m.Apply({local.xMin(), local.yMin()});
    Vector2 b = m.Apply({local.xMax(), local.yMax()});
    // A negative scale swaps the mapped corners, so they are sorted again to keep width and height
    // from going negative.
    float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

std::optional<Vector2> UI::ScreenToLocal(const GameObject* object, Vector2 screen) {
    auto m = ToScreen(object);
    if (!m) return std::nullopt;
    return m->Inverse(screen);
}

bool UI::SetScreenPosition(GameObject* object, Vector2 screen) {
    if (!object || !object->parent()) return false;
    auto pm = ToScreen(object->parent());
    if (!pm) return false;
    Vector2 want = pm->Inverse(screen);
    Vector2 psize = LocalSize(object->parent());
    Placement now = place(*object, psize, object->parent()->rect.pivot);
    // pivotPos shifts one for one with anchoredPosition, so adding the missing distance is enough
    // whatever the anchors are: with the pivot at 30, a target of 50 and an anchored position of
    // 5, the new position is 25.
    object->rect.anchoredPosition = object->rect.anchoredPosition + (want - now.pivotPos);
    return true;
}

float UI::ScaleFactor(const GameObject* object) {
    Canvas* c = RootCanvas(object);
    return c ? c->scaleFactor() : 1.0f;
}

float UI::GroupAlpha(const GameObject* object) {
    float a = 1.0f;
    for (const GameObject* g = object; g; g = g->parent()) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (!group || !group->isActiveAndEnabled()) continue;
        // The group's own alpha is applied before ignoreParentGroups ends the walk, so that flag
        // cuts off the groups above and not the group itself.
        a *= group->alpha;
        if (group->ignoreParentGroups) break;
    }
    return a;
}

bool UI::GroupsInteractable(const GameObject* object) {
    for (const GameObject* g = object; g; g = g->parent()) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (!group || !group->isActiveAndEnabled()) continue;
        // Tested before ignoreParentGroups, so a group that ignores its parents can still refuse
        // for its own subtree.
        if (!group->interactable) return false;
        if (group->ignoreParentGroups) break;
    }
    return true;
}

bool UI::GroupsBlockRaycasts(const GameObject* object) {
    for (const GameObject* g = object; g; g = g->parent()) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (!group || !group->isActiveAndEnabled()) continue;
        if (!group->blocksRaycasts) return false;
        if (group->ignoreParentGroups) break;
    }
    return true;
}

std::vector<GameObject*> UI::DrawOrder() {
    struct Item {
        int order;
        int canvasSeq;
        int seq;
        GameObject* object;
    };
    std::vector<Item> items;
    int canvasSeq = 0;
    int seq = 0;
    struct Group {
        int order;
        int seq;
    };
    auto visit = [&](auto& self, GameObject* g, const Group* group) -> void {
        // Returning here drops the whole subtree, as a disabled canvas does below. A world-space
        // canvas with no canvas above it also ends the descent, so screen-space canvases nested
        // inside it are not listed.
        if (!g->activeSelf()) return;
        Group mine{};
        const Group* current = group;
        if (auto* c = g->GetComponent<Canvas>()) {
            if (!c->enabled()) return;
            if (!group) {
                if (!c->isScreenSpace()) return;
                // canvasSeq separates canvases that share a sorting order; without it their
                // objects would be interleaved by seq alone. The group lives in this call's frame,
                // which outlasts the recursion into the children that point to it.
                mine = Group{c->sortingOrder, canvasSeq++};
                current = &mine;
            } else if (c->overrideSorting) {
                mine = Group{c->sortingOrder, canvasSeq++};
                current = &mine;
            }
        }
        // Objects above the first canvas have no group and are not listed, but their children are
        // still searched for canvases.
        if (current) items.push_back(Item{current->order, current->seq, seq++, g});
        for (auto& ch : g->children()) self(self, ch.get(), current);
    };
    for (auto& root : World::Roots()) visit(visit, root.get(), nullptr);
    // Orders compare across all canvases, not within the parent canvas. If two root canvases have
    // order 0 and the first holds a nested one overriding with 5, the result is first, second,
    // then nested, although nested was visited before second.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::tie(a.order, a.canvasSeq, a.seq) < std::tie(b.order, b.canvasSeq, b.seq);
    });
    std::vector<GameObject*> out;
    out.reserve(items.size());
    for (auto& it : items) out.push_back(it.object);
    return out;
}

std::vector<GameObject*> UI::RaycastAll(Vector2 screen) {
    std::vector<GameObject*> out;
    auto order = DrawOrder();
    // Draw order is back to front, so reading it backwards puts the frontmost hit first, which
    // HitTest relies on when it takes front().
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* g = *it;
        if (!takesPointer(*g)) continue;
        if (!GroupsBlockRaycasts(g)) continue;
        auto r = ScreenRect(g);
        if (!r || !r->Contains(screen)) continue;
        if (!insideMasks(*g, screen)) continue;
        out.push_back(g);
    }
    return out;
}

GameObject* UI::HitTest(Vector2 screen) {
    auto all = RaycastAll(screen);
    return all.empty() ? nullptr : all.front();
}

GameObject* UI::PointerHandler(GameObject* hit) {
    for (GameObject* g = hit; g; g = g->parent())
        for (Component* c : g->components())
            if (enabledComponent(c) && c->receivesPointer()) return g;
    return nullptr;
}

}  // namespace engine

/*
 * Moves rigid bodies, lands them on solid colliders, and reports which trigger volumes begin or
 * stop touching. Colliders and bodies enter a registry when constructed and leave it when
 * destroyed, and the loops run in its creation order. Each step moves the bodies first; it then
 * measures the active volumes, lets a grid find the overlapping pairs, and compares these with the
 * pairs remembered from the step before to send exit and then enter callbacks. Handlers can
 * destroy objects, so Refs are checked again around the calls. World boxes are cached per collider
 * and reused while its transforms, parents and canvas state stay the same.
 */
#include "engine/Physics.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/UICanvas.h"
#include "engine/UIGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace {

using PairKey = std::pair<uint64_t, uint64_t>;

// Held as Refs because either collider may be destroyed between two steps while its pair is still
// remembered.
struct PairRecord {
    Ref<Collider> a;  // the older collider
    Ref<Collider> b;
};

// Colliders in creation order (ids only grow, so a new one goes last). A freed collider leaves
// an empty place, and the places are closed up at the next step: freeing a whole scene costs
// what it frees, not that times the colliders left behind it.
struct ColliderList {
    std::vector<Collider*> items;
    // Parallel to items. An emptied place keeps its id here, so the list stays sorted and Remove
    // can still search it by halves.
    std::vector<uint64_t> ids;
    size_t empty = 0;

    void Add(Collider* c) {
        items.push_back(c);
        ids.push_back(c->id());
    }
    void Remove(Collider* c) {
        auto it = std::lower_bound(ids.begin(), ids.end(), c->id());
        if (it == ids.end() || *it != c->id()) return;
        Collider*& slot = items[static_cast<size_t>(it - ids.begin())];
        // A place that is already empty doesn't match either, so empty is not counted up twice.
        if (slot != c) return;
        slot = nullptr;
        ++empty;
    }
    // The live colliders, in creation order.
    const std::vector<Collider*>& Live() {
        // Closes the gaps in place, keeping the order: items A, null, C with ids 1, 2, 3 become A,
        // C with ids 1, 3. The caller gets a reference to the list itself, so no collider may be
        // added or removed while it is being looped over.
        if (empty) {
            size_t out = 0;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i]) {
                    items[out] = items[i];
                    ids[out] = ids[i];
                    ++out;
                }
            items.resize(out);
            ids.resize(out);
            empty = 0;
        }
        return items;
    }
};

// Colliders and bodies in creation order. Never freed: components may outlive any static.
struct Registry {
    ColliderList colliders;
    std::vector<Rigidbody*> bodies;
    // Ids are handed out once and not reused; Physics::Reset leaves these counters alone, so
    // colliders that outlive a reset keep distinct ids.
    uint64_t nextCollider = 1;
    uint64_t nextBody = 1;
};
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

constexpr Vector3 kDefaultGravity{0, -9.81f, 0};

struct State {
    std::map<PairKey, PairRecord> touching;
    // One bit mask per layer: bit b of ignore[a] is set when a and b pass through each other.
    // IgnoreLayerCollision writes both directions, so a lookup may use either order.
    uint32_t ignore[Physics::kLayerCount] = {};
    Vector3 gravity = kDefaultGravity;
};
State& state() {
    static State s;
    return s;
}

template <class T>
void insertById(std::vector<T*>& list, T* item) {
    // A new item has the highest id so far and therefore lands at the end; the search keeps the
    // list sorted in any case, as eraseById needs.
    auto it = std::lower_bound(list.begin(), list.end(), item->id(), [](T* x, uint64_t id) { return x->id() < id; });
    list.insert(it, item);
}

template <class T>
void eraseById(std::vector<T*>& list, T* item) {
    auto it = std::lower_bound(list.begin(), list.end(), item->id(), [](T* x, uint64_t id) { return x->id() < id; });
    if (it != list.end() && *it == item) list.erase(it);
}

bool validLayer(int l) { return l >= 0 && l < Physics::kLayerCount; }

bool layersCollide(int a, int b) {
    // A layer number outside the table can't be ignored, so it collides with everything.
    if (!validLayer(a) || !validLayer(b)) return true;
    return (state().ignore[a] & (1u << b)) == 0;
}

Vector3 absv(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Screen boxes are compared in x and y only, and strictly: two that merely share an edge don't
// overlap.
bool overlaps(const Bounds& a, const Bounds& b, bool screen) {
    if (screen) return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    return a.Intersects(b);
}

// The root counts as part of its own subtree.
bool inSubtree(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}

// Calls every live component of the receiver's object; stops when either side is destroyed.
template <class Call>
bool deliver(Collider* receiver, Collider* other, Call call) {
    GameObject* obj = receiver->gameObject();
    // With no object there is nobody to call, which still counts as success, so the other side
    // gets its turn.
    if (!obj) return true;
    Ref<Collider> self(receiver), them(other);
    // A handler may add or remove components, so the loop runs over a copy of the list, and the
    // Refs let it pass over those destroyed on the way.
    std::vector<Ref<Component>> comps;
    for (Component* c : obj->components()) comps.emplace_back(c);
    for (auto& ref : comps) {
        if (!self || !them) return false;
        if (Component* c = ref.get()) call(*c, *them.get());
    }
    // The caller uses this to decide whether the other collider can still be told.
    return self && them;
}

bool isSolid(const Collider* c) { return c && c->isActiveAndEnabled() && !c->isTrigger && !c->screenSpace(); }

// Tells the body's components about the ground first, then the ground's components about the
// body's first solid collider. That collider is picked before any handler runs, and the second
// half is skipped if it or the ground is gone by then.
void notifyLanding(Rigidbody& body, Collider& ground) {
    GameObject* g = body.gameObject();
    Collider* own = nullptr;
    for (Collider* c : g->GetComponents<Collider>())
        if (isSolid(c)) {
            own = c;
            break;
        }
    Ref<Collider> groundRef(&ground);
    Ref<Collider> ownRef(own);
    std::vector<Ref<Component>> comps;
    for (Component* c : g->components()) comps.emplace_back(c);
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || !groundRef) continue;
        if (auto* h = dynamic_cast<CollisionHandler*>(c)) h->OnCollisionEnter(*groundRef.get());
    }
    if (!ownRef || !groundRef) return;
    comps.clear();
    for (Component* c : groundRef->gameObject()->components()) comps.emplace_back(c);
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || !ownRef) continue;
        if (auto* h = dynamic_cast<CollisionHandler*>(c)) h->OnCollisionEnter(*ownRef.get());
    }
}

// Tolerance for rounding in height: a surface up to 0.0001 above a body's underside still catches
// it, and a resting body may be off by ten times that, 0.001, before it counts as unsupported.
constexpr float kContactSlop = 1e-4f;

}  // namespace

// ---------------- Collider ----------------

Collider::Collider() : id_(registry().nextCollider++) { registry().colliders.Add(this); }

// A copy registers under its own id and doesn't take over the cached box, whose chain names the
// objects above the original.
Collider::Collider(const Collider& o)
    : Component(o), center(o.center), size(o.size), isTrigger(o.isTrigger), id_(registry().nextCollider++) {
    registry().colliders.Add(this);
}

Collider::~Collider() { registry().colliders.Remove(this); }

int Collider::layer() const { return gameObject() ? gameObject()->layer : 0; }

// Only the answer "no canvas above" is remembered. It stands while the parent chain is unchanged
// and the canvas generation is the same; otherwise the canvas is looked up again.
bool Collider::screenSpace() const {
    const bool holds = cacheHolds();
    if (holds && cache_.noCanvas && cache_.canvasGeneration == Canvas::Generation()) return false;
    Canvas* c = UI::RootCanvas(gameObject());
    // Stored only beside a chain that still holds, because unchangedWorldBounds reads the two
    // together; a stale cache is refilled by boundsIn.
    if (holds) {
        cache_.noCanvas = !c;
        cache_.canvasGeneration = Canvas::Generation();
    }
    return c && c->isScreenSpace();
}

std::optional<Bounds> Collider::unchangedWorldBounds() const {
    // With no canvas above, the volume can't be in screen space, so a returned box also settles
    // which space it belongs to. The cheap comparisons come before the walk up the parents.
    if (cache_.noCanvas && cache_.canvasGeneration == Canvas::Generation() && cacheHolds()) return cache_.box;
    return std::nullopt;
}

Bounds Collider::bounds() const { return boundsIn(screenSpace()); }

std::optional<Bounds> Collider::touchBoundsIn(bool screen) const {
    ScreenMeasure measure;
    return touchBoundsIn(screen, measure);
}

std::optional<Bounds> Collider::touchBoundsIn(bool screen, ScreenMeasure& measure) const {
    GameObject* g = gameObject();
    if (!screen || !g) return boundsIn(screen);
    std::optional<RectMapping> m = measure.ToScreen(g);
    // Without a screen mapping the world box is used, but the masks below still clip it.
    Bounds box = m ? screenBox(*m) : boundsIn(false);
    for (const Rect& r : measure.MasksAbove(g)) {
        // Each mask trims the box left by the one before it: x from 0 to 10 under a mask from 4 to
        // 20 leaves 4 to 10. A box that only meets the mask's edge has nothing left, and no box is
        // returned.
        if (!(box.min.x < r.xMax() && r.xMin() < box.max.x && box.min.y < r.yMax() && r.yMin() < box.max.y))
            return std::nullopt;
        box.min.x = std::max(box.min.x, r.xMin());
        box.max.x = std::min(box.max.x, r.xMax());
        box.min.y = std::max(box.min.y, r.yMin());
        box.max.y = std::min(box.max.y, r.yMax());
    }
    return box;
}

Bounds Collider::screenBox(const RectMapping& m) const {
    Vector3 half = absv(size) * 0.5f;
    Vector2 c = m.Apply({center.x, center.y});
    // The absolute values keep min below max under a mirrored scale: a width of 40 at scale -0.5
    // gives a half extent of 10. Depth is not scaled.
    Vector3 h{std::fabs(m.scale.x) * half.x, std::fabs(m.scale.y) * half.y, half.z};
    Vector3 c3{c.x, c.y, center.z};
    return Bounds{c3 - h, c3 + h};
}

std::optional<Bounds> Collider::touchBounds() const { return touchBoundsIn(screenSpace()); }

Bounds Collider::boundsIn(bool screen) const {
    GameObject* g = gameObject();
    Vector3 half = absv(size) * 0.5f;
    if (!g) return Bounds{center - half, center + half};
    if (screen)
        if (auto m = UI::ToScreen(g)) return screenBox(*m);
    if (cacheHolds()) return cache_.box;
    // Marked invalid until every field is filled in, so a half-written entry can't be taken for a
    // good one.
    cache_.valid = false;
    cache_.chain.clear();
    // Records the collider's object and each parent up to the root, since a change to any of them
    // can move the box.
    for (const GameObject* p = g; p; p = p->parent())
        cache_.chain.push_back(
            Placement{p, p->transform.localPosition, p->transform.localRotation, p->transform.localScale});
    cache_.center = center;
    cache_.size = size;
    cache_.box = worldBounds();
    cache_.valid = true;
    cache_.noCanvas = !UI::RootCanvas(g);
    cache_.canvasGeneration = Canvas::Generation();
    return cache_.box;
}

bool Collider::cacheHolds() const {
    if (!cache_.valid || !(cache_.center == center) || !(cache_.size == size)) return false;
    const GameObject* p = gameObject();
    for (const Placement& at : cache_.chain) {
        // Testing the object first also catches a chain that has become shorter: p is then null,
        // differs from the recorded object, and is not dereferenced.
        if (p != at.object || !(p->transform.localPosition == at.position) ||
            !(p->transform.localRotation == at.rotation) || !(p->transform.localScale == at.scale))
            return false;
        p = p->parent();
    }
    // Anything left over means the former root has been given a parent, so the box is out of date.
    return p == nullptr;
}

Bounds Collider::worldBounds() const {
    const Transform& t = gameObject()->transform;
    Vector3 half = absv(size) * 0.5f;
    Vector3 c = t.TransformPoint(center);
    Vector3 h = absv(Vector3::Scale(t.lossyScale(), half));
    Quaternion r = t.rotation();
    // Each half edge is rotated and made positive; their sum is the half extent of the upright box
    // that encloses the turned one. A cube with half edges of 1, turned 45 degrees about y, gives
    // 0.707 + 0.707 = 1.414 in x and z and 1 in y.
    Vector3 ex = absv(r * Vector3{h.x, 0, 0});
    Vector3 ey = absv(r * Vector3{0, h.y, 0});
    Vector3 ez = absv(r * Vector3{0, 0, h.z});
    Vector3 e = ex + ey + ez;
    return Bounds{c - e, c + e};
}

// ---------------- Rigidbody ----------------

Rigidbody::Rigidbody() : id_(registry().nextBody++) { insertById(registry().bodies, this); }

// Resting state, support and contact count are not taken over, so the copy has to find its own
// ground.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o), useGravity(o.useGravity), isKinematic(o.isKinematic), velocity(o.velocity),
      id_(registry().nextBody++) {
    insertById(registry().bodies, this);
}

Rigidbody::~Rigidbody() { eraseById(registry().bodies, this); }

// ---------------- Physics ----------------

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b)) return;
    // Layers 3 and 5, for example, set bit 5 in ignore[3] and bit 3 in ignore[5]; clearing has to
    // undo both.
    auto& m = state().ignore;
    if (ignore) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return !layersCollide(a, b); }
Vector3 Physics::gravity() { return state().gravity; }
void Physics::SetGravity(Vector3 g) { state().gravity = g; }

bool Physics::AreTouching(const Collider* a, const Collider* b) {
    if (!a || !b) return false;
    PairKey key = a->id() < b->id() ? PairKey{a->id(), b->id()} : PairKey{b->id(), a->id()};
    auto it = state().touching.find(key);
    // A pair stays on record after one side is destroyed, until a later trigger step drops it, so
    // finding the key isn't enough.
    return it != state().touching.end() && it->second.a && it->second.b;
}

size_t Physics::touchingPairs() { return state().touching.size(); }

void Physics::stepBodies() {
    const float dt = Time::fixedDeltaTime();
    // Landing handlers may create or destroy bodies, so the step works on a copy of the list; a
    // body created meanwhile first moves in the next step.
    std::vector<Ref<Rigidbody>> bodies;
    for (Rigidbody* b : registry().bodies) bodies.emplace_back(b);
    for (auto& ref : bodies) {
        Rigidbody* body = ref.get();
        if (!body || !body->isActiveAndEnabled() || body->isKinematic) continue;
        GameObject* g = body->gameObject();

        // The solid colliders on the body's own object are merged into one box, which stands for
        // the body from here on. Without one it still moves but can't land.
        bool hasBox = false;
        Bounds box{};
        for (Collider* c : g->GetComponents<Collider>()) {
            if (!isSolid(c)) continue;
            Bounds b = c->bounds();
            if (!hasBox) {
                box = b;
                hasBox = true;
            } else {
                box.min = {std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y), std::min(box.min.z, b.min.z)};
                box.max = {std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y), std::max(box.max.z, b.max.z)};
            }
        }

        // Decides whether o could carry the body, looking at x and z only; the callers check the
        // height. Colliders on the body's object or below it are left out, or it would stand on
        // itself.
        auto supports = [&](Collider* o, const Bounds& moved) {
            if (!isSolid(o) || inSubtree(o->gameObject(), g) || !layersCollide(g->layer, o->layer())) return false;
            Bounds ob = o->bounds();
            return moved.min.x < ob.max.x && ob.min.x < moved.max.x && moved.min.z < ob.max.z && ob.min.z < moved.max.z;
        };

        // A resting body skips gravity and movement while its support is still underneath and at
        // the same height. If the support is gone, disabled or moved away, the body falls again in
        // this same step.
        if (body->resting_) {
            Collider* s = body->support_.get();
            if (hasBox && s && supports(s, box) && std::fabs(s->bounds().max.y - box.min.y) <= kContactSlop * 10)
                continue;
            body->resting_ = false;
            body->support_.reset();
        }

        // Velocity changes before it is used for the position: from rest, with a step of 0.02 and
        // default gravity, it becomes -0.1962 and the body drops 0.003924.
        if (body->useGravity) body->velocity += state().gravity * dt;
        Vector3 d = body->velocity * dt;
        Collider* landed = nullptr;
        if (hasBox && d.y < 0) {
            // Shifted sideways only; the fall itself is covered by comparing heights below.
            Bounds moved{box.min + Vector3{d.x, 0, d.z}, box.max + Vector3{d.x, 0, d.z}};
            float bottom = box.min.y;
            float lowest = bottom + d.y;
            float best = -std::numeric_limits<float>::infinity();
            for (Collider* o : registry().colliders.Live()) {
                if (!supports(o, moved)) continue;
                float top = o->bounds().max.y;
                // Accepts tops anywhere along the fall, so a fast body doesn't skip a thin floor.
                // With the bottom at 1.0 and a fall of 0.5, a top at 0.4 is out of reach, and of
                // 0.6 and 0.9 the higher wins, giving d.y = -0.1. Equal tops keep the older
                // collider.
                if (top <= bottom + kContactSlop && top >= lowest && top > best) {
                    best = top;
                    landed = o;
                }
            }
            if (landed) {
                d.y = best - bottom;
                body->velocity = Vector3::zero();
                body->resting_ = true;
                body->support_ = Ref<Collider>(landed);
                body->lastContact_ = Ref<Collider>(landed);
                ++body->contacts_;
            }
        }
        g->transform.SetPosition(g->transform.position() + d);
        // Called once the body stands at its final place, and last in the loop, because a handler
        // may destroy the body.
        if (landed) notifyLanding(*body, *landed);
    }
}

namespace {

struct Entry {
    Collider* collider;
    Bounds box;
    bool screen;
    bool trigger;
};

// A pair needs a trigger on one side; the rest of the filter and the overlap test.
bool mayTouch(const Entry& a, const Entry& b) {
    // World and screen coordinates can't be compared, and two colliders on one object are not a
    // pair.
    if (a.screen != b.screen) return false;
    if (a.collider->gameObject() == b.collider->gameObject()) return false;
    if (!layersCollide(a.collider->layer(), b.collider->layer())) return false;
    return overlaps(a.box, b.box, a.screen);
}

// A uniform grid on two axes of each space: x and z in the world (y is up), x and y on the screen.
// Every volume that takes part keeps its record and its cells from step to step, so a step moves
// only the volumes whose box changed; each trigger then tests the volumes that share its cells.
// Volumes too large for the cells are tested against every volume of their space instead.
class PairGrid {
public:
    // The overlapping pairs with a trigger on one side, as (older id, newer id), sorted.
    std::vector<PairKey> Pairs(const std::vector<Entry>& entries);

private:
    static constexpr int kMaxCells = 64;  // a box over more cells than this is an oversize one
    struct Record {
        uint64_t id = 0;
        uint32_t entry = 0;  // its place in this step's entries
        Bounds box{};
        bool screen = false;
        // True while the grid's lists point at this record. The cell range below means something
        // only then, and only if the record isn't oversize.
        bool placed = false;
        bool oversize = false;
        int a0 = 0, b0 = 0, a1 = 0, b1 = 0;  // cell range on the two axes, inclusive
    };
    struct Space {
        float cell = 0;  // side of a cell; 0 until chosen
        // These are bare pointers to records owned by records_, so a record has to be taken out
        // before it is freed.
        std::unordered_map<uint64_t, std::vector<Record*>> cells;
        std::vector<Record*> oversize;
    };

    static float axisA(const Vector3& v, bool) { return v.x; }
    static float axisB(const Vector3& v, bool screen) { return screen ? v.y : v.z; }
    // Going through uint32_t keeps a negative b from spreading its sign over the upper half, where
    // a is stored.
    static uint64_t key(int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }
    // Fills the hole with the last element, which changes the order; that does no harm, as Pairs
    // sorts its result.
    static void drop(std::vector<Record*>& list, Record* r) {
        for (auto& x : list)
            if (x == r) {
                x = list.back();
                list.pop_back();
                return;
            }
    }
    void unplace(Record& r);
    void place(Record& r);
    static float meanExtent(const std::vector<Entry>& entries, bool screen);

    std::vector<std::unique_ptr<Record>> records_;  // in id order, as the entries are
    std::vector<std::unique_ptr<Record>> spare_;    // the next step's list, kept for its storage
    Space spaces_[2];                                // world, screen
};

// Finds the lists from the stored space and cell range, so it has to run before the record is
// given a new space.
void PairGrid::unplace(Record& r) {
    if (!r.placed) return;
    Space& sp = spaces_[r.screen];
    if (r.oversize) {
        drop(sp.oversize, &r);
    } else {
        for (int a = r.a0; a <= r.a1; ++a)
            for (int b = r.b0; b <= r.b1; ++b) {
                auto it = sp.cells.find(key(a, b));
                if (it != sp.cells.end()) drop(it->second, &r);  // an empty cell is kept for reuse
            }
    }
    r.placed = false;
}

void PairGrid::place(Record& r) {
    Space& sp = spaces_[r.screen];
    const float lo[2] = {axisA(r.box.min, r.screen) / sp.cell, axisB(r.box.min, r.screen) / sp.cell};
    const float hi[2] = {axisA(r.box.max, r.screen) / sp.cell, axisB(r.box.max, r.screen) / sp.cell};
    constexpr float kLimit = 1e6f;  // cells beyond this (or not finite) make a box an oversize one
    bool fits = true;
    // Checked before the casts below, because converting a float that doesn't fit into an int is
    // undefined.
    for (int k = 0; k < 2; ++k)
        fits = fits && std::isfinite(lo[k]) && std::isfinite(hi[k]) && std::fabs(lo[k]) < kLimit &&
               std::fabs(hi[k]) < kLimit && hi[k] >= lo[k];
    if (fits) {
        // Rounding down keeps negative positions in the right cell: with cells of 2, x from -1 to
        // 3 covers -0.5 to 1.5, which is cells -1, 0 and 1.
        r.a0 = static_cast<int>(std::floor(lo[0]));
        r.a1 = static_cast<int>(std::floor(hi[0]));
        r.b0 = static_cast<int>(std::floor(lo[1]));
        r.b1 = static_cast<int>(std::floor(hi[1]));
        // 8 by 8 cells still fit, 9 by 8 don't. The product is taken in 64 bits because each side
        // may span about two million cells.
        fits = int64_t(r.a1 - r.a0 + 1) * int64_t(r.b1 - r.b0 + 1) <= kMaxCells;
    }
    r.oversize = !fits;
    if (r.oversize) {
        sp.oversize.push_back(&r);
    } else {
        for (int a = r.a0; a <= r.a1; ++a)
            for (int b = r.b0; b <= r.b1; ++b) sp.cells[key(a, b)].push_back(&r);
    }
    r.placed = true;
}

// The mean extent of a box of one space on the two axes; 0 when there is none.
float PairGrid::meanExtent(const std::vector<Entry>& entries, bool screen) {
    double sum = 0;
    size_t n = 0;
    for (const Entry& e : entries) {
        if (e.screen != screen) continue;
        // The longer of the two sides counts; flat points and infinite boxes are left out of the
        // mean.
        const double w = std::max(axisA(e.box.max, e.screen) - axisA(e.box.min, e.screen),
                                  axisB(e.box.max, e.screen) - axisB(e.box.min, e.screen));
        if (std::isfinite(w) && w > 0) {
            sum += w;
            ++n;
        }
    }
    return n ? static_cast<float>(sum / double(n)) : 0.0f;
}

// Runs in four stages: match records with entries, choose cell sizes again if needed, place what
// isn't placed, then test around each trigger. The entries must be in id order, since the matching
// is a merge of two sorted lists.
std::vector<PairKey> PairGrid::Pairs(const std::vector<Entry>& entries) {
    // Match this step's volumes with the records of the last one (both in id order).
    std::vector<std::unique_ptr<Record>>& now = spare_;
    now.clear();
    now.reserve(entries.size());
    size_t old = 0, changed = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const uint64_t id = e.collider->id();
        // Records whose volume no longer takes part are taken out of the grid: with records 1, 2,
        // 4 and entries 1, 4, 5, record 2 is unplaced, 1 and 4 are kept, and 5 is made new.
        for (; old < records_.size() && records_[old]->id < id; ++old) unplace(*records_[old]);
        std::unique_ptr<Record> r;
        if (old < records_.size() && records_[old]->id == id) r = std::move(records_[old++]);
        else (r = std::make_unique<Record>())->id = id;
        r->entry = static_cast<uint32_t>(i);
        if (!r->placed || r->screen != e.screen || !(r->box.min == e.box.min) || !(r->box.max == e.box.max)) {
            ++changed;
            unplace(*r);
            r->box = e.box;
            r->screen = e.screen;
        }
        now.push_back(std::move(r));
    }
    for (; old < records_.size(); ++old) unplace(*records_[old]);
    records_.swap(now);

    // The cells fit the boxes: when most volumes are new or have moved (a scene was built) and
    // the boxes of a space have grown or shrunk well past its cells, its cells are chosen again.
    // So are they when many of a space's boxes are too large for its cells.
    for (int screen = 0; screen < 2; ++screen) {
        Space& sp = spaces_[screen];
        const bool moved = changed > 16 && changed * 2 > records_.size();
        const bool crowded = sp.oversize.size() > 16 && sp.oversize.size() * 4 > records_.size();
        if (sp.cell <= 0 || moved || crowded) {
            const float mean = meanExtent(entries, bool(screen));
            // Cells stay as they are until the mean is at least double or at most half their size,
            // so small changes don't rebuild the grid: cells of 2 are replaced at a mean of 4 or
            // more, or 1 or less.
            if (mean <= 0 || (sp.cell > 0 && mean < 2 * sp.cell && 2 * mean > sp.cell)) continue;
            sp = Space{};
            sp.cell = mean;
            // The lists were just thrown away with the old Space, so clearing the flag is enough;
            // unplace would have nothing to remove.
            for (auto& r : records_)
                if (r->screen == bool(screen)) r->placed = false;
        }
    }
    // A space without a measurable box has no size yet, and place divides by it.
    for (int screen = 0; screen < 2; ++screen)
        if (spaces_[screen].cell <= 0) spaces_[screen].cell = 1.0f;
    for (auto& r : records_)
        if (!r->placed) place(*r);

    std::vector<PairKey> pairs;
    auto test = [&](const Entry& e, const Record& other) {
        const Entry& o = entries[other.entry];
        if (o.collider == e.collider || !mayTouch(e, o)) return;
        uint64_t a = e.collider->id(), b = o.collider->id();
        pairs.push_back(a < b ? PairKey{a, b} : PairKey{b, a});
    };
    for (const auto& rec : records_) {
        const Entry& e = entries[rec->entry];
        if (!e.trigger) continue;
        const Space& sp = spaces_[e.screen];
        // An oversize trigger is in no cell, so it goes through all records of its space.
        if (rec->oversize) {
            for (const auto& other : records_)
                if (other->screen == e.screen) test(e, *other);
            continue;
        }
        for (int a = rec->a0; a <= rec->a1; ++a)
            for (int b = rec->b0; b <= rec->b1; ++b) {
                auto it = sp.cells.find(key(a, b));
                if (it == sp.cells.end()) continue;
                for (const Record* other : it->second) test(e, *other);
            }
        // Oversize volumes are missing from the cells as well and need their own pass.
        for (const Record* other : sp.oversize) test(e, *other);
    }
    // Two volumes can share several cells, or both be triggers, and so be found more than once.
    // The caller's binary search also needs sorted keys.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

PairGrid& pairGrid() {
    static PairGrid* grid = new PairGrid;
    return *grid;
}

void stepTriggers() {
    // Volumes can only touch where a trigger is: without an active trigger among the interface
    // (or the world) volumes, their boxes are not measured at all.
    bool worldTrigger = false, screenTrigger = false;
    std::vector<std::pair<Collider*, bool>> active;  // in id order, as the registry is
    std::vector<std::optional<Bounds>> known;  // boxes of volumes that did not move
    for (Collider* c : registry().colliders.Live())
        if (c->isActiveAndEnabled()) {
            // A box returned here also rules out screen space, which saves the canvas lookup on
            // the next line.
            std::optional<Bounds> box = c->unchangedWorldBounds();
            const bool screen = !box && c->screenSpace();
            active.emplace_back(c, screen);
            known.push_back(box);
            if (c->isTrigger) (screen ? screenTrigger : worldTrigger) = true;
        }
    std::vector<Entry> entries;
    entries.reserve(active.size());
    // Nothing moves while the boxes are measured: an object above many volumes is measured once.
    ScreenMeasure measure;
    for (size_t i = 0; i < active.size(); ++i) {
        auto [c, screen] = active[i];
        if (!(screen ? screenTrigger : worldTrigger)) continue;
        // A volume wholly clipped away by a mask touches nothing.
        std::optional<Bounds> box = known[i] ? known[i] : c->touchBoundsIn(screen, measure);
        if (box) entries.push_back(Entry{c, *box, screen, c->isTrigger});
    }
    auto byId = [&](uint64_t id) {
        auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const Entry& e, uint64_t v) { return e.collider->id() < v; });
        return it->collider;
    };
    std::vector<PairKey> now = pairGrid().Pairs(entries);
    auto& touching = state().touching;

    // Collected first, because the loop below erases from the map and runs handlers. A collider
    // that was switched off is no longer among the entries, so its pairs end here too and still
    // get their exit calls.
    std::vector<PairKey> ended;
    for (auto& [key, rec] : touching)
        if (!std::binary_search(now.begin(), now.end(), key)) ended.push_back(key);
    for (const PairKey& key : ended) {
        auto it = touching.find(key);
        if (it == touching.end()) continue;
        PairRecord rec = it->second;
        // Removed before the calls, so AreTouching already answers false inside OnTriggerExit.
        touching.erase(it);
        Collider* a = rec.a.get();
        Collider* b = rec.b.get();
        if (!a || !b) continue;  // destroyed: dropped quietly
        auto exit = [](Component& c, Collider& o) { c.OnTriggerExit(o); };
        if (deliver(a, b, exit)) deliver(b, a, exit);
    }

    for (const PairKey& key : now) {
        // A pair that was touching before gets no second enter call.
        if (touching.count(key)) continue;
        Collider* a = byId(key.first);
        Collider* b = byId(key.second);
        Ref<Collider> ra(a), rb(b);
        // A callback earlier in this step may have switched either side off.
        if (!ra || !rb || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
        // Recorded before the calls, so AreTouching is already true inside OnTriggerEnter. A pair
        // passed over above is not recorded and can still enter in a later step.
        touching.emplace(key, PairRecord{ra, rb});
        auto enter = [](Component& c, Collider& o) { c.OnTriggerEnter(o); };
        if (deliver(a, b, enter)) deliver(b, a, enter);
    }
}

}  // namespace

// Bodies go first so that triggers are tested against the positions reached in this step.
void Physics::Step() {
    stepBodies();
    stepTriggers();
}

// Forgets touching pairs without sending exit calls, clears the ignored layers, restores default
// gravity and empties the grid. Registered colliders and bodies stay.
void Physics::Reset() {
    state() = State{};
    pairGrid() = PairGrid{};
}

namespace detail {
void PhysicsStep() { Physics::Step(); }
}  // namespace detail

}  // namespace engine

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
#include <utility>
#include <vector>

namespace engine {
namespace {

using PairKey = std::pair<uint64_t, uint64_t>;

struct PairRecord {
    Ref<Collider> a;  // the older collider
    Ref<Collider> b;
};

// Colliders and bodies in creation order. Never freed: components may outlive any static.
struct Registry {
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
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
    uint32_t ignore[Physics::kLayerCount] = {};
    Vector3 gravity = kDefaultGravity;
};
State& state() {
    static State s;
    return s;
}

template <class T>
void insertById(std::vector<T*>& list, T* item) {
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
    if (!validLayer(a) || !validLayer(b)) return true;
    return (state().ignore[a] & (1u << b)) == 0;
}

Vector3 absv(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool overlaps(const Bounds& a, const Bounds& b, bool screen) {
    if (screen) return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    return a.Intersects(b);
}

bool inSubtree(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}

// Calls every live component of the receiver's object; stops when either side is destroyed.
template <class Call>
bool deliver(Collider* receiver, Collider* other, Call call) {
    GameObject* obj = receiver->gameObject();
    if (!obj) return true;
    Ref<Collider> self(receiver), them(other);
    std::vector<Ref<Component>> comps;
    for (Component* c : obj->components()) comps.emplace_back(c);
    for (auto& ref : comps) {
        if (!self || !them) return false;
        if (Component* c = ref.get()) call(*c, *them.get());
    }
    return self && them;
}

bool isSolid(const Collider* c) { return c && c->isActiveAndEnabled() && !c->isTrigger && !c->screenSpace(); }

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

constexpr float kContactSlop = 1e-4f;

}  // namespace

// ---------------- Collider ----------------

Collider::Collider() : id_(registry().nextCollider++) { insertById(registry().colliders, this); }

Collider::Collider(const Collider& o)
    : Component(o), center(o.center), size(o.size), isTrigger(o.isTrigger), id_(registry().nextCollider++) {
    insertById(registry().colliders, this);
}

Collider::~Collider() { eraseById(registry().colliders, this); }

int Collider::layer() const { return gameObject() ? gameObject()->layer : 0; }

bool Collider::screenSpace() const {
    const bool holds = cacheHolds();
    if (holds && cache_.noCanvas && cache_.canvasGeneration == Canvas::Generation()) return false;
    Canvas* c = UI::RootCanvas(gameObject());
    if (holds) {
        cache_.noCanvas = !c;
        cache_.canvasGeneration = Canvas::Generation();
    }
    return c && c->isScreenSpace();
}

std::optional<Bounds> Collider::unchangedWorldBounds() const {
    if (cache_.noCanvas && cache_.canvasGeneration == Canvas::Generation() && cacheHolds()) return cache_.box;
    return std::nullopt;
}

Bounds Collider::bounds() const { return boundsIn(screenSpace()); }

std::optional<Bounds> Collider::touchBoundsIn(bool screen) const {
    MaskRects measured;
    return touchBoundsIn(screen, measured);
}

std::optional<Bounds> Collider::touchBoundsIn(bool screen, MaskRects& measured) const {
    Bounds box = boundsIn(screen);
    GameObject* g = gameObject();
    if (!screen || !g) return box;
    for (const GameObject* p = g->parent(); p; p = p->parent()) {
        auto* mask = p->GetComponent<RectMask>();
        if (!mask || !mask->isActiveAndEnabled()) continue;
        auto known = measured.find(p);
        if (known == measured.end()) known = measured.emplace(p, UI::ScreenRect(p)).first;
        const std::optional<Rect>& r = known->second;
        if (!r) continue;
        if (!(box.min.x < r->xMax() && r->xMin() < box.max.x && box.min.y < r->yMax() && r->yMin() < box.max.y))
            return std::nullopt;
        box.min.x = std::max(box.min.x, r->xMin());
        box.max.x = std::min(box.max.x, r->xMax());
        box.min.y = std::max(box.min.y, r->yMin());
        box.max.y = std::min(box.max.y, r->yMax());
    }
    return box;
}

std::optional<Bounds> Collider::touchBounds() const { return touchBoundsIn(screenSpace()); }

Bounds Collider::boundsIn(bool screen) const {
    GameObject* g = gameObject();
    Vector3 half = absv(size) * 0.5f;
    if (!g) return Bounds{center - half, center + half};
    if (screen) {
        if (auto m = UI::ToScreen(g)) {
            Vector2 c = m->Apply({center.x, center.y});
            Vector3 h{std::fabs(m->scale.x) * half.x, std::fabs(m->scale.y) * half.y, half.z};
            Vector3 c3{c.x, c.y, center.z};
            return Bounds{c3 - h, c3 + h};
        }
    }
    if (cacheHolds()) return cache_.box;
    cache_.valid = false;
    cache_.chain.clear();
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
        if (p != at.object || !(p->transform.localPosition == at.position) ||
            !(p->transform.localRotation == at.rotation) || !(p->transform.localScale == at.scale))
            return false;
        p = p->parent();
    }
    return p == nullptr;
}

Bounds Collider::worldBounds() const {
    const Transform& t = gameObject()->transform;
    Vector3 half = absv(size) * 0.5f;
    Vector3 c = t.TransformPoint(center);
    Vector3 h = absv(Vector3::Scale(t.lossyScale(), half));
    Quaternion r = t.rotation();
    Vector3 ex = absv(r * Vector3{h.x, 0, 0});
    Vector3 ey = absv(r * Vector3{0, h.y, 0});
    Vector3 ez = absv(r * Vector3{0, 0, h.z});
    Vector3 e = ex + ey + ez;
    return Bounds{c - e, c + e};
}

// ---------------- Rigidbody ----------------

Rigidbody::Rigidbody() : id_(registry().nextBody++) { insertById(registry().bodies, this); }

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o), useGravity(o.useGravity), isKinematic(o.isKinematic), velocity(o.velocity),
      id_(registry().nextBody++) {
    insertById(registry().bodies, this);
}

Rigidbody::~Rigidbody() { eraseById(registry().bodies, this); }

// ---------------- Physics ----------------

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b)) return;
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
    return it != state().touching.end() && it->second.a && it->second.b;
}

size_t Physics::touchingPairs() { return state().touching.size(); }

void Physics::stepBodies() {
    const float dt = Time::fixedDeltaTime();
    std::vector<Ref<Rigidbody>> bodies;
    for (Rigidbody* b : registry().bodies) bodies.emplace_back(b);
    for (auto& ref : bodies) {
        Rigidbody* body = ref.get();
        if (!body || !body->isActiveAndEnabled() || body->isKinematic) continue;
        GameObject* g = body->gameObject();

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

        auto supports = [&](Collider* o, const Bounds& moved) {
            if (!isSolid(o) || inSubtree(o->gameObject(), g) || !layersCollide(g->layer, o->layer())) return false;
            Bounds ob = o->bounds();
            return moved.min.x < ob.max.x && ob.min.x < moved.max.x && moved.min.z < ob.max.z && ob.min.z < moved.max.z;
        };

        if (body->resting_) {
            Collider* s = body->support_.get();
            if (hasBox && s && supports(s, box) && std::fabs(s->bounds().max.y - box.min.y) <= kContactSlop * 10)
                continue;
            body->resting_ = false;
            body->support_.reset();
        }

        if (body->useGravity) body->velocity += state().gravity * dt;
        Vector3 d = body->velocity * dt;
        Collider* landed = nullptr;
        if (hasBox && d.y < 0) {
            Bounds moved{box.min + Vector3{d.x, 0, d.z}, box.max + Vector3{d.x, 0, d.z}};
            float bottom = box.min.y;
            float lowest = bottom + d.y;
            float best = -std::numeric_limits<float>::infinity();
            for (Collider* o : registry().colliders) {
                if (!supports(o, moved)) continue;
                float top = o->bounds().max.y;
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
    if (a.screen != b.screen) return false;
    if (a.collider->gameObject() == b.collider->gameObject()) return false;
    if (!layersCollide(a.collider->layer(), b.collider->layer())) return false;
    return overlaps(a.box, b.box, a.screen);
}

// Entries by the low x of their boxes. The order of the last step is the starting point: most
// volumes never move, so while the same volumes take part it needs only a few swaps.
const std::vector<uint32_t>& sweepOrder(const std::vector<Entry>& entries) {
    static std::vector<uint64_t> lastIds;
    static std::vector<uint32_t> order;
    bool same = lastIds.size() == entries.size();
    for (size_t i = 0; same && i < entries.size(); ++i) same = lastIds[i] == entries[i].collider->id();
    auto minX = [&](uint32_t i) { return entries[i].box.min.x; };
    if (!same) {
        lastIds.resize(entries.size());
        order.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            lastIds[i] = entries[i].collider->id();
            order[i] = static_cast<uint32_t>(i);
        }
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return minX(a) < minX(b); });
        return order;
    }
    for (size_t i = 1; i < order.size(); ++i) {
        uint32_t v = order[i];
        size_t j = i;
        for (; j > 0 && minX(order[j - 1]) > minX(v); --j) order[j] = order[j - 1];
        order[j] = v;
    }
    return order;
}

// Sweep along x. Only pairs with a trigger count, so an arriving trigger is tested against
// every box still open, and an arriving solid only against the open triggers; a box leaves the
// open lists once the sweep has passed its high x.
std::vector<PairKey> findPairs(const std::vector<Entry>& entries) {
    const std::vector<uint32_t>& order = sweepOrder(entries);
    std::vector<uint32_t> openTriggers, openSolids;
    std::vector<PairKey> pairs;
    auto visit = [&](std::vector<uint32_t>& open, const Entry& e) {
        const float x = e.box.min.x;
        for (size_t k = 0; k < open.size();) {
            const Entry& o = entries[open[k]];
            if (o.box.max.x <= x) {
                open[k] = open.back();
                open.pop_back();
                continue;
            }
            if (mayTouch(o, e)) {
                uint64_t a = o.collider->id(), b = e.collider->id();
                pairs.push_back(a < b ? PairKey{a, b} : PairKey{b, a});
            }
            ++k;
        }
    };
    for (uint32_t i : order) {
        const Entry& e = entries[i];
        visit(openTriggers, e);
        if (e.trigger) {
            visit(openSolids, e);
            openTriggers.push_back(i);
        } else {
            openSolids.push_back(i);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

void stepTriggers() {
    // Volumes can only touch where a trigger is: without an active trigger among the interface
    // (or the world) volumes, their boxes are not measured at all.
    bool worldTrigger = false, screenTrigger = false;
    std::vector<std::pair<Collider*, bool>> active;  // in id order, as the registry is
    std::vector<std::optional<Bounds>> known;  // boxes of volumes that did not move
    for (Collider* c : registry().colliders)
        if (c->isActiveAndEnabled()) {
            std::optional<Bounds> box = c->unchangedWorldBounds();
            const bool screen = !box && c->screenSpace();
            active.emplace_back(c, screen);
            known.push_back(box);
            if (c->isTrigger) (screen ? screenTrigger : worldTrigger) = true;
        }
    std::vector<Entry> entries;
    entries.reserve(active.size());
    // Nothing moves while the boxes are measured: a mask shared by many volumes is measured once.
    Collider::MaskRects masks;
    for (size_t i = 0; i < active.size(); ++i) {
        auto [c, screen] = active[i];
        if (!(screen ? screenTrigger : worldTrigger)) continue;
        // A volume wholly clipped away by a mask touches nothing.
        std::optional<Bounds> box = known[i] ? known[i] : c->touchBoundsIn(screen, masks);
        if (box) entries.push_back(Entry{c, *box, screen, c->isTrigger});
    }
    auto byId = [&](uint64_t id) {
        auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const Entry& e, uint64_t v) { return e.collider->id() < v; });
        return it->collider;
    };
    std::vector<PairKey> now = findPairs(entries);
    auto& touching = state().touching;

    std::vector<PairKey> ended;
    for (auto& [key, rec] : touching)
        if (!std::binary_search(now.begin(), now.end(), key)) ended.push_back(key);
    for (const PairKey& key : ended) {
        auto it = touching.find(key);
        if (it == touching.end()) continue;
        PairRecord rec = it->second;
        touching.erase(it);
        Collider* a = rec.a.get();
        Collider* b = rec.b.get();
        if (!a || !b) continue;  // destroyed: dropped quietly
        auto exit = [](Component& c, Collider& o) { c.OnTriggerExit(o); };
        if (deliver(a, b, exit)) deliver(b, a, exit);
    }

    for (const PairKey& key : now) {
        if (touching.count(key)) continue;
        Collider* a = byId(key.first);
        Collider* b = byId(key.second);
        Ref<Collider> ra(a), rb(b);
        // A callback earlier in this step may have switched either side off.
        if (!ra || !rb || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
        touching.emplace(key, PairRecord{ra, rb});
        auto enter = [](Component& c, Collider& o) { c.OnTriggerEnter(o); };
        if (deliver(a, b, enter)) deliver(b, a, enter);
    }
}

}  // namespace

void Physics::Step() {
    stepBodies();
    stepTriggers();
}

void Physics::Reset() { state() = State{}; }

namespace detail {
void PhysicsStep() { Physics::Step(); }
}  // namespace detail

}  // namespace engine

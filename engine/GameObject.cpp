/*
 * Keeps the tree of game objects, the registry of their components and the callbacks that each
 * frame phase makes on them. unique_ptrs under roots or templates own the objects, while the
 * registry holds raw pointers and the phase lists hold places in the registry. Creating, cloning
 * and reparenting settle ownership and the cached active state first and run Awake and OnEnable
 * afterwards; Start waits in a queue for CallStarts. Destroying unregisters at once but parks the
 * memory in dead lists until PurgeDestroyed, so a component that destroys itself can finish its
 * callback. All of this shares one WorldState without locking, so calls belong on one thread.
 */
#include "engine/GameObject.h"

#include "engine/Debug.h"
#include "engine/Task.h"

#include <algorithm>

namespace engine {
namespace {
struct WorldState {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::unique_ptr<GameObject>> templates;
    // Ended objects and components, out of the tree but still allocated. Raw pointers to them stay
    // valid until PurgeDestroyed has called OnDestroy and freed them.
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<Component*> components;  // registry in order of addition; nullptr once dead
    std::vector<Ref<Component>> pendingStart;
    // Count of nullptr places in components; PurgeDestroyed compares it with the size to decide
    // when to close the gaps.
    size_t deadSlots = 0;
    // Per update phase, the registry places of the components not yet known to lack that
    // callback, in registry order.
    // Only components that were live, enabled and on an active object when last seen are listed;
    // one that comes back is listed again (at the end, until the list is next put in order).
    std::vector<size_t> phases[3];
    bool unordered[3] = {};
    bool inPhase[3] = {};           // a phase's loop is running
    // These places are also in phases; this second list lets the running loop see them without
    // reading past the length it fixed at its start.
    std::vector<size_t> late[3];    // listed while its phase's loop ran
};
WorldState& world() {
    static WorldState w;
    return w;
}

// Takes ownership of g out of the list and keeps the order of the rest. Returns null when g is not
// in it, which setParentRaw uses to try the next list.
std::unique_ptr<GameObject> takeFrom(std::vector<std::unique_ptr<GameObject>>& list, GameObject* g) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == g) {
            auto owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    }
    return nullptr;
}

// Depth first, an object's own components before those of its children, so clones are registered
// and OnDestroy is called parent first.
void collectComponents(GameObject& g, std::vector<Component*>& out) {
    for (Component* c : g.components()) out.push_back(c);
    for (auto& ch : g.children()) collectComponents(*ch, out);
}
}  // namespace

// ---------------- World ----------------

namespace {
// Indexed by phase number: 0 fixed update, 1 update, 2 late update, as passed by the Call methods
// below. The same bits serve in lacks_ and in listed_.
constexpr uint8_t kPhaseLacks[3] = {Component::kLacksFixedUpdate, Component::kLacksUpdate, Component::kLacksLateUpdate};

bool liveAndActive(const Component& c) {
    const GameObject* g = c.gameObject();
    return c.isAlive() && c.enabled() && g && g->activeInHierarchy();
}
}  // namespace

void World::enlist(Component& c) {
    auto& w = world();
    const size_t at = c.registryIndex_;
    // The place must point back at this very component. A clone that Instantiate has attached but
    // not yet registered fails this test, and registerComponent enlists it later.
    if (at >= w.components.size() || w.components[at] != &c || !liveAndActive(c)) return;
    for (int p = 0; p < 3; ++p) {
        const uint8_t bit = kPhaseLacks[p];
        // A listed component keeps its bit while it is switched off, until a phase prunes it.
        // Switching it off and on between two phases therefore adds no second entry.
        if ((c.lacks_ & bit) || (c.listed_ & bit)) continue;
        c.listed_ |= bit;
        w.phases[p].push_back(at);
        w.unordered[p] = true;
        if (w.inPhase[p]) w.late[p].push_back(at);
    }
}

namespace {
void rebuildPhases(WorldState& w) {
    for (int p = 0; p < 3; ++p) {
        w.phases[p].clear();
        w.unordered[p] = false;
    }
    for (Component* c : w.components) {
        if (!c) continue;
        // The lists were just emptied, so the bits must go too; otherwise enlist would take the
        // component for listed and leave it out.
        World::unlist(*c, 0xff);
        World::enlist(*c);
    }
    for (int p = 0; p < 3; ++p) w.unordered[p] = false;  // enlisted in registry order
}
}  // namespace

void World::registerComponent(Component* c) {
    auto& w = world();
    c->registryIndex_ = w.components.size();
    c->listed_ = 0;
    w.components.push_back(c);
    enlist(*c);
}

// Leaves a hole instead of erasing, because the phase lists and the registryIndex_ of later
// components refer to places by number. A second call does nothing, since the index is then out of
// range.
void World::unregisterComponent(Component* c) {
    auto& w = world();
    size_t i = c->registryIndex_;
    if (i < w.components.size() && w.components[i] == c) {
        w.components[i] = nullptr;
        ++w.deadSlots;
    }
    c->registryIndex_ = static_cast<size_t>(-1);
}

// Awake runs once, on the first activation, even for a disabled component; OnEnable needs the
// component enabled and its object active. The state is tested again after Awake because Awake may
// destroy the component, disable it or switch its object off. Start is only queued here, so it
// runs at a later CallStarts.
void World::activate(Component& c) {
    if (!c.isAlive()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        if (!c.isAlive()) return;
    }
    if (c.enabled_ && !c.enabledCalled_ && c.gameObject_ && c.gameObject_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
        if (!c.started_) world().pendingStart.emplace_back(&c);
    }
}

void World::deactivate(Component& c) {
    if (c.enabledCalled_) {
        // Cleared before the call, so an OnDisable that leads back here does not run a second
        // time. The flag also pairs the callbacks: without an earlier OnEnable there is no
        // OnDisable.
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    // Deactivating an object ends its components' tasks.
    Tasks::StopAllOf(&c);
}

// Ends the component but frees nothing; the caller moves it to deadComponents. If OnDisable
// destroys the same component, the nested call finishes the job and the remaining steps here find
// it already unregistered.
void World::killComponent(Component& c) {
    if (!c.isAlive()) return;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    Tasks::StopAllOf(&c);
    c.markDestroyed();
    unregisterComponent(&c);
}

// May contain nullptr where components have died, so callers must test each entry. Places change
// when PurgeDestroyed compacts the list.
const std::vector<Component*>& World::AllComponents() { return world().components; }
const std::vector<std::unique_ptr<GameObject>>& World::Roots() { return world().roots; }

// Counts whole subtrees of the roots, inactive objects included. Templates and objects awaiting
// the purge are not under roots and are not counted. An explicit stack replaces recursion.
size_t World::ObjectCount() {
    size_t n = 0;
    std::vector<const GameObject*> stack;
    for (auto& r : world().roots) stack.push_back(r.get());
    while (!stack.empty()) {
        auto* g = stack.back();
        stack.pop_back();
        ++n;
        for (auto& ch : g->children()) stack.push_back(ch.get());
    }
    return n;
}

void World::CallStarts() {
    auto& w = world();
    if (w.pendingStart.empty()) return;
    // Taken out as a batch, so components enabled by a Start queue up in a fresh list and wait for
    // the next CallStarts instead of growing the list being walked.
    auto pending = std::move(w.pendingStart);
    w.pendingStart.clear();
    for (auto& ref : pending) {
        Component* c = ref.get();
        // The handle is empty if the component died while waiting. A component enabled, disabled
        // and enabled again before its first Start is queued twice, and started_ drops the second
        // entry.
        if (!c || c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;  // queued again by its next OnEnable
        c->started_ = true;
        c->Start();
    }
}

namespace {
// Calls a phase's callback on the live, active, started components that may have it, in
// registry order, among those registered when the phase began; one that becomes active during
// the phase is still called if its place lies ahead. Those found inactive, dead or lacking the
// callback leave the phase's list afterwards.
template <class F>
void forEachLive(WorldState& w, int phase, F&& call) {
    // Merges two sorted sequences of places, the list and the late arrivals. Take list 2, 5, 9
    // with 10 registered. If the call at 2 enables place 7, the order becomes 2, 5, 7, 9. If the
    // call at 5 enables place 3, it is skipped because the loop has passed it, and a component
    // added at place 10 is beyond the registered count; both wait for the next run.
    auto& list = w.phases[phase];
    const uint8_t lacks = kPhaseLacks[phase];
    if (w.unordered[phase]) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        w.unordered[phase] = false;
    }
    // Both lengths are fixed before the first callback. Callbacks can append to the list and to
    // the registry, so the loop works with indexes, which survive a reallocation where iterators
    // would not.
    const size_t n = list.size();
    const size_t registered = w.components.size();
    auto& late = w.late[phase];
    late.clear();
    w.inPhase[phase] = true;
    bool prune = false;
    size_t i = 0, j = 0;  // next of the list; next of the late ones (sorted as they come)
    size_t last = 0;
    bool any = false;
    for (;;) {
        if (j < late.size()) {  // late ones are few: keep them in order as they arrive
            // Only the part not yet consumed is sorted; entries before j are done with.
            std::sort(late.begin() + static_cast<std::ptrdiff_t>(j), late.end());
        }
        while (j < late.size() && ((any && late[j] <= last) || late[j] >= registered)) ++j;
        const bool fromList = i < n && (j >= late.size() || list[i] <= late[j]);
        if (!fromList && j >= late.size()) break;
        const size_t at = fromList ? list[i++] : late[j++];
        if (any && at <= last) continue;  // listed twice
        last = at;
        any = true;
        Component* c = at < w.components.size() ? w.components[at] : nullptr;
        if (!c || !c->isAlive()) {
            prune = true;
            continue;
        }
        if (!liveAndActive(*c)) {
            prune = true;
            continue;
        }
        // Stays listed without a prune: it is active and merely waits for CallStarts, after which
        // a later run of the phase calls it.
        if (!c->started()) continue;
        call(*c);
        // Read after the call, so a component that turns out during it to lack the callback leaves
        // the list right away.
        if (c->lacksMask() & lacks) prune = true;
    }
    w.inPhase[phase] = false;
    late.clear();
    if (!prune) return;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](size_t at) {
                                  Component* c = at < w.components.size() ? w.components[at] : nullptr;
                                  // Tested afresh rather than remembered from the loop, since a
                                  // later callback may have switched a component back on after it
                                  // was found inactive. Such a component keeps both its entry and
                                  // its listed_ bit.
                                  if (c && !(c->lacksMask() & lacks) && liveAndActive(*c)) return false;
                                  // The bit must be cleared along with the entry, or enlist would
                                  // refuse the component when it becomes active again.
                                  if (c) World::unlist(*c, lacks);
                                  return true;
                              }),
               list.end());
}
}  // namespace

void World::CallFixedUpdate() {
    forEachLive(world(), 0, [](Component& c) { c.FixedUpdate(); });
}
void World::CallUpdate() {
    forEachLive(world(), 1, [](Component& c) { c.Update(); });
}
void World::CallLateUpdate() {
    forEachLive(world(), 2, [](Component& c) { c.LateUpdate(); });
}

// Frees memory and may renumber the registry, so it belongs between phases: forEachLive holds
// places in local variables, and a callback may still be running in a dead component.
void World::PurgeDestroyed() {
    auto& w = world();
    // OnDestroy may destroy more; go on until nothing is left.
    while (!w.deadObjects.empty() || !w.deadComponents.empty()) {
        // Each batch is held in locals, so whatever OnDestroy destroys lands in the emptied
        // members and gets another round. The batch is freed after its last OnDestroy, which lets
        // those callbacks still reach other objects of the same batch.
        auto objects = std::move(w.deadObjects);
        auto comps = std::move(w.deadComponents);
        w.deadObjects.clear();
        w.deadComponents.clear();
        for (auto& c : comps) c->OnDestroy();
        for (auto& g : objects) {
            std::vector<Component*> all;
            collectComponents(*g, all);
            for (Component* c : all) c->OnDestroy();
        }
        // freed here
    }
    // Compacts only when holes are many both in number and in share, so the cost of renumbering is
    // spread out. With 65 holes, 259 places compact (260 > 259) but 260 places do not.
    if (w.deadSlots > 64 && w.deadSlots * 4 > w.components.size()) {
        w.components.erase(std::remove(w.components.begin(), w.components.end(), nullptr), w.components.end());
        for (size_t i = 0; i < w.components.size(); ++i) w.components[i]->registryIndex_ = i;
        w.deadSlots = 0;
        // The phase lists store places, which the loop above has just changed, so they are built
        // anew.
        rebuildPhases(w);
    }
}

void World::DestroySceneObjects() {
    auto& w = world();
    // Gathered first because Destroy removes entries from roots. The pointers stay valid through
    // the loop, and one already destroyed by another's callback is ignored by Destroy.
    std::vector<GameObject*> doomed;
    for (auto& r : w.roots)
        if (!r->dontDestroyOnLoad_) doomed.push_back(r.get());
    for (GameObject* g : doomed) GameObject::Destroy(g);
    PurgeDestroyed();
}

void World::DestroyEverything() {
    auto& w = world();
    std::vector<GameObject*> doomed;
    for (auto& r : w.roots) doomed.push_back(r.get());
    for (GameObject* g : doomed) GameObject::Destroy(g);
    for (auto& t : w.templates) {
        t->endLifeRecursive();
        w.deadObjects.push_back(std::move(t));
    }
    // The loop left empty pointers behind; they must be gone before anything searches or walks
    // this list again.
    w.templates.clear();
    PurgeDestroyed();
    w.components.clear();
    for (auto& list : w.phases) list.clear();
    for (bool& u : w.unordered) u = false;
    w.pendingStart.clear();
    w.deadSlots = 0;
}

// ---------------- GameObject ----------------

GameObject::GameObject(std::string n) : name(std::move(n)) { transform.owner_ = this; }
GameObject::~GameObject() = default;

// A child of a template becomes part of that template and stays inactive. No callbacks are needed
// here, as the new object has no components yet.
GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(name);
    GameObject* g = owned.get();
    if (parent) {
        g->template_ = parent->template_;
        g->parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else {
        world().roots.push_back(std::move(owned));
    }
    g->refreshActiveInHierarchy();
    return g;
}

GameObject* GameObject::CreateTemplate(const std::string& name) {
    auto owned = std::make_unique<GameObject>(name);
    owned->template_ = true;
    GameObject* g = owned.get();
    world().templates.push_back(std::move(owned));
    return g;
}

// Any object of a template may be passed, and the whole template goes. To remove just a branch,
// use Destroy on the child. No OnDisable is due, because template components are not activated.
void GameObject::DestroyTemplate(GameObject* original) {
    if (!original || !original->template_) return;
    GameObject* top = original->root();
    auto owned = takeFrom(world().templates, top);
    if (!owned) return;
    owned->endLifeRecursive();
    world().deadObjects.push_back(std::move(owned));
}

// Updates cached flags and phase lists without calling Awake, OnEnable or OnDisable;
// propagateActivation does that afterwards. A parent must be settled before its children, since
// they read its flag.
void GameObject::refreshActiveInHierarchy() {
    const bool now = activeSelf_ && !template_ && isAlive() && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // what lies below depends on this object only through it
    activeInHierarchy_ = now;
    if (now)
        for (auto& slot : slots_)
            if (slot.component) World::enlist(*slot.component);
    for (auto& ch : children_) ch->refreshActiveInHierarchy();
}

// The flag is kept on the root alone, so an object moved under another root follows that root's
// setting.
bool GameObject::survivesSceneLoad() const {
    const GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r->dontDestroyOnLoad_;
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

// Returns a snapshot, so adding or removing components while walking the result does not disturb
// the walk.
const std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    out.reserve(slots_.size());
    for (auto& s : slots_)
        if (s.component) out.push_back(s.component.get());
    return out;
}

// gameObject_ is set and the slot filled before any callback, so Awake can already find its object
// and the other components. On an inactive object the component is registered, but its Awake waits
// for the first activation. On a template it is merely stored.
void GameObject::attachComponent(std::unique_ptr<Component> c, CloneFn clone) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    slots_.push_back(Slot{std::move(c), clone});
    if (template_) return;
    World::registerComponent(raw);
    if (activeInHierarchy()) World::activate(*raw);
}

void GameObject::propagateActivation(bool nowActive) {
    // Handles instead of iterators: callbacks may add, remove or destroy components, which would
    // invalidate a walk over slots_.
    std::vector<Ref<Component>> comps;
    for (auto& s : slots_) comps.emplace_back(s.component.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c) continue;
        if (nowActive) World::activate(*c);
        else World::deactivate(*c);
        if (activeInHierarchy() != nowActive) return;  // a callback switched us back
    }
    std::vector<Ref<GameObject>> kids;
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& k : kids) {
        GameObject* ch = k.get();
        // A callback may have destroyed or moved the child meanwhile. A child that is itself
        // switched off was inactive before and stays so, hence nothing changes below it.
        if (ch && ch->parent_ == this && ch->activeSelf_) ch->propagateActivation(nowActive);
    }
}

// Flags of the whole subtree are updated before the first callback, so callbacks see the final
// state everywhere. Under an inactive parent only activeSelf_ changes and no callback runs; the
// setting takes effect when the parent becomes active.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !isAlive()) return;
    bool before = activeInHierarchy();
    activeSelf_ = active;
    refreshActiveInHierarchy();
    bool after = activeInHierarchy();
    if (before != after) propagateActivation(after);
}

// Marks the whole subtree dead, which empties handles to it and stops its tasks. It calls no
// component callbacks and moves no ownership; the caller hands the top object to deadObjects.
void GameObject::endLifeRecursive() {
    for (auto& s : slots_) {
        if (s.component && s.component->isAlive()) {
            Tasks::StopAllOf(s.component.get());
            s.component->markDestroyed();
            World::unregisterComponent(s.component.get());
        }
    }
    for (auto& ch : children_) ch->endLifeRecursive();
    endLife();
    activeInHierarchy_ = false;
}

void GameObject::Destroy(GameObject* g) {
    if (!g || !g->isAlive()) return;
    if (g->template_) {
        if (!g->parent_) {
            DestroyTemplate(g);
            return;
        }
    }
    if (g->activeInHierarchy()) g->propagateActivation(false);
    // A callback above may have destroyed this object; it is then already in deadObjects and must
    // not be taken out twice.
    if (!g->isAlive()) return;
    std::unique_ptr<GameObject> owned =
        g->parent_ ? takeFrom(g->parent_->children_, g) : takeFrom(world().roots, g);
    g->endLifeRecursive();
    if (owned) world().deadObjects.push_back(std::move(owned));
}

void GameObject::Destroy(Component* c) {
    if (!c || !c->isAlive() || !c->gameObject_) return;
    GameObject* g = c->gameObject_;
    World::killComponent(*c);
    // If OnDisable destroyed the same component, its slot is already gone and the search simply
    // finds nothing.
    for (auto it = g->slots_.begin(); it != g->slots_.end(); ++it) {
        if (it->component.get() == c) {
            world().deadComponents.push_back(std::move(it->component));
            g->slots_.erase(it);
            break;
        }
    }
}

void GameObject::DontDestroyOnLoad(GameObject* g) {
    if (!g || g->template_) return;
    g->root()->dontDestroyOnLoad_ = true;
}

// Searches depth first in sibling order; pushing in reverse makes the first sibling come off the
// stack first. With roots A (holding a child X) and X, looking for X yields the child of A. An
// inactive object hides its whole subtree, and templates are not searched.
GameObject* GameObject::Find(const std::string& name) {
    std::vector<GameObject*> stack;
    auto& roots = world().roots;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeSelf_) continue;
        if (g->name == name) return g;
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

// Builds a detached copy and records each source and its copy in the map, so references can be
// redirected once the whole tree exists. The top copy of "Enemy" is named "Enemy(Clone)"; children
// keep their names. The dontDestroyOnLoad_ flag is not carried over.
std::unique_ptr<GameObject> GameObject::cloneTree(const GameObject& src, CloneMap& map, bool isRoot) {
    auto copy = std::make_unique<GameObject>(isRoot ? src.name + "(Clone)" : src.name);
    copy->layer = src.layer;
    copy->tag = src.tag;
    copy->activeSelf_ = src.activeSelf_;
    copy->transform.localPosition = src.transform.localPosition;
    copy->transform.localRotation = src.transform.localRotation;
    copy->transform.localScale = src.transform.localScale;
    copy->rect = src.rect;
    map.objects_[&src] = copy.get();
    for (auto& s : src.slots_) {
        if (!s.component || !s.component->isAlive()) continue;
        if (!s.clone) {
            Debug::LogError("Instantiate: a component of '" + src.name + "' cannot be copied");
            continue;
        }
        auto c = s.clone(*s.component);
        c->gameObject_ = copy.get();
        // The copy constructor may have carried over the source's progress. Resetting it gives the
        // copy its own Awake, OnEnable and Start.
        c->awoken_ = c->started_ = c->enabledCalled_ = false;
        map.components_[s.component.get()] = c.get();
        copy->slots_.push_back(Slot{std::move(c), s.clone});
    }
    for (auto& ch : src.children_) {
        auto sub = cloneTree(*ch, map, false);
        sub->parent_ = copy.get();
        copy->children_.push_back(std::move(sub));
    }
    return copy;
}

GameObject* GameObject::Instantiate(const GameObject* original, GameObject* parent) {
    if (!original || !original->isAlive()) {
        Debug::LogError("Instantiate: the object to copy is empty or destroyed");
        return nullptr;
    }
    CloneMap map;
    auto copy = cloneTree(*original, map, true);
    GameObject* g = copy.get();
    // The parent alone decides: a copy of a template placed in the scene becomes a normal object,
    // and one placed inside a template becomes part of it.
    bool tmpl = parent && parent->template_;
    std::vector<GameObject*> stack{g};
    while (!stack.empty()) {
        GameObject* x = stack.back();
        stack.pop_back();
        x->template_ = tmpl;
        for (auto& ch : x->children_) stack.push_back(ch.get());
    }
    if (parent) {
        g->parent_ = parent;
        parent->children_.push_back(std::move(copy));
    } else {
        world().roots.push_back(std::move(copy));
    }
    g->refreshActiveInHierarchy();
    std::vector<Component*> all;
    collectComponents(*g, all);
    // Runs before registration and activation, so Awake in a copy already sees references to its
    // own siblings. References to things outside the copied tree are not in the map and stay as
    // they are.
    for (Component* c : all) c->RemapReferences(map);
    if (!tmpl) {
        for (Component* c : all) World::registerComponent(c);
        if (g->activeInHierarchy()) g->propagateActivation(true);
    }
    return g;
}

// Changes ownership and cached flags only; SetParent runs the callbacks. Asking for the current
// parent without an index changes nothing, so the sibling order is kept.
void GameObject::setParentRaw(GameObject* newParent, int index) {
    if (newParent == parent_ && index < 0) return;
    std::unique_ptr<GameObject> owned = parent_ ? takeFrom(parent_->children_, this) : takeFrom(world().roots, this);
    if (!owned) owned = takeFrom(world().templates, this);
    if (!owned) return;
    auto& list = newParent ? newParent->children_ : (template_ ? world().templates : world().roots);
    parent_ = newParent;
    // Checked after the removal, so an index counts places without this object. A negative or too
    // large one appends.
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, std::move(owned));
    refreshActiveInHierarchy();
}

// ---------------- Transform ----------------

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform : nullptr; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* np = parent ? parent->owner_ : nullptr;
    for (GameObject* p = np; p; p = p->parent_)
        if (p == owner_) return;  // never under itself
    // World values must be read before the move, because they are derived through the parent
    // chain.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool before = owner_->activeInHierarchy();
    owner_->setParentRaw(np, -1);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // Divides out the new parent's scale per axis: a world scale of 2 under a parent of scale
        // 4 gives a local scale of 0.5. A parent axis of 0 cannot be divided out, so the world
        // value is stored.
        localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    bool after = owner_->activeInHierarchy();
    if (before != after) owner_->propagateActivation(after);
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_->children_[index]->transform;
}

int Transform::GetSiblingIndex() const {
    const auto& list = owner_->parent_ ? owner_->parent_->children_ : world().roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    // Also the answer when the object is not in the list, as for the top of a template;
    // SetSiblingIndex therefore checks the entry before moving it.
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = owner_->parent_ ? owner_->parent_->children_ : world().roots;
    int cur = GetSiblingIndex();
    if (cur >= static_cast<int>(list.size()) || list[cur].get() != owner_) return;
    auto owned = std::move(list[cur]);
    list.erase(list.begin() + cur);
    // Clamped after the removal, so the largest valid index is the end of the shortened list.
    // SetAsLastSibling relies on this when it passes the full size.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() {
    auto& list = owner_->parent_ ? owner_->parent_->children_ : world().roots;
    SetSiblingIndex(static_cast<int>(list.size()));
}

// Each step takes the first child with that name, active or not, and does not go back. With two
// children A of which only the second holds B, "A/B" returns null.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (auto& ch : cur->owner_->children_)
            if (ch->name == part) {
                next = &ch->transform;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// Multiplies the scales axis by axis up the chain and ignores rotations between the levels.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale;
    for (GameObject* p = owner_->parent_; p; p = p->parent_) s = Vector3::Scale(s, p->transform.localScale);
    return s;
}

Quaternion Transform::rotation() const {
    Quaternion r = localRotation;
    // Each ancestor is multiplied on the left, so the local rotation applies first and the root's
    // last.
    for (GameObject* p = owner_->parent_; p; p = p->parent_) r = p->transform.localRotation * r;
    return r;
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = parent();
    // Removes the parent's world rotation from the wanted one. Normalizing keeps rounding errors
    // from building up over repeated calls.
    localRotation = p ? (p->rotation().Inverse() * world).normalized() : world;
}

// Scales, then rotates, then moves. At position (10, 0, 0) with scale 2 and no rotation, the point
// (1, 0, 0) becomes (12, 0, 0).
Vector3 Transform::TransformPoint(Vector3 local) const {
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

// Undoes those steps in reverse order: (12, 0, 0) minus (10, 0, 0), divided by 2, is (1, 0, 0)
// again. An axis with scale 0 is left undivided to avoid a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 d = rotation().Inverse() * (world - position());
    Vector3 s = lossyScale();
    return {s.x != 0 ? d.x / s.x : d.x, s.y != 0 ? d.y / s.y : d.y, s.z != 0 ? d.z / s.z : d.z};
}

// Recurses to the root through TransformPoint, so the cost grows with depth; nothing is cached.
Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

}  // namespace engine

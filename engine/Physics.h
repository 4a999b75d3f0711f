#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ScreenMeasure.h"
#include "engine/UIGeometry.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

// An axis-aligned box in world space (or, for interface objects, in screen pixels).
struct Bounds {
    Vector3 min, max;

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    bool Contains(Vector3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    // Overlap with some volume in common; boxes that only touch do not intersect.
    bool Intersects(const Bounds& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
               o.min.z < max.z;
    }
};

// A box volume on an object: centre and size in the object's local space. Its world box is
// the axis-aligned box around the transformed volume (position, rotation and lossy scale; an
// exact fit for quarter-turn yaws). An object under a screen-space Canvas measures its volume
// from its rectangle's pivot in canvas units instead, so its box lies in screen pixels and
// only meets other interface volumes (depth is ignored there). Such a volume touches only with
// the part of it that the RectMasks above its object leave visible: a block scrolled out of a
// masked window touches nothing.
class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    bool isTrigger = false;

    uint64_t id() const { return id_; }  // creation order; copies are newer
    Bounds bounds() const;
    Bounds boundsIn(bool screenSpace) const;  // bounds() when screenSpace() is already known
    bool screenSpace() const;
    // The part of the box that meets others: bounds(), cut to the rectangles of the active
    // RectMasks above an interface object; empty when a mask hides all of it.
    std::optional<Bounds> touchBounds() const;
    std::optional<Bounds> touchBoundsIn(bool screenSpace) const;
    // The same, with the interface geometry taken from a measure of this pass (filled as new
    // objects are met; nothing may move while it is in use).
    std::optional<Bounds> touchBoundsIn(bool screenSpace, ScreenMeasure& measure) const;
    int layer() const;
    // The world box as last measured, when nothing it depends on has changed since and no
    // canvas lies above the object (so it is not an interface volume); empty otherwise.
    std::optional<Bounds> unchangedWorldBounds() const;

private:
    // The last world box, kept while the volume and the local placement of its object and every
    // ancestor stay as they were when it was measured.
    struct Placement {
        const GameObject* object;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    struct BoundsCache {
        std::vector<Placement> chain;  // the object first, then its ancestors
        Vector3 center, size;
        Bounds box;
        bool valid = false;
        bool noCanvas = false;  // no canvas above the object, as of canvasGeneration
        uint64_t canvasGeneration = 0;
    };
    bool cacheHolds() const;
    Bounds worldBounds() const;
    Bounds screenBox(const RectMapping& m) const;

    uint64_t id_;
    mutable BoundsCache cache_;
};

// A falling block. Each fixed step a dynamic body with gravity gains Physics::gravity x step on
// its velocity and moves; when its solid box (the union of the solid colliders on its object)
// comes down onto the top of a solid collider elsewhere, it stops there, resting, and every
// component of both objects that is a CollisionHandler hears OnCollisionEnter with the other
// collider. A resting body falls again once nothing holds it up. Triggers never stop a body.
class Rigidbody : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    bool useGravity = true;
    bool isKinematic = false;
    Vector3 velocity{0, 0, 0};

    bool isResting() const { return resting_; }
    bool hasContacted() const { return contacts_ > 0; }  // has come to rest on something
    int contactCount() const { return contacts_; }
    Collider* lastContact() const { return lastContact_.get(); }
    uint64_t id() const { return id_; }

private:
    friend class Physics;
    uint64_t id_;
    bool resting_ = false;
    int contacts_ = 0;
    Ref<Collider> lastContact_;
    Ref<Collider> support_;
};

// Components that want to hear when a falling body lands derive from this as well.
class CollisionHandler {
public:
    virtual ~CollisionHandler() = default;
    virtual void OnCollisionEnter(Collider& other) = 0;
};

// Trigger physics, stepped once per fixed step.
//
// Each step first moves the rigid bodies (in creation order), then finds every overlapping
// pair of enabled colliders on active objects where at least one is a trigger, the two are on
// different objects and in the same space, and their layers collide (interface volumes by their
// touchBounds(), so scrolling one out of its masked window ends its contacts). The candidates
// come from a uniform grid on two axes (x and z in the world, x and y on the screen) that keeps
// every volume's cell range from step to step and moves only the volumes whose box changed;
// each trigger looks up the volumes in its cells. Against the previous
// step:
//   1. pairs that stopped overlapping (moved apart, a side disabled, deactivated, switched to
//      solid, or its layers now ignored) send OnTriggerExit, in order of the pair's
//      (older collider id, newer collider id);
//   2. then new pairs send OnTriggerEnter in the same order.
// Within a pair the older collider's object hears first, then the newer one's; every live
// component of the object hears (enabled or not), carrying the other collider. A pair whose
// collider was destroyed is dropped without a call on either side: the destroyed side cannot
// be carried, and its partner does not hear of it. Delivery stops for a pair as soon as
// either collider is destroyed by a callback.
class Physics {
public:
    static constexpr int kLayerCount = 32;

    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static Vector3 gravity();
    static void SetGravity(Vector3 g);

    // Whether the two colliders are currently known to overlap (as of the last step).
    static bool AreTouching(const Collider* a, const Collider* b);
    static size_t touchingPairs();

    static void Step();   // one fixed step (the frame loop calls this)
    static void Reset();  // forgets contacts, the layer matrix and the gravity

private:
    static void stepBodies();
};

}  // namespace engine

#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Task.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Transform;
class Collider;
class CloneMap;

// What a pointer callback is told.
struct PointerEventData {
    Vector2 position;       // screen position, pixels, origin bottom left
    Vector2 pressPosition;
    Vector2 delta;          // movement since the last event
    int pointerId = 0;      // -1 for the mouse, else the touch id
    float clickTime = 0;
    bool dragging = false;
};

// Behaviour attached to a GameObject. The engine calls the lifecycle callbacks:
// Awake once, when the object is first active; OnEnable/OnDisable as it is switched;
// Start once before its first Update; OnDestroy when it is destroyed; OnApplicationFocus when
// the application gains or loses the focus (Application::SetFocus).
class Component : public Lifetime {
public:
    enum Lacks : uint8_t { kLacksFixedUpdate = 1, kLacksUpdate = 2, kLacksLateUpdate = 4 };

    Component() = default;
    Component(const Component& o) : Lifetime(o), enabled_(o.enabled_), lacks_(o.lacks_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return !isAlive(); }
    bool started() const { return started_; }
    // The update callbacks (kLacks... bits) this component was found not to have.
    uint8_t lacksMask() const { return lacks_; }

    // Tasks owned by this component; they end when it is destroyed or its object deactivated.
    TaskHandle StartCoroutine(Task task);
    void StopCoroutine(TaskHandle& handle);
    void StopAllCoroutines();

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Left as they are, these note that the component has no such callback, and the frame loop
    // stops visiting it in that phase.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnPointerDown(PointerEventData& e) {}
    virtual void OnPointerUp(PointerEventData& e) {}
    virtual void OnPointerClick(PointerEventData& e) {}
    virtual void OnBeginDrag(PointerEventData& e) {}
    virtual void OnDrag(PointerEventData& e) {}
    virtual void OnEndDrag(PointerEventData& e) {}
    // Hover: the pointer came over the object / left it (see Input).
    virtual void OnPointerEnter(PointerEventData& e) {}
    virtual void OnPointerExit(PointerEventData& e) {}
    // Whether this component takes pointer events (the input module looks for the topmost such object).
    virtual bool receivesPointer() const { return false; }
    // After Instantiate: point handles that referred into the template at the copies.
    virtual void RemapReferences(const CloneMap& map) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable has run and OnDisable not since
    uint8_t lacks_ = 0;  // callbacks found to be the empty ones above
    uint8_t listed_ = 0;  // the update phases whose lists hold this component (kLacks... bits)
    size_t registryIndex_ = static_cast<size_t>(-1);
    void markDestroyed() { endLife(); }
};

}  // namespace engine

#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;

// Position, rotation and scale relative to the parent; world values are derived on demand.
class Transform {
public:
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale{1, 1, 1};

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A direct child by name, or a path of names joined by "/".
    Transform* Find(const std::string& path) const;

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
};

// Layout data of interface objects, in the parent's rectangle.
struct RectData {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition{0, 0};
};

class CloneMap {
public:
    template <class T>
    void Remap(Ref<T>& ref) const {
        T* p = ref.get();
        if (!p) return;
        if constexpr (std::is_base_of_v<GameObject, T>) {
            auto it = objects_.find(p);
            if (it != objects_.end()) ref = Ref<T>(static_cast<T*>(it->second));
        } else {
            auto it = components_.find(p);
            if (it != components_.end()) ref = Ref<T>(static_cast<T*>(it->second));
        }
    }

private:
    friend class GameObject;
    std::unordered_map<const void*, GameObject*> objects_;
    std::unordered_map<const void*, Component*> components_;
};

class GameObject : public Lifetime {
public:
    explicit GameObject(std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    // A new active object at the root of the scene, or under parent.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    // A template (prefab): kept outside the scene, never updated, survives scene loads.
    static GameObject* CreateTemplate(const std::string& name);
    static void DestroyTemplate(GameObject* original);
    // A copy of original's subtree placed under parent (or at the root); components are copied.
    static GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    static void DontDestroyOnLoad(GameObject* object);
    // The first active object of that name in the scene.
    static GameObject* Find(const std::string& name);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    std::string name;
    int layer = 0;
    std::string tag = "Untagged";
    Transform transform;
    RectData rect;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isTemplate() const { return template_; }
    bool survivesSceneLoad() const;
    GameObject* parent() const { return parent_; }
    GameObject* root();
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<Component*> components() const;

private:
    friend class Transform;
    friend class Component;
    friend class World;
    using CloneFn = std::unique_ptr<Component> (*)(const Component&);
    struct Slot {
        std::unique_ptr<Component> component;
        CloneFn clone = nullptr;
    };

    void attachComponent(std::unique_ptr<Component> c, CloneFn clone);
    static std::unique_ptr<GameObject> cloneTree(const GameObject& src, CloneMap& map, bool isRoot);
    void setParentRaw(GameObject* newParent, int index);  // moves ownership
    void propagateActivation(bool nowActive);
    // Recomputes the cached active-in-hierarchy state here and, where it changed, below.
    void refreshActiveInHierarchy();
    void endLifeRecursive();

    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<Slot> slots_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // activeSelf_, alive, not a template, and so every ancestor
    bool template_ = false;
    bool dontDestroyOnLoad_ = false;
};

// ---- templates ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    CloneFn clone = nullptr;
    if constexpr (std::is_copy_constructible_v<T>) {
        clone = [](const Component& src) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(src));
        };
    }
    attachComponent(std::move(c), clone);
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& s : slots_)
        if (s.component && s.component->isAlive())
            if (auto* t = dynamic_cast<T*>(s.component.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& s : slots_)
        if (s.component && s.component->isAlive())
            if (auto* t = dynamic_cast<T*>(s.component.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy() && !template_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
        if (!includeInactive && !ch->activeSelf()) continue;
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy() && !template_) return out;
    auto mine = GetComponents<T>();
    out.insert(out.end(), mine.begin(), mine.end());
    for (auto& ch : children_) {
        if (!includeInactive && !ch->activeSelf()) continue;
        auto sub = ch->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

// The live components of the scene, in the order they were added.
class World {
public:
    static const std::vector<Component*>& AllComponents();
    // A live component's place in AllComponents (the order it was added in).
    static size_t OrderOf(const Component& c) { return c.registryIndex_; }
    static const std::vector<std::unique_ptr<GameObject>>& Roots();
    static size_t ObjectCount();
    // Frame-loop phases.
    static void CallStarts();
    static void CallFixedUpdate();
    static void CallUpdate();
    static void CallLateUpdate();
    static void PurgeDestroyed();          // frees what was destroyed this frame (OnDestroy first)
    static void DestroySceneObjects();     // every root except those that survive scene loads
    static void DestroyEverything();       // scene, survivors and templates
    // The engine's own bookkeeping of the update phases: puts a live, enabled component of an
    // active object on the lists of the phases it may have (it leaves them once it is found
    // inactive, dead or lacking the callback), or notes it off them.
    static void enlist(Component& c);
    static void unlist(Component& c, uint8_t phases) { c.listed_ &= static_cast<uint8_t>(~phases); }

private:
    friend class GameObject;
    friend class Component;
    static void activate(Component& c);
    static void deactivate(Component& c);
    static void registerComponent(Component* c);
    static void unregisterComponent(Component* c);
    static void killComponent(Component& c);   // OnDisable, tasks stopped, handles emptied
};

// Switches the object on or off when the handle still holds one (an empty handle is left alone).
inline void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* g = object.get()) g->SetActive(active);
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Component* c : World::AllComponents()) {
        if (!c || !c->isAlive()) continue;
        auto* t = dynamic_cast<T*>(c);
        if (!t) continue;
        GameObject* g = c->gameObject();
        if (!g || g->isTemplate()) continue;
        if (!includeInactive && !g->activeInHierarchy()) continue;
        out.push_back(t);
    }
    return out;
}

}  // namespace engine

/*
 * Connects a component to its game object, the World lists and the task runner. transform() and
 * name() need an attached object, since they dereference it unchecked; SetEnabled and
 * StartCoroutine test for it.
 */
#include "engine/Component.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform; }
const std::string& Component::name() const { return gameObject_->name; }

bool Component::isActiveAndEnabled() const {
    return isAlive() && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Reached when a class does not override the callback, but also when an override calls up to it,
// which sets the same bit.
void Component::FixedUpdate() { lacks_ |= kLacksFixedUpdate; }
void Component::Update() { lacks_ |= kLacksUpdate; }
void Component::LateUpdate() { lacks_ |= kLacksLateUpdate; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!isAlive() || !gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) World::enlist(*this);
    if (enabled) {
        World::activate(*this);
    } else if (enabledCalled_) {
        // Cleared first, so an OnDisable that switches the component again does not run twice for
        // the same enabling.
        enabledCalled_ = false;
        OnDisable();
    }
}

TaskHandle Component::StartCoroutine(Task task) {
    if (!isAlive()) return {};
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                        (gameObject_ ? gameObject_->name : std::string()) + "' is inactive!");
        return {};
    }
    return Tasks::Start(this, std::move(task));
}

void Component::StopCoroutine(TaskHandle& handle) { handle.Stop(); }
void Component::StopAllCoroutines() { Tasks::StopAllOf(this); }

}  // namespace engine

#pragma once

#include "engine/Debug.h"
#include "engine/GameObject.h"

#include <mutex>
#include <string>
#include <string_view>

namespace engine {

namespace detail {
void RegisterSingletonReset(void (*reset)());
void ResetSingletons();

template <class T>
std::string TypeName() {
    std::string_view p = __PRETTY_FUNCTION__;  // "... [with T = ns::Name; ...]"
    auto start = p.find("T = ");
    if (start == std::string_view::npos) return "Unknown";
    start += 4;
    auto end = p.find_first_of(";]", start);
    std::string_view full = p.substr(start, end - start);
    auto colon = full.rfind("::");
    return std::string(colon == std::string_view::npos ? full : full.substr(colon + 2));
}
}  // namespace detail

// Single-instance access to a process-wide manager component.
// The first access takes the one already in the loaded scenes or creates "(singleton) <Type>",
// which survives scene loads. Once the shared object has been destroyed (as when the
// application quits), it is never made again and every access returns nullptr.
template <class T>
class Singleton {
public:
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        State& s = state();
        if (s.destroyed || (s.had && !s.instance)) {
            s.destroyed = true;
            Debug::LogWarning("[Singleton] Instance '" + detail::TypeName<T>() +
                              "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        if (T* live = s.instance.get()) return live;

        auto found = GameObject::FindObjectsOfType<T>(true);
        if (found.size() > 1) {
            Debug::LogError(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopenning "
                "the scene might fix it.");
            remember(found.front());
            return found.front();
        }
        if (!found.empty()) {
            remember(found.front());
            Debug::Log("[Singleton] Using instance already created: " + found.front()->gameObject()->name);
            return found.front();
        }
        GameObject* holder = GameObject::Create("(singleton) " + detail::TypeName<T>());
        GameObject::DontDestroyOnLoad(holder);
        T* made = holder->AddComponent<T>();
        remember(made);
        Debug::Log("[Singleton] An instance of " + detail::TypeName<T>() + " is needed in the scene, so '" +
                   holder->name + "' was created with DontDestroyOnLoad.");
        return made;
    }

    // Whether an instance is alive now (never creates one).
    static bool Exists() {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        return state().instance.get() != nullptr;
    }

private:
    struct State {
        Ref<T> instance;
        bool had = false;
        bool destroyed = false;
        bool registered = false;
    };
    static State& state() {
        static State s;
        return s;
    }
    static std::recursive_mutex& mutex() {
        static std::recursive_mutex m;
        return m;
    }
    static void remember(T* t) {
        State& s = state();
        s.instance = Ref<T>(t);
        s.had = true;
        if (!s.registered) {
            s.registered = true;
            detail::RegisterSingletonReset(&Singleton<T>::reset);
        }
    }
    static void reset() {
        State& s = state();
        s.instance.reset();
        s.had = false;
        s.destroyed = false;
    }
};

}  // namespace engine

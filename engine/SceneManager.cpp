/*
 * Keeps scene builders, listeners and the load request in one shared state. LoadScene only notes a
 * known name; ProcessPendingLoad later destroys the old objects, switches the active scene, runs
 * the builder and then tells the listeners, so they see a built scene.
 */
#include "engine/SceneManager.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"

#include <map>

namespace engine {
namespace {
struct Scenes {
    std::map<std::string, SceneManager::Builder> builders;
    std::map<int, SceneManager::LoadedListener> listeners;
    int nextId = 1;
    Scene active;
    std::string pending;
    bool hasPending = false;
};
Scenes& scenes() {
    static Scenes s;
    return s;
}
}  // namespace

void SceneManager::RegisterScene(const std::string& name, Builder builder) { scenes().builders[name] = std::move(builder); }
bool SceneManager::HasScene(const std::string& name) { return scenes().builders.count(name) != 0; }

void SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    // One slot, not a queue: of two requests made before the load is processed, only the later
    // takes effect.
    scenes().pending = name;
    scenes().hasPending = true;
}

Scene SceneManager::GetActiveScene() { return scenes().active; }
bool SceneManager::IsLoadPending() { return scenes().hasPending; }

int SceneManager::AddSceneLoadedListener(LoadedListener l) {
    int id = scenes().nextId++;
    scenes().listeners.emplace(id, std::move(l));
    return id;
}
void SceneManager::RemoveSceneLoadedListener(int id) { scenes().listeners.erase(id); }

bool SceneManager::ProcessPendingLoad() {
    auto& s = scenes();
    if (!s.hasPending) return false;
    std::string name = s.pending;
    // Cleared before any builder or listener runs, so a LoadScene call from one of them stays
    // pending for the next ProcessPendingLoad.
    s.hasPending = false;
    World::DestroySceneObjects();
    s.active = Scene{name};
    auto it = s.builders.find(name);
    if (it != s.builders.end() && it->second) it->second();
    // A copy, because listeners may add or remove listeners while being called.
    auto listeners = s.listeners;
    for (auto& [id, l] : listeners)
        if (l) l(s.active);
    return true;
}

void SceneManager::Reset() { scenes() = Scenes{}; }

}  // namespace engine

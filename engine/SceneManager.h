#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct Scene {
    std::string name;
    bool isValid() const { return !name.empty(); }
};

// Scenes by name. A builder creates the scene's objects; LoadScene takes effect at the end
// of the frame: every object not marked to survive scene loads is destroyed, then the builder runs.
class SceneManager {
public:
    using Builder = std::function<void()>;
    using LoadedListener = std::function<void(const Scene&)>;

    static void RegisterScene(const std::string& name, Builder builder);
    static bool HasScene(const std::string& name);
    static void LoadScene(const std::string& name);
    static Scene GetActiveScene();
    static bool IsLoadPending();
    static int AddSceneLoadedListener(LoadedListener listener);
    static void RemoveSceneLoadedListener(int id);

    // Frame loop: performs a requested load. Returns whether a scene was loaded.
    static bool ProcessPendingLoad();
    static void Reset();  // forgets scenes, listeners and the active scene
};

}  // namespace engine

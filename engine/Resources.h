#pragma once

#include "engine/AudioClip.h"

#include <cstdint>
#include <filesystem>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// Read-only assets by path relative to Application::resourcesPath(), written with "/" and
// usually without extension: "Localization/LangString_en" finds "Localization/LangString_en.xml".
// An exact file name wins; otherwise the first file (in name order) of that folder whose name
// without extension matches. Absolute paths and ".." are refused (nothing is found).
//
// Templates (prefabs) are registered by path by the scene-content builders and loaded by path.
class Resources {
public:
    static std::optional<std::filesystem::path> Find(const std::string& path);
    static bool Exists(const std::string& path) { return Find(path).has_value(); }
    // A resource larger than maxBytes is not loaded (none of ours comes near the default).
    static constexpr std::size_t kMaxResourceBytes = 64u << 20;
    static std::optional<std::string> LoadText(const std::string& path, std::size_t maxBytes = kMaxResourceBytes);
    static std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path,
                                                         std::size_t maxBytes = kMaxResourceBytes);
    // A clip named after the file, when the file exists.
    static std::optional<AudioClip> LoadAudioClip(const std::string& path);

    static void RegisterTemplate(const std::string& path, GameObject* original);
    static void UnregisterTemplate(const std::string& path);
    // The registered template, or nullptr when none is registered or it has been destroyed.
    static GameObject* Load(const std::string& path);
    static void ClearTemplates();

    // Asks to release assets no longer used. Nothing is cached headless; the requests are counted.
    static void UnloadUnusedAssets();
    static int unloadRequests();

    static void Reset();  // forgets the templates and the request count (files stay)
};

}  // namespace engine

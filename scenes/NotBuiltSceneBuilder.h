#pragma once

#include <string>
#include <vector>

// A screen for a scene whose content is not built yet: it names the scene that would come and
// says plainly that it is not built. Nothing else happens in it.
class NotBuiltSceneBuilder {
public:
    static void Build(const std::string& sceneName);
    // Registers the screen for each of the names that has no scene yet.
    static void RegisterWhereMissing(const std::vector<std::string>& sceneNames);
};

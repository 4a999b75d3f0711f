#pragma once

#include <string>
#include <vector>

// Every scene of the game by name, registered with the engine's scene manager.
class Scenes {
public:
    // Registers every scene builder; registering again replaces the builders.
    static void RegisterAll();
    // The names RegisterAll registers, in order.
    static const std::vector<std::string>& Names();
};

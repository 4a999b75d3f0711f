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

    // Puts a stage definition into the question cache as question questionId, with a checksum
    // record that makes the cached copy current, so the game scene plays it without a server
    // (the developer and headless entries). False when the cache file cannot be written.
    static bool CacheStageAsQuestion(int questionId, const std::string& stageText);
};

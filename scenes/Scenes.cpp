#include "scenes/Scenes.h"

#include "engine/SceneManager.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/ResultPanelBuilder.h"

const std::vector<std::string>& Scenes::Names() {
    static const std::vector<std::string> names{GameSceneBuilder::kSceneName};
    return names;
}

void Scenes::RegisterAll() {
    // The parts other screens add to the game scene.
    GameSceneBuilder::ClearParts();
    GameSceneBuilder::AddPart(&ResultPanelBuilder::AddTo);
    engine::SceneManager::RegisterScene(GameSceneBuilder::kSceneName, [] { GameSceneBuilder::Build(); });
}

// A start of the game reduced to its content bootstrap, for the crash-safety test: it runs
// the bootstrap of the learning-centre edition on the given folders and says on standard
// output when it starts ("S") and how it ended ("E" success, "F" failure).
//
//   storage_bootstrap_child <persistent folder> <streaming folder> <preferences file>

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "storage/StreamingAssetsHandler.h"

#include <optional>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    engine::Application::SetPersistentDataPath(argv[1]);
    engine::Application::SetStreamingAssetsPath(argv[2]);
    engine::Preferences::Open(argv[3]);
    GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
    if (::write(1, "S", 1) != 1) return 2;
    auto* holder = engine::GameObject::Create("StreamingAssets");
    std::optional<bool> result;
    holder->AddComponent<StreamingAssetsHandler>()->HandleStreamingAssets([&result](bool ok) { result = ok; });
    engine::Engine::RunUntil([&] { return result.has_value(); }, 30);
    engine::Preferences::Save();
    const bool ok = result.value_or(false);
    if (::write(1, ok ? "E" : "F", 1) != 1) return 2;
    return ok ? 0 : 1;
}

#include "scenes/Scenes.h"

#include "model/GameDataCtx.h"
#include "classroom/LCLevelManager.h"
#include "core/StageMapManager.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "net/APICallHandler.h"
#include "scenes/CollaborationPanelBuilder.h"
#include "scenes/GameConfigSceneBuilder.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/LoginSceneBuilder.h"
#include "scenes/VerifyAppData.h"
#include "scenes/VerifyAppDataSceneBuilder.h"
#include "scenes/LevelMapSceneBuilder.h"
#include "scenes/LearningCenterLevelSceneBuilder.h"
#include "scenes/ResultPanelBuilder.h"
#include "scenes/ShellTemplates.h"
#include "scenes/StageMapSceneBuilder.h"
#include "scenes/TutorialPanelBuilder.h"
#include "shell/GeneralLoadingScreen.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

const std::vector<std::string>& Scenes::Names() {
    static const std::vector<std::string> names{GameConfigSceneBuilder::kSceneName, GameSceneBuilder::kSceneName,
                                                LoginSceneBuilder::kSceneName, VerifyAppData::kSceneName,
                                                VerifyAppData::kKestrinSceneName,
                                                LevelMapSceneBuilder::kSceneName, StageMapSceneBuilder::kSceneName,
                                                LearningCenterLevelSceneBuilder::kSceneName};
    return names;
}

void Scenes::RegisterAll() {
    // The account's learning-centre catalogue and status, and the game scene's way to it.
    LCLevelManager::Install();
    // The parts other screens add to the game scene.
    GameSceneBuilder::ClearParts();
    GameSceneBuilder::AddPart(&ResultPanelBuilder::AddTo);
    // The collaborative pieces (players, waiting, pause and observer menus), over the result panel.
    GameSceneBuilder::AddPart(&CollaborationPanelBuilder::AddTo);
    // The loading screen covers the scene until the stage is up.
    GameSceneBuilder::AddPart([](GameScene& scene) { scene.loadingScreen = ShellTemplates::AddGeneralLoadingScreen(); });
    // The tutorial text panel of the guided stages.
    GameSceneBuilder::AddPart(&TutorialPanelBuilder::AddTo);
    engine::SceneManager::RegisterScene(GameSceneBuilder::kSceneName, [] {
        ShellTemplates::RegisterAll();
        GameSceneBuilder::Build();
    });
    engine::SceneManager::RegisterScene(GameConfigSceneBuilder::kSceneName, [] {
        ShellTemplates::RegisterAll();
        GameConfigSceneBuilder::Build();
    });
    // The start-up screens of the three editions.
    engine::SceneManager::RegisterScene(LoginSceneBuilder::kSceneName, [] {
        ShellTemplates::RegisterAll();
        LoginSceneBuilder::Build();
    });
    for (const char* name : {VerifyAppData::kSceneName, VerifyAppData::kKestrinSceneName})
        engine::SceneManager::RegisterScene(name, [name] {
            ShellTemplates::RegisterAll();
            VerifyAppDataSceneBuilder::Build(name);
        });
    // The level list and the chapter pages.
    engine::SceneManager::RegisterScene(LevelMapSceneBuilder::kSceneName, [] { LevelMapSceneBuilder::Build(); });
    engine::SceneManager::RegisterScene(StageMapSceneBuilder::kSceneName, [] { StageMapSceneBuilder::Build(); });
    // The learning centre's level screen.
    engine::SceneManager::RegisterScene(LearningCenterLevelSceneBuilder::kSceneName, [] { LearningCenterLevelSceneBuilder::Build(); });
}

bool Scenes::CacheStageAsQuestion(int questionId, const std::string& stageText) {
    const std::filesystem::path file = StageMapManager::QuestionCachePath(questionId);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << stageText;
    if (!out) return false;
    // Any text that changes with the stage will do as its checksum.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : stageText) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    std::ostringstream checksum;
    checksum << "local-" << std::hex << hash;
    engine::Singleton<APICallHandler>::Instance()->InsertChecksum(questionId, checksum.str());
    GameDataCtx::chosenChecksum = checksum.str();
    return true;
}

#include "app/desktop/StageSession.h"

#include "app/RunFolders.h"
#include "app/local/NoServerAccount.h"

#include "core/BaseCrystalAndWater.h"
#include "model/MapDataInfo.h"

#include "model/GameDataCtx.h"
#include "core/StageMapManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "shell/BackgroundSoundManager.h"
#include "shell/SoundManager.h"
#include "net/AccountManager.h"
#include "scenes/GameConfigSceneManager.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/NotBuiltSceneBuilder.h"
#include "scenes/Scenes.h"
#include "config/LangType.h"
#include "shell/LanguageManager.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace {

// The scenes a play of a stage file can lead to; reaching one ends the play.
const char* const kMenuScenes[] = {"GameConfig", "Login", "VerifyAppData", "VerifyAppData_RYX", "LevelMap", "StageMap",
                                   "LearningCenterLevel"};

}  // namespace

std::optional<int> StageSession::LanguageOf(const std::string& code) {
    if (code == "en") return static_cast<int>(LangType::English);
    if (code == "tc") return static_cast<int>(LangType::TraditionalChinese);
    if (code == "sc") return static_cast<int>(LangType::SimplifiedChinese);
    if (code == "es") return static_cast<int>(LangType::Spanish);
    if (code == "th") return static_cast<int>(LangType::Thai);
    return std::nullopt;
}

StageSession::StageSession(const Options& o) : previousPersistent_(engine::Application::persistentDataPath()) {
    GameDataCtx::ResetToStartValues();
    if (o.dataDir) {
        folder_ = *o.dataDir;
        std::error_code ec;
        fs::create_directories(folder_, ec);
        if (!fs::is_directory(folder_)) {
            error_ = "the data folder " + folder_.string() + " cannot be made";
            return;
        }
    } else {
        folder_ = runfolders::Make("velmora-desktop-");
        temporary_ = true;
        if (folder_.empty()) {
            error_ = "no temporary data folder can be made";
            return;
        }
    }
    engine::Application::SetPersistentDataPath(folder_);
    engine::Preferences::Open(folder_ / "preferences.json");
    if (o.language) engine::Preferences::SetInt("SETTING_LANG", *o.language);
    if (o.stageText.empty()) {
        // The start of the game: the configuration scene chooses everything else.
        if (o.language) engine::Singleton<LanguageManager>::Instance()->SetLang(static_cast<LangType>(*o.language));
        return;
    }

    // The player of the chosen stage, alone.
    if (o.noServer) NoServerAccount::Install();
    auto* account = engine::Singleton<AccountManager>::Instance();
    account->SetChosenStageId(o.questionId);
    account->SetChosenStageNum(1);
    account->SetChosenLevelKey(o.levelKey);
    account->SetPlayerNumber(0);
    account->SetRoomId("null");
    if (account->DisplayName().empty()) account->SetDisplayName("Guest");
    GameDataCtx::isSinglePlayer = true;
    GameDataCtx::isShowTutorial = o.tutorial;
    if (o.language) engine::Singleton<LanguageManager>::Instance()->SetLang(static_cast<LangType>(*o.language));

    // The stage is played from the question cache, as a question whose cached copy is current.
    if (!Scenes::CacheStageAsQuestion(o.questionId, o.stageText)) {
        error_ = "the stage cannot be written to " + (folder_ / "Questions").string();
        return;
    }
    try {
        frame_ = FrameOf(o.stageText);
    } catch (const std::exception&) {
        // A stage that does not parse fails later, where the game reads it.
    }
}

StageSession::~StageSession() {
    if (listener_ >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener_);
    engine::Engine::Reset();
    engine::Preferences::Close();
    GameDataCtx::ResetToStartValues();
    engine::Application::SetPersistentDataPath(previousPersistent_);
    if (temporary_ && !folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

StageSession::Frame StageSession::FrameOf(const std::string& stageText) {
    Frame f;
    MapDataInfo map = MapDataInfo::Parse(stageText);
    if (map.GetStageFloor().empty()) return f;
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const MapTileInfo& tile : map.GetStageFloor()) {
        engine::Vector3 p = StageMapManager::ScenePosition(tile.position);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    f.centre = {(x0 + x1) * 0.5f, 0, (z0 + z1) * 0.5f};
    // The map shares the screen with the palette and the panels: about a third of its width and
    // two thirds of its height stay free for it (a 60 degree camera looking down at 45 degrees).
    const float wide = (x1 - x0 + 1.6f) / 0.6f, deep = (z1 - z0 + 1.6f) * 0.707f / 0.78f;
    f.distance = std::max({7.5f, wide, deep});
    // The free part of the screen lies a little right of its middle: look a little left of the map.
    f.centre.x -= 0.1f * f.distance;
    return f;
}

void StageSession::OpenGameScene() {
    Scenes::RegisterAll();
    // The camera of single-player play looks at the middle of this stage, and the planet base
    // stands under it, whatever corner of the grid the stage was drawn in.
    if (frame_) {
        Frame f = *frame_;
        GameSceneBuilder::AddPart([f](GameScene& scene) {
            StageMapManager* map = scene.stageMap;
            if (!map || map->cameraPosition.size() < 5 || map->cameraRotation.size() < 5) return;
            const float pitch = map->cameraRotation[4].x * 3.14159265f / 180.0f;
            map->cameraPosition[4] = {f.centre.x, f.distance * std::sin(pitch), f.centre.z - f.distance * std::cos(pitch)};
            map->cameraRotation[4].y = 0;
            for (BaseCrystalAndWater* base : {map->levelOneBase.get(), map->levelTwoBase.get()})
                if (base) base->gameObject()->transform.localPosition = {f.centre.x, -1.0f, f.centre.z};
        });
    }
    // A stage played straight from its file has no menus to go back to.
    for (const char* name : kMenuScenes) engine::SceneManager::RegisterScene(name, [this] { left_ = true; });
    // As the start-up screens would: the stored sound switches, then the music.
    engine::Singleton<SoundManager>::Instance()->StartSoundManager();
    engine::Singleton<BackgroundSoundManager>::Instance()->StartBackgroundSoundManager();
    engine::SceneManager::LoadScene(GameSceneBuilder::kSceneName);
}

void StageSession::OpenStartScene() {
    Scenes::RegisterAll();
    // The screens after the start-up ones that are not built yet each say so.
    NotBuiltSceneBuilder::RegisterWhereMissing({"LevelMap", "StageMap", "LearningCenterLevel"});
    engine::Singleton<SoundManager>::Instance()->StartSoundManager();
    engine::SceneManager::LoadScene(GameConfigSceneManager::kSceneName);
}

bool StageSession::StageReady() { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); }

#pragma once

// A small game scene for the stage result: a CommandManager with real panels (programs in the
// command notation), the star conditions, and the stage result's own scene content (energy bar,
// result panel, pause panel, loading canvas, win effects) as the game scene builds it. The
// account is a stand-in whose server calls answer as each test scripts them; the other scenes
// are empty so that leaving the stage can be watched.

#include "core/ProgramBuilder.h"

#include "config/GameConfig.h"
#include "model/GameDataCtx.h"
#include "core/StarConditionManager.h"
#include "editor/CommandManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "model/EntireTrial.h"
#include "progression/LCStageInfo.h"
#include "progression/ResultPanel.h"
#include "progression/StageResult.h"
#include "scenes/ResultPanelBuilder.h"
#include "shell/GameSetting.h"
#include "shell/LanguageManager.h"
#include "shell/LoadingOverlay.h"
#include "telemetry/Log.h"
#include "telemetry/PLLogManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace result_test {

using engine::GameObject;
using ErrorType = AccountManager::ErrorType;

inline std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("VELMORA_SOURCE_DIR"); dir && *dir) return dir;
    return VELMORA_SOURCE_DIR;
}

// How the stand-in account answers one request: after `after` seconds (the next frame for 0),
// success, or failure of the given type.
struct Reply {
    bool succeed = true;
    float after = 0;
    ErrorType error = ErrorType::NetworkError;

    static Reply Success(float after = 0) { return {true, after, ErrorType::None}; }
    static Reply Failure(ErrorType type, float after = 0) { return {false, after, type}; }
};

class ScriptedAccount : public AccountManager {
public:
    std::deque<Reply> resultReplies;  // one per send; the default once they are used up
    Reply defaultReply = Reply::Success();
    int nextResultId = 500;

    struct SentResult {
        EntireTrial trial;
        float time;
    };
    std::vector<SentResult> sentResults;
    std::vector<std::pair<int, std::string>> sentDifficulties;  // result id, difficulty
    std::vector<std::string> teacherRequests;                   // room ids
    std::string teacherAnswer;

    void SendResultToServer(const EntireTrial& entireTrial, std::function<void()> onSuccess,
                            OnFailure onFailure) override {
        sentResults.push_back({entireTrial, engine::Time::time()});
        Reply reply = Next();
        int id = nextResultId++;
        StartCoroutine(Answer(reply, [this, id, onSuccess] {
            SetResultId(id);
            if (onSuccess) onSuccess();
        }, std::move(onFailure)));
    }

    void SendDifficultyToServer(int resultId, const std::string& difficulty, std::function<void()> onSuccess,
                                OnFailure onFailure) override {
        sentDifficulties.emplace_back(resultId, difficulty);
        Reply reply = Next();
        StartCoroutine(Answer(reply, [this, onSuccess] {
            SetResultId(0);
            if (onSuccess) onSuccess();
        }, std::move(onFailure)));
    }

    void GetTeacherAssignedQuestions(const std::string& roomId, std::function<void(const std::string&)> onSuccess,
                                     OnFailure onFailure) override {
        teacherRequests.push_back(roomId);
        Reply reply = Next();
        std::string answer = teacherAnswer;
        StartCoroutine(Answer(reply, [onSuccess, answer] {
            if (onSuccess) onSuccess(answer);
        }, std::move(onFailure)));
    }

private:
    Reply Next() {
        if (resultReplies.empty()) return defaultReply;
        Reply r = resultReplies.front();
        resultReplies.pop_front();
        return r;
    }

    engine::Task Answer(Reply reply, std::function<void()> onSuccess, OnFailure onFailure) {
        if (reply.after > 0) co_await engine::WaitForSeconds(reply.after);
        else co_await engine::NextFrame();
        if (reply.succeed) onSuccess();
        else GeneralErrorAction(reply.error, onFailure);
    }
};

class ResultTest : public ::testing::Test {
protected:
    ScriptedAccount* account = nullptr;
    std::unique_ptr<ProgramBuilder> program;
    CommandManager* cm = nullptr;
    StarConditionManager* conditions = nullptr;
    ResultPanelScene scene;
    StageResult* result = nullptr;
    ResultPanel* panel = nullptr;
    std::vector<std::string> loadedScenes;

    void SetUp() override {
        ResetWorld();
        engine::Application::SetResourcesPath(SourceDir() / "assets" / "resources");
        GameSetting::SetSystemLanguage("en_US");
        GameConfig::SetGameMode(GameConfigEnum::GameMode::Kestrin);

        GameObject* holder = GameObject::Create("Account");
        GameObject::DontDestroyOnLoad(holder);
        AccountManager* made = MakeAccount(holder);
        account = dynamic_cast<ScriptedAccount*>(made);
        ASSERT_EQ(engine::Singleton<AccountManager>::Instance(), made);
        made->SetUserId(42);
        made->SetChosenStageId(301);
        made->SetChosenStageNum(7);
        made->SetChosenLevelKey(1);

        for (const char* name : {"StageMap", "LevelMap", "LearningCenterLevel", "GameScene"})
            engine::SceneManager::RegisterScene(name, [] {});
        engine::SceneManager::AddSceneLoadedListener(
            [this](const engine::Scene& s) { loadedScenes.push_back(s.name); });
    }

    // Whether a log record holds the text.
    static bool HasLog(const std::string& text) {
        for (const auto& record : Log::Instance().GetAllLogs())
            if (record.message.find(text) != std::string::npos) return true;
        return false;
    }

    // The account of the case: by default one whose answers the case scripts.
    virtual AccountManager* MakeAccount(GameObject* holder) { return holder->AddComponent<ScriptedAccount>(); }

    void TearDown() override {
        program.reset();
        ResetWorld();
        GameSetting::SetSystemLanguage(std::nullopt);
    }

    static void ResetWorld() {
        engine::Engine::Reset();
        engine::SceneManager::Reset();
        engine::Preferences::DeleteAll();
        Log::Instance().Clear();
        LanguageManager::onLangChangeEvent.Clear();
        GameDataCtx::ResetToStartValues();
        LCStageCatalogue::Reset();
    }

    // The scene: the program's panels, the star conditions of the stage, the stage result's
    // content; then one frame so that everything has started. crystalsInMap is what the map
    // builder would report.
    void BuildScene(int crystalsInMap, const std::string& starCondition = "{}") {
        program = std::make_unique<ProgramBuilder>();
        cm = &program->manager();
        conditions = GameObject::Create("StarConditionManager")->AddComponent<StarConditionManager>();
        conditions->SetStarCondition(starCondition);
        scene = ResultPanelBuilder::Build({});
        result = scene.stageResult;
        panel = scene.resultPanel;
        result->totalStarsInMap = crystalsInMap;
        result->SetTotalNumberOfGoodCrystal(0);
        engine::Engine::Frame();
    }

    void SetProgram(const std::string& notation) {
        program->Build(Panel::MainPanel, notation);
        cm->RecountAllPanels();
    }

    // The robot reaching the flag after `collected` good crystals.
    void Win(int collected = 0) {
        for (int i = 0; i < collected; ++i) result->AddStarCollect();
        result->EndPointReached();
    }

    static void Run(float seconds) { engine::Engine::RunFor(seconds); }
    static bool RunUntil(const std::function<bool()>& predicate, float maxSeconds) {
        return engine::Engine::RunUntil(predicate, maxSeconds);
    }

    static GameObject* Popup() { return GameObject::Find("LCGeneralPopupCanvas(Clone)"); }
    static void PressPopupButton() {
        GameObject* popup = Popup();
        ASSERT_NE(popup, nullptr);
        auto* button = popup->GetComponentInChildren<engine::Button>();
        ASSERT_NE(button, nullptr);
        engine::Input::Click(button->gameObject());
        engine::Engine::Frame();
    }
    // A finger tap on a button, handled in the next frame.
    static void Tap(GameObject* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy()) << button->name;
        engine::Input::Click(button);
        engine::Engine::Frame();
    }

    // False once the scene (and with it the overlay) is gone.
    static bool LoadingShown() { return LoadingOverlay::IsShown(); }

    std::vector<std::string> Trackers() const {
        std::vector<std::string> names;
        if (auto* log = engine::Singleton<PLLogManager>::Instance())
            for (const auto& e : log->loggedEvents()) names.push_back(e.name);
        return names;
    }

    ResultTrialsJSON SentTrials(size_t index) const {
        return ResultTrialsJSON::FromJsonText(account->sentResults.at(index).trial.trials_json).value();
    }
};

}  // namespace result_test

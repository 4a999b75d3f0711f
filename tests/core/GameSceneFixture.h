#pragma once

// The real game scene ("GameScene", as the scene registry builds it) with a stage served the
// way the game gets it: from the question cache or from the server through the API client's
// transport, which a test may answer like the server would.

#include "model/GameDataCtx.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "progression/StageResult.h"
#include "scenes/Scenes.h"
#include "support/GameState.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scene_test {

using testsupport::SourceDir;

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string ContentStage(const std::string& name) { return ReadText(SourceDir() / "content" / name); }

class GameSceneTest : public ::testing::Test {
protected:
    static constexpr int kQuestion = 9100;  // no tutorial script or hook uses it

    testsupport::PersistentDataDir dataDir{"velmora-scene-test"};  // the game's data folder for the case
    AccountManager* account = nullptr;
    APICallHandler* api = nullptr;
    int serverAnswers = 0;  // requests the test's server answered

    void SetUp() override {
        testsupport::ResetGameState();
        account = engine::Singleton<AccountManager>::Instance();
        api = engine::Singleton<APICallHandler>::Instance();
        account->SetChosenStageId(kQuestion);
        account->SetChosenStageNum(1);
        account->SetChosenLevelKey(1);
        account->SetRoomId("null");
        Scenes::RegisterAll();
    }

    void TearDown() override { testsupport::ResetGameState(); }

    // The server answers the question request with this stage definition.
    void ServeStage(const std::string& definition) {
        api->SetTransport([this, definition](const APIRequest& request, APICallHandler::OnSuccess ok,
                                             APICallHandler::OnFailure) {
            ASSERT_EQ(request.path, "question/detail");
            ++serverAnswers;
            ServerResponse response;
            response.statusCode = 200;
            response.setServerResponse(R"({"success":true,"result":)" + definition + "}");
            ok(response);
        });
    }
    // The server answers every request with this body.
    void ServeBody(const std::string& body) {
        api->SetTransport([this, body](const APIRequest&, APICallHandler::OnSuccess ok, APICallHandler::OnFailure) {
            ++serverAnswers;
            ServerResponse response;
            response.setServerResponse(body);
            ok(response);
        });
    }

    // Puts a current cached copy of the stage in place, as an earlier play would have left it.
    void CacheStage(const std::string& definition, const std::string& checksum, int question = kQuestion) {
        std::filesystem::create_directories(dataDir / "Questions");
        std::ofstream(StageMapManager::QuestionCachePath(question), std::ios::binary) << definition;
        if (api->GetChecksumByQuestionId(question).empty())
            api->InsertChecksum(question, checksum);
        else
            api->UpdateChecksumById(question, checksum);
        GameDataCtx::chosenChecksum = checksum;
    }

    // Loads the game scene and runs it until the stage is set up (false when it never is).
    bool LoadGameScene(float maxSeconds = 5) {
        engine::SceneManager::LoadScene("GameScene");
        engine::Engine::Frame();  // the load happens at the end of this frame
        return engine::Engine::RunUntil(
            [] { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); }, maxSeconds);
    }

    StageMapManager& map() const { return *StageMapManager::instance; }
    CommandManager& cm() const { return *CommandManager::instance; }
    StageResult& result() const { return *StageResult::instance; }

    std::filesystem::path CacheFile() const { return dataDir / "Questions" / ("question_" + std::to_string(kQuestion) + ".json"); }

    static engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }
};

}  // namespace scene_test

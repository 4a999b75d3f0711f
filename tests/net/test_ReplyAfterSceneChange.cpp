// A server reply that arrives after the scene that asked for it is gone reaches the account
// (process-wide) and stops there: nothing of the old scene is touched, nothing crashes.

#include "NetFixture.h"

#include "core/StageMapManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/Scenes.h"

namespace nettest {
namespace {

// Leaves for another scene in the very frame the game scene asks the server for its stage, so
// the answer (delivered on a later frame at the earliest) finds the scene gone.
class LeaveWhenAsked : public engine::Component {
public:
    APICallHandler* api = nullptr;
    bool left = false;
    void LateUpdate() override {
        if (left || !api) return;
        for (const APIRequest& sent : api->sentRequests())
            if (sent.path == "question/detail") {
                engine::SceneManager::LoadScene("Elsewhere");
                left = true;
            }
    }
};

class ReplyAfterSceneChangeTest : public NetTest {
protected:
    void SetUp() override { SetUpEdition(GameConfigEnum::GameMode::ZUDA); }
};

TEST_F(ReplyAfterSceneChangeTest, TheStageAnswerAfterTheGameSceneIsGoneIsDropped) {
    LogInAsGuest();
    const int question = 1001;
    account->SetChosenStageId(question);
    account->SetChosenStageNum(1);
    account->SetChosenLevelKey(1);
    account->SetRoomId("null");
    GameDataCtx::isSinglePlayer = true;
    GameDataCtx::isShowTutorial = false;
    Scenes::RegisterAll();
    bool elsewhere = false;
    engine::SceneManager::RegisterScene("Elsewhere", [&elsewhere] { elsewhere = true; });
    engine::GameObject* holder = engine::GameObject::Create("Leaver");
    engine::GameObject::DontDestroyOnLoad(holder);
    auto* leaver = holder->AddComponent<LeaveWhenAsked>();
    leaver->api = api;

    engine::SceneManager::LoadScene(GameSceneBuilder::kSceneName);
    ASSERT_TRUE(PumpUntil([&] { return leaver->left; }, 10.0)) << "the game scene never asked for its stage";
    engine::Engine::Frame();
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(StageMapManager::instance, nullptr);

    // The answer arrives and is taken by the account; the scene's callback is not called.
    ASSERT_TRUE(PumpUntil([] { return Logged("GetQuestionDetails Success."); }, 10.0)) << AllLogs();
    engine::Engine::RunFrames(10);
    EXPECT_FALSE(std::filesystem::exists(StageMapManager::QuestionCachePath(question)))
        << "the stage was set up (and cached) by a scene that is gone";
    EXPECT_EQ(StageMapManager::instance, nullptr);
}

}  // namespace
}  // namespace nettest

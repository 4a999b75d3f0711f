// The game scene's loading screen: over the scene until the stage is up, and its token-invalid
// view when the server says the login token has expired while the stage loads.

#include "core/GameSceneFixture.h"

#include "engine/Input.h"
#include "engine/UISelectable.h"
#include "shell/GeneralLoadingScreen.h"

namespace {

using scene_test::GameSceneTest;

TEST_F(GameSceneTest, TheLoadingScreenCoversTheSceneUntilTheStageIsUp) {
    CacheStage(scene_test::ContentStage("stage_01_first_steps.json"), "c1");
    engine::SceneManager::LoadScene("GameScene");
    engine::Engine::Frame();
    ASSERT_NE(GeneralLoadingScreen::instance, nullptr);
    EXPECT_TRUE(GeneralLoadingScreen::instance->canvas->activeInHierarchy());
    ASSERT_TRUE(engine::Engine::RunUntil([] { return StageMapManager::instance->IsStageReady(); }, 5));
    EXPECT_FALSE(GeneralLoadingScreen::instance->canvas->activeSelf());
    EXPECT_FALSE(GeneralLoadingScreen::instance->tokenCanvas->activeSelf());
}

TEST_F(GameSceneTest, AnExpiredTokenWhileTheStageLoadsShowsTheTokenInvalidView) {
    ServeBody(R"({"success":false,"errors":{"code":401,"message":"Token expired"}})");
    std::vector<std::string> loaded;
    engine::SceneManager::RegisterScene("Login", [&loaded] { loaded.push_back("Login"); });
    EXPECT_FALSE(LoadGameScene(2));  // the stage never comes
    EXPECT_EQ(serverAnswers, 1);
    GeneralLoadingScreen* screen = GeneralLoadingScreen::instance;
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->tokenCanvas->activeInHierarchy());
    EXPECT_EQ(screen->tokenHeaderText->text, "請登入");  // the ZUDA edition's root language
    EXPECT_FALSE(Find("GeneralErrorMessage") && Find("GeneralErrorMessage")->activeInHierarchy());

    engine::GameObject* confirm = screen->confirmButtonText->gameObject()->parent();
    ASSERT_NE(confirm->GetComponent<engine::Button>(), nullptr);
    engine::Input::Click(confirm);
    engine::Engine::RunFrames(2);
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});
}

}  // namespace

// The learning centre's introduction: six texts one close at a time, the login panel after the
// last, the settings button lifted over the overlay for its text, and never again on the device.

#include "support/EngineState.h"

#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "scenes/TutorialPanelBuilder.h"
#include "shell/GameSetting.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "telemetry/MicroBehaviourManager.h"
#include "tutorial/LearningCenterTutorialManager.h"
#include "tutorial/TutorialManager.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;

// Drives the introduction through a real scene load: Enter loads the registered scene, whose
// callback Build makes the text panel, a small screen and the introduction, then hands the
// introduction its objects and the login callback. From there a test alternates Typed, which lets
// the text finish, with Close, which clicks the close button. Each load runs Build again and
// replaces the pointers held here, so nothing read from them before an Enter may be kept after it.
// The login counter is not reset by Build and so counts over all loads of one test.
class LearningCenterIntroductionTest : public ::testing::Test {
protected:
    TutorialManager* panel = nullptr;
    LearningCenterTutorialManager* intro = nullptr;
    GameObject* settingsButton = nullptr;
    GameObject* settingsParent = nullptr;
    GameObject* overlayParent = nullptr;
    int loginPanelOpened = 0;

    void SetUp() override {
        testsupport::ResetEngineState();
        GameDataCtx::ResetToStartValues();
        engine::Application::SetResourcesPath(testsupport::SourceDir() / "assets" / "resources");
        GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
        GameSetting::SetLanguage(LangType::English);
        // Build runs as the scene's content, so panel and intro stay null until the first Enter.
        engine::SceneManager::RegisterScene("LearningCenterLevel", [this] { Build(); });
    }
    void TearDown() override {
        GameDataCtx::ResetToStartValues();
        testsupport::ResetEngineState();
    }
    // The level screen's part of it: the text panel, the settings button and the introduction.
    void Build() {
        panel = TutorialPanelBuilder::Build();
        GameObject* screen = GameObject::Create("LevelScreen");
        settingsParent = GameObject::Create("TopBar", screen);
        // Four siblings come first, so the settings button starts at index 4 and a change of its
        // place in the bar can be seen.
        for (int i = 0; i < 4; ++i) GameObject::Create("Item" + std::to_string(i), settingsParent);
        settingsButton = GameObject::Create("SettingsButton", settingsParent);
        // The button and the overlay parent have different offsets on purpose. A move that kept
        // the local position would put the button at x = 40 + 5 = 45 and fail the check for 40.
        settingsButton->transform.localPosition = {40, 20, 0};
        overlayParent = GameObject::Create("AboveOverlay", screen);
        overlayParent->transform.localPosition = {5, 5, 0};
        intro = GameObject::Create("LearningCenterTutorialManager")->AddComponent<LearningCenterTutorialManager>();
        intro->settingsButton = settingsButton;
        intro->settingsButtonParent = settingsParent;
        intro->tutorialOverlayParent = overlayParent;
        intro->openLoginPanel = [this] { ++loginPanelOpened; };
    }
    void Enter() {
        engine::SceneManager::LoadScene("LearningCenterLevel");
        engine::Engine::RunFrames(3);
    }
    void Close() {
        engine::Input::Click(GameObject::Find("TutorialCloseButton"));
        engine::Engine::RunFrames(2);
    }
    std::string Typed() {
        // Long enough for a whole text to be typed; a shorter run would compare a half-typed
        // label.
        engine::Engine::RunFor(5.0f);
        return panel->tutorialText->text;
    }
    static std::string Word(const char* key) {
        // The label holds the text with its line breaks already converted, so the expected word
        // goes through the same conversion.
        return LanguageManager::AddLineBreakFromString(engine::Singleton<LanguageManager>::Instance()->GetWord(key));
    }
};

TEST_F(LearningCenterIntroductionTest, SixTextsThenTheLoginPanelAndNeverAgain) {
    Enter();
    const char* keys[] = {WordKeys::LearningCenterTutorial1, WordKeys::LearningCenterTutorial2,
                          WordKeys::LearningCenterTutorial3, WordKeys::LearningCenterTutorial4,
                          WordKeys::LearningCenterTutorial7, WordKeys::LearningCenterTutorial8};
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step + 1);
        EXPECT_TRUE(panel->IsOpen());
        EXPECT_EQ(Typed(), Word(keys[step]));
        // Index 4 is the fifth text, whose key is LearningCenterTutorial7: the keys skip 5 and 6,
        // so the position in this array is not the number in the key.
        if (step == 4) {
            EXPECT_EQ(settingsButton->parent(), overlayParent) << "drawn above the overlay";
            EXPECT_EQ(settingsButton->transform.position().x, 40.0f) << "in the same place on the screen";
            EXPECT_EQ(panel->entireFrame->rect.sizeDelta.x, TutorialManager::kShorterFrameWidth);
        }
        if (step == 5) {
            EXPECT_EQ(settingsButton->parent(), settingsParent);
            // Built at index 4, the button is expected back at 3, ahead of the last item.
            EXPECT_EQ(settingsButton->transform.GetSiblingIndex(), 3);
        }
        // Checked before every close, so a login panel opened too early fails at the step that
        // caused it.
        EXPECT_EQ(loginPanelOpened, 0);
        Close();
        if (step < 5) {
            EXPECT_TRUE(panel->IsOpen()) << "the overlay stays between texts";
        }
    }
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(loginPanelOpened, 1);
    EXPECT_EQ(engine::Preferences::GetInt(GameDataConstant::LearningCenterTutorialStateKey, 0), 1);
    EXPECT_EQ(panel->entireFrame->rect.sizeDelta.x, TutorialManager::kShorterFrameWidth) << "the frame stays short";

    // Coming back: no text, and closing a text panel takes no step.
    Enter();
    EXPECT_FALSE(panel->IsOpen());
    panel->SetTutorialTexts("other");
    panel->OpenTutorialPanel();
    Close();
    // The state is still the finished one after a foreign text was closed, and the login count of
    // 1 comes from the first visit alone.
    EXPECT_EQ(intro->GetTutorialState(), 1);
    EXPECT_EQ(loginPanelOpened, 1);
}

TEST_F(LearningCenterIntroductionTest, LeavingBeforeTheEndStartsOverAtTheFirstText) {
    Enter();
    Close();
    Close();
    EXPECT_EQ(Typed(), Word(WordKeys::LearningCenterTutorial3));
    Enter();
    EXPECT_EQ(Typed(), Word(WordKeys::LearningCenterTutorial1));
    // Leaving halfway must not store the introduction as finished; 0 is also what a missing key
    // gives.
    EXPECT_EQ(engine::Preferences::GetInt(GameDataConstant::LearningCenterTutorialStateKey, 0), 0);
}

}  // namespace

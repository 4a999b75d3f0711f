// The tutorial text panel: typing, opening and closing in each kind of screen.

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
#include "net/AccountManager.h"
#include "scenes/TutorialPanelBuilder.h"
#include "shell/GameSetting.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "tutorial/InGameTutorial.h"
#include "tutorial/TutorialManager.h"

#include <gtest/gtest.h>

namespace {

// Tests the text panel by itself, with empty scenes registered under the names of the real ones,
// because the panel's behaviour on open and close depends on the scene it is in. Enter loads a
// scene and builds a new panel there; the test then sets texts or callbacks, opens the panel and
// closes it by a click on its button. What a close did is read from the panel, the stored
// preferences, the callbacks or, in the game scene, the stage script. Enter has to come before any
// use of the panel pointer, and a second Enter replaces it.
class TutorialManagerTest : public ::testing::Test {
protected:
    TutorialManager* panel = nullptr;

    void SetUp() override {
        testsupport::ResetEngineState();
        GameDataCtx::ResetToStartValues();
        engine::Application::SetResourcesPath(testsupport::SourceDir() / "assets" / "resources");
        // The default mode for these tests; the learning centre test switches it before it enters
        // its scene.
        GameConfig::SetGameMode(GameConfigEnum::GameMode::ZUDA);
        GameSetting::SetLanguage(LangType::English);
        for (const char* scene : {"LevelMap", "StageMap", "LearningCenterLevel", "GameScene"})
            engine::SceneManager::RegisterScene(scene, [] {});
    }
    void TearDown() override {
        GameDataCtx::ResetToStartValues();
        testsupport::ResetEngineState();
    }
    // The scene, with the text panel in it.
    void Enter(const char* scene) {
        // The load gets a frame before the panel is built, and the panel gets one before the test
        // touches it.
        engine::SceneManager::LoadScene(scene);
        engine::Engine::Frame();
        panel = TutorialPanelBuilder::Build();
        engine::Engine::Frame();
    }
    void Close() {
        engine::Input::Click(engine::GameObject::Find("TutorialCloseButton"));
        engine::Engine::Frame();
    }
    // Every text the label showed, in order, over the given time.
    std::vector<std::string> Typed(float seconds) {
        // Starts with the text already on the label and adds an entry only when it changes. A text
        // that stands for several frames is listed once, while two units typed within one frame
        // would show up as a missing step.
        std::vector<std::string> seen{panel->tutorialText->text};
        for (float t = 0; t < seconds; t += engine::Engine::frameTime()) {
            engine::Engine::Frame();
            if (panel->tutorialText->text != seen.back()) seen.push_back(panel->tutorialText->text);
        }
        return seen;
    }
};

TEST_F(TutorialManagerTest, TheTextIsTypedOutAfterAShortPauseOneUnitAtATime) {
    Enter("LevelMap");
    panel->SetTutorialTexts("Hi 你\xF0\x9F\x98\x80");  // a character outside the basic plane counts twice
    // Stops 0.05 s short of the first pause, when no letter may stand yet.
    engine::Engine::RunFor(TutorialManager::firstTimeShowDelay - 0.05f);
    EXPECT_EQ(panel->tutorialText->text, "");
    auto seen = Typed(2.0f);
    // The string has six UTF-16 units but gives five visible steps: H, i, the space, the Chinese
    // character, then the emoji. Its first half alone must not change the label, or a broken
    // character would appear as an extra entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "H", "Hi", "Hi ", "Hi 你", "Hi 你\xF0\x9F\x98\x80"}));

    // Each letter waits the typing delay: three letters stand after three delays, not after two.
    panel->SetTutorialTexts("abc");
    // Ends 0.02 s before the second delay is over, so the third letter cannot stand yet. The next
    // run brings the total to the pause plus four delays less 0.02 s, which is past the three that
    // "abc" needs.
    engine::Engine::RunFor(TutorialManager::firstTimeShowDelay + 2 * GameDataConstant::typeWriterDelay - 0.02f);
    EXPECT_NE(panel->tutorialText->text, "abc");
    engine::Engine::RunFor(2 * GameDataConstant::typeWriterDelay);
    EXPECT_EQ(panel->tutorialText->text, "abc");
}

TEST_F(TutorialManagerTest, ClosingStopsEveryTypingAndEmptiesTheLabel) {
    Enter("StageMap");
    int arrows = 0;
    panel->onClosedInStageMap = [&arrows] { ++arrows; };
    panel->SetTutorialTexts("First text");
    // Setting a second text without closing leaves two typings to stop; a close that stopped only
    // the latest would let the other fill the label again.
    panel->SetTutorialTexts("Second text");
    panel->OpenTutorialPanel();
    engine::Engine::RunFor(0.6f);
    // Proves that typing had begun, without which the empty label after the close would say
    // nothing.
    ASSERT_FALSE(panel->tutorialText->text.empty());
    Close();
    EXPECT_FALSE(panel->IsOpen());
    engine::Engine::RunFor(1.0f);
    EXPECT_EQ(panel->tutorialText->text, "") << "no typing goes on after the close";
    EXPECT_EQ(arrows, 1) << "the stage-map introduction shows its arrow";
}

// Only a stored 0 moves to 1. Progress already at 1 or 2 must survive the close, or a learner
// further on would be set back.
TEST_F(TutorialManagerTest, ClosingTheWelcomeOnTheLevelListStoresItAsSeenOnlyOnce) {
    struct Case {
        int before, after;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}};
    for (const Case& c : cases) {
        engine::Preferences::SetInt(GameDataConstant::TutorialStateKey, c.before);
        Enter("LevelMap");
        panel->OpenTutorialPanel();
        Close();
        // The default of -1 keeps a missing key apart from a stored 0.
        EXPECT_EQ(engine::Preferences::GetInt(GameDataConstant::TutorialStateKey, -1), c.after) << c.before;
    }
}

TEST_F(TutorialManagerTest, TheLearningCentreKeepsTheOverlayBetweenItsIntroductionTexts) {
    GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
    Enter("LearningCenterLevel");
    int step = 3, steps = 0;
    // The panel asks for the step through this callback at the time of the close, so changing the
    // local variable is enough to move the introduction on.
    panel->learningCenterTutorialStep = [&step] { return step; };
    panel->onClosedInLearningCenterLevel = [&steps] { ++steps; };
    engine::Preferences::SetInt(GameDataConstant::LearningCenterTutorialStateKey, 0);
    panel->OpenTutorialPanel();
    Close();
    EXPECT_TRUE(panel->IsOpen()) << "nothing else can be touched between the texts";
    step = 7;
    Close();
    EXPECT_FALSE(panel->IsOpen());
    // The callback ran for both closes, the one that kept the overlay and the one that let it go.
    EXPECT_EQ(steps, 2);

    // A finished introduction (stored state above 2) opens nothing while tutorials are off.
    engine::Preferences::SetInt(GameDataConstant::LearningCenterTutorialStateKey, 3);
    panel->OpenTutorialPanel();
    EXPECT_FALSE(panel->IsOpen());
    // 2 is the last stored state that still opens the panel, and 3 the first that does not.
    engine::Preferences::SetInt(GameDataConstant::LearningCenterTutorialStateKey, 2);
    panel->OpenTutorialPanel();
    EXPECT_TRUE(panel->IsOpen());
}

TEST_F(TutorialManagerTest, InTheGameSceneTheTextHidesThePauseButtonAndItsCloseStepsTheStagesScript) {
    Enter("GameScene");
    engine::GameObject* pause = engine::GameObject::Create("PauseButton");
    panel->pauseButton = pause;
    auto* tutorial = engine::GameObject::Create("InGameTutorial")->AddComponent<InGameTutorial>();
    engine::Engine::Frame();
    GameDataCtx::isShowTutorial = true;
    GameDataCtx::isSinglePlayer = true;
    auto* account = engine::Singleton<AccountManager>::Instance();

    // The speed-button script of stage 88: closing its first text shows the next one.
    account->SetChosenLevelKey(1);
    account->SetChosenStageId(GameDataConstant::Tut_1_01_04);
    panel->OpenTutorialPanel();
    EXPECT_FALSE(pause->activeSelf());
    Close();
    // One click does two things: it moves the script from its first text to state 2 and opens the
    // next text. The pause button therefore has to stay hidden although a close has just happened.
    EXPECT_EQ(tutorial->GetTutorialState(), 2);
    EXPECT_TRUE(panel->IsOpen()) << "the script's next text";
    EXPECT_FALSE(pause->activeSelf());
    engine::Engine::RunFor(4.0f);
    EXPECT_EQ(panel->tutorialText->text,
              LanguageManager::AddLineBreakFromString(
                  engine::Singleton<LanguageManager>::Instance()->GetWord(WordKeys::Tutorial_1_01_04_2)));
    Close();
    // No text follows state 3, so this close is the one that brings the pause button back.
    EXPECT_EQ(tutorial->GetTutorialState(), 3);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(pause->activeSelf());

    // Level key 1, stage 97: the camera part keeps the overlay while its counter is at most 3.
    account->SetChosenStageId(97);
    // Sets the counter by hand to the upper end of the range that keeps the overlay, instead of
    // playing the camera part up to it.
    tutorial->level1Stage205TutorialState = 3;
    panel->OpenTutorialPanel();
    Close();
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_FALSE(pause->activeSelf());
    // Closing its fourth text lets the overlay go; the reorder part's text follows at once.
    tutorial->level1Stage205TutorialState = 4;
    Close();
    EXPECT_TRUE(panel->IsOpen());
    // The panel is open after this close as it was after the one before, so only the key of the
    // last shown text tells that the reorder part has taken over.
    EXPECT_EQ(tutorial->lastShownTextKey, WordKeys::TutorialLevelOneStageThirteen);
    Close();
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(pause->activeSelf());
}

TEST_F(TutorialManagerTest, TheFrameGoesShorterAndBackKeepingItsHeight) {
    Enter("LearningCenterLevel");
    // Read before any change, so the last check covers both adjustments: each may set the width
    // but must leave the height alone.
    const float height = panel->entireFrame->rect.sizeDelta.y;
    panel->AdjustFrameSize(true);
    EXPECT_EQ(panel->entireFrame->rect.sizeDelta.x, 2100.0f);
    panel->AdjustFrameSize(false);
    EXPECT_EQ(panel->entireFrame->rect.sizeDelta.x, 2350.0f);
    EXPECT_EQ(panel->entireFrame->rect.sizeDelta.y, height);
}

}  // namespace

// The chapter pages' introduction for a new player: the hint once the welcome was closed, the
// circle and arrow on the first mission, and nothing once the first game has started.

#include "SelectionFixture.h"

#include "progression/LevelMapManager.h"
#include "progression/SelectionScreens.h"
#include "scenes/StageMapSceneBuilder.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "tutorial/StageMapTutorial.h"
#include "tutorial/TutorialManager.h"

namespace selection_test {
namespace {

// Opens the chapter pages with a chosen tutorial state and checks which parts of the introduction
// are visible. State 0 means the welcome is still to come, 1 that it was closed, and 2 that a
// first game was started. Open stores the state and the level before loading, then waits for the
// chapter and the typed text, so the checks that follow see a settled page.
class StageMapIntroductionTest : public SelectionTest {
protected:
    // Open fetches both pointers anew, since each load brings a new scene.
    LevelMapManager* map = nullptr;
    StageMapTutorial* intro = nullptr;

    void Open(int levelKey, int tutorialState) {
        SelectionScreens::SetTutorialState(tutorialState);
        account->SetChosenLevelKey(levelKey);
        account->SetChosenLevelId(kOneChapterLevel);
        ASSERT_TRUE(Load("StageMap"));
        map = LevelMapManager::instance;
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return map->Chapters().size() == 1; }));
        // Leaves time for the hint to appear and be typed to its end, as Typed is compared with
        // the whole text.
        engine::Engine::RunFor(4.0f);
        intro = StageMapTutorial::instance;
        ASSERT_NE(intro, nullptr);
    }
    static bool TextUp() { return TutorialManager::instance && TutorialManager::instance->IsOpen(); }
    static std::string Typed() { return TutorialManager::instance->tutorialText->text; }
    // The displayed text has had its line breaks put in, so the expected word takes the same step.
    static std::string Word(const std::string& key) {
        return LanguageManager::AddLineBreakFromString(engine::Singleton<LanguageManager>::Instance()->GetWord(key));
    }
    // A missing object counts as hidden.
    static bool Shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeInHierarchy(); }
};

TEST_F(StageMapIntroductionTest, AfterTheWelcomeTheHintShowsThenTheArrowUntilTheFirstGame) {
    ASSERT_NO_FATAL_FAILURE(Open(1, 1));
    EXPECT_TRUE(TextUp());
    EXPECT_EQ(Typed(), Word(WordKeys::TutorialMars));
    EXPECT_TRUE(Shown(intro->stageDescriptionArrow));
    EXPECT_FALSE(Shown(intro->tutorialArrow));

    // Closing the hint is what brings out the circle and arrow.
    Tap(engine::GameObject::Find("TutorialCloseButton"));
    EXPECT_FALSE(TextUp());
    EXPECT_TRUE(Shown(intro->tutorialCircle));
    EXPECT_TRUE(Shown(intro->tutorialArrow));

    // A tap on a question hides them.
    const StageMapScene& scene = StageMapSceneBuilder::Last();
    LevelStageObject* first = map->Chapters()[0]->StageButtons()[0];
    Tap(first->gameObject());
    EXPECT_FALSE(Shown(intro->tutorialArrow));
    EXPECT_FALSE(Shown(intro->tutorialCircle));

    // Starting the game ends the introduction for good.
    map->activeScrollView()->SetHorizontalNormalizedPosition(0.0f);
    Tap(scene.startButtons[0]);
    EXPECT_EQ(SelectionScreens::TutorialState(), 2);
    ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "GameScene"; }, 3));
    engine::Engine::RunFor(1.0f);
    // Passes on the state the start button stored, not a literal 2, so the check covers what a
    // real start leaves behind.
    ASSERT_NO_FATAL_FAILURE(Open(1, SelectionScreens::TutorialState()));
    EXPECT_FALSE(TextUp());
    EXPECT_FALSE(Shown(intro->stageDescriptionArrow));
    EXPECT_FALSE(Shown(intro->tutorialArrow));
}

// The level key picks the hint: 1 gives the Mars text and 2 the Jupiter text, here with the same
// level id.
TEST_F(StageMapIntroductionTest, TheSecondPlanetsHintAndNoneBeforeTheWelcome) {
    ASSERT_NO_FATAL_FAILURE(Open(2, 1));
    EXPECT_EQ(Typed(), Word(WordKeys::TutorialJupiter));
    ASSERT_NO_FATAL_FAILURE(Open(1, 0));
    EXPECT_FALSE(TextUp()) << "the welcome of the level list comes first";
}

}  // namespace
}  // namespace selection_test

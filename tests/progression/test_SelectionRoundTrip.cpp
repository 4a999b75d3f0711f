// The whole way round against the reference server: a question chosen on its chapter page,
// played and won in the game scene, and the result panel's buttons back to the pages, which
// show the stars the server now has and open the next question's briefing by themselves.

#include "ChapterPagePlay.h"

#include "scenes/StageMapSceneBuilder.h"

namespace selection_test {
namespace {

using engine::GameObject;

class RoundTripTest : public ChapterPagePlayTest {
protected:
    static int StarsShown(LevelStageObject* b) {
        int n = 0;
        for (auto& star : b->stars) n += star->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(RoundTripTest, MainMenuShowsTheNewStarsAndNextOpensTheNextQuestionsBriefing) {
    account->SetChosenLevelKey(1);
    account->SetChosenLevelId(kOneChapterLevel);
    ASSERT_TRUE(Load("StageMap"));
    ASSERT_TRUE(PagesUp());
    EXPECT_EQ(StarsShown(Question(1001)), 0);

    // A win without the crystal: one star. The main menu leads back to the pages.
    Tap(Question(1001)->gameObject());
    Tap(StageMapSceneBuilder::Last().startButtons[0]);
    ASSERT_NO_FATAL_FAILURE(PlayAndWin("N,N,E,E"));
    Tap(GameObject::Find("MainMenuButton"));
    ASSERT_TRUE(PagesUp());
    EXPECT_EQ(StarsShown(Question(1001)), 1);
    EXPECT_FALSE(StageMapSceneBuilder::Last().descriptionPanel->activeSelf());

    // The question again, straight from its marker this time, won with all three stars; next.
    Tap(Question(1001)->gameObject());
    Tap(Question(1001)->gameObject());  // the marker shown: a second tap starts at once
    ASSERT_NO_FATAL_FAILURE(PlayAndWin("N,N,C,E,E"));
    ResultPanel* panel = StageResult::instance->resultPanel.get();
    EXPECT_FALSE(panel->isLastQuestion_ZUDA);
    EXPECT_EQ(panel->nextQuestionId_ZUDA, 1002);
    Tap(GameObject::Find("NextButton"));
    ASSERT_TRUE(PagesUp());
    EXPECT_EQ(StarsShown(Question(1001)), 3);
    EXPECT_EQ(account->ChosenStageId(), 1002);
    EXPECT_EQ(account->ChosenStageNum(), 2);
    EXPECT_FALSE(GameDataCtx::showNextLevelPopUp);
    // Question 1002's briefing has a text and no picture: the small panel, opened by itself.
    EXPECT_TRUE(StageMapSceneBuilder::Last().descriptionPanelSmall->activeSelf());
    EXPECT_EQ(LevelMapManager::instance->stageDescriptionPanelSmall->pictureText->text, "Only a text");
    EXPECT_EQ(LevelMapManager::instance->paging->currentPageNum, 0);
}

}  // namespace
}  // namespace selection_test

// The first guided stages played from the start action to the last step: which text is up, what
// is dimmed and pointed at, and which blocks may be taken, moved and run.

#include "GuidedStageFixture.h"

namespace guided_test {
namespace {

class StageOneTest : public GuidedStageTest {};

TEST_F(StageOneTest, TheFirstStageTeachesTwoNorthBlocksAndTheRunButton) {
    Play(50, 1);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageOne);
    EXPECT_TRUE(TextUp());
    EXPECT_TRUE(Dimmed());
    EXPECT_FALSE(Shown(t->resetButton)) << "the reset button stays out of the way";
    EXPECT_FALSE(MayTake(A::Up)) << "the text covers the screen";

    Close();
    EXPECT_FALSE(TextUp());
    EXPECT_TRUE(Shown(t->levelOneTutorialHand));
    EXPECT_EQ(HandClip(), "Tutorial_CommandReaderMain_Hand1");
    // Down is refused while Up is accepted just below, so the palette is limited to one direction
    // here, not closed altogether.
    EXPECT_FALSE(DragFromPalette(A::Down, PanelBottom())) << "only the north block";
    EXPECT_EQ(Count(), 0);

    EXPECT_TRUE(DragFromPalette(A::Up, PanelBottom()));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(HandClip(), "Tutorial_CommandReaderMain_Hand2");
    // Two things must happen before run is enabled: the second block is placed and the text it
    // opens is closed.
    EXPECT_FALSE(RunEnabled()) << "one block is not enough yet";

    EXPECT_TRUE(DragFromPalette(A::Up, PanelBottom()));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageOneTwo);
    EXPECT_TRUE(TextUp());
    EXPECT_FALSE(Dimmed());
    EXPECT_TRUE(Shown(t->levelOneArrow));
    EXPECT_TRUE(Shown(t->goodHandObject));
    EXPECT_EQ(t->levelOneStageOneTutorialState, 2);

    Close();
    EXPECT_FALSE(Shown(t->levelOneArrow));
    EXPECT_FALSE(Shown(t->levelOneTutorialHand));
    EXPECT_TRUE(Shown(t->runButtonAttentionAnimation));
    EXPECT_FALSE(MayTake(A::Up)) << "nothing more with two blocks in the panel";
    // A placed block cannot be removed at this point, so the program that run will start is still
    // the two north blocks.
    DragBlockAway(BlockAt(0));
    EXPECT_EQ(Count(), 2) << "placed blocks stay";
    EXPECT_TRUE(RunEnabled());

    Tap(Find("RunButtonSingle"));
    EXPECT_FALSE(Shown(t->runButtonAttentionAnimation));
    EXPECT_FALSE(Shown(t->levelOneStartHand));
}

// Loads the scene by hand with the tutorial switch off. Stage, level and switch are all set before
// LoadGameScene, so the scene starts with them in place.
TEST_F(StageOneTest, WithTutorialsOffTheStageIsFree) {
    account->SetChosenStageId(50);
    account->SetChosenLevelKey(1);
    GameDataCtx::isShowTutorial = false;
    ServeStage(scene_test::ContentStage(StageFile(50)));
    ASSERT_TRUE(LoadGameScene());
    Frames(10);
    // InGameTutorial sets its instance in Awake, so the pointer can be fetched only after the
    // scene has loaded.
    t = InGameTutorial::instance;
    panel = TutorialManager::instance;
    EXPECT_FALSE(panel->IsOpen());
    // Down is the block the guided version refuses, and the three blocks counted below exceed its
    // limit of two, so both restrictions are shown to be gone.
    EXPECT_TRUE(DragFromPalette(A::Down, PanelBottom()));
    EXPECT_TRUE(DragFromPalette(A::Up, PanelBottom()));
    EXPECT_TRUE(DragFromPalette(A::Up, PanelBottom()));
    EXPECT_TRUE(MayTake(A::Right));
    EXPECT_EQ(Count(), 3);
}

}  // namespace
}  // namespace guided_test

// The guided stages of the first chapter, each played from its start action to its last step.

#include "GuidedStageFixture.h"

namespace guided_test {
namespace {

// Plays three guided stages in the order a learner would: close a text, do the one action asked
// for, then check the text, the script's counter, the hand clip and the program that result. Each
// step relies on the state left by the one before, so a changed step usually breaks the checks
// after it. Wrong actions are tried before the right one, to show that the script refuses them
// without moving on. Program() gives the blocks as short codes, for instance "S,S,E" for Down,
// Down, Right.
class FirstStepsTest : public GuidedStageTest {};

TEST_F(FirstStepsTest, StageTwoRunsStopsAndThrowsTheWrongBlockAway) {
    // The stage's program starts with one block the learner throws away.
    Play(86, 1);
    ASSERT_EQ(Program(), "S");
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwo);
    Close();
    EXPECT_TRUE(Shown(t->runButtonAttentionAnimation));
    EXPECT_FALSE(MayTake(A::Down)) << "nothing new before the run";
    DragBlockAway(BlockAt(0));
    EXPECT_EQ(Count(), 1) << "the block stays until the learner has stopped the run";

    Tap(Find("RunButtonSingle"));
    EXPECT_FALSE(Shown(t->runButtonAttentionAnimation));
    // The text about stopping comes up some time after the run starts, not with the tap itself.
    engine::Engine::RunFor(1.4f);
    EXPECT_EQ(t->levelOneStageTwoTutorialState, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwoTwo);
    Close();
    EXPECT_TRUE(Shown(t->runButtonAttentionAnimation));
    Tap(Find("AgainButton"));  // stop
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwoThree);
    EXPECT_EQ(t->levelOneStageTwoTutorialState, 3);
    Close();
    EXPECT_EQ(HandClip(), "Tutorial_ThrowAway");
    // Run is held back until the block is gone, since running again would only repeat the wrong
    // program.
    EXPECT_FALSE(RunEnabled()) << "the wrong block goes first";

    // The same drag that was refused before the run now empties the program and moves the counter
    // from 3 to 4.
    DragBlockAway(BlockAt(0));
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Shown(t->goodHandObject));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwoFour);
    EXPECT_EQ(t->levelOneStageTwoTutorialState, 4);
    Close();
    EXPECT_TRUE(DragFromPalette(A::Down, PanelBottom())) << "now the learner builds freely";
    ASSERT_TRUE(DragFromPalette(A::Down, PanelBottom()));
    ASSERT_TRUE(DragFromPalette(A::Right, PanelBottom()));
    // Two Downs and a Right on the emptied panel, with nothing left of the block that was thrown
    // away.
    EXPECT_EQ(Program(), "S,S,E");
    EXPECT_EQ(RunToTheFlag(), 3);
}

TEST_F(FirstStepsTest, StageThreeTeachesTheResetButton) {
    Play(87, 1);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThree);
    EXPECT_FALSE(Shown(t->resetButton));
    Close();
    EXPECT_TRUE(Shown(t->resetButton));
    // The button is visible as soon as the first text closes but cannot be pressed until two Up
    // blocks are placed, so the learner cannot reset early.
    EXPECT_FALSE(t->resetButton->GetComponent<engine::Button>()->interactable);
    EXPECT_EQ(HandClip(), "Tutorial_MainHand2_L1S3");

    // Right is the block wanted at the end of the stage; here the script takes only Up.
    EXPECT_FALSE(DragFromPalette(A::Right, PanelBottom()));
    EXPECT_TRUE(DragFromPalette(A::Up, PanelBottom()));
    EXPECT_EQ(HandClip(), "Tutorial_CommandReaderMain_Hand2");
    EXPECT_TRUE(DragFromPalette(A::Up, PanelBottom()));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThreeTwo);
    EXPECT_EQ(t->levelOneStageThreeTutorialState, 2);
    EXPECT_FALSE(RunEnabled());

    Close();
    EXPECT_FALSE(MayTake(A::Up)) << "the reset button first";
    EXPECT_TRUE(Shown(t->resetButtonHand));
    ASSERT_TRUE(t->resetButton->GetComponent<engine::Button>()->interactable);
    Tap(t->resetButton.get());
    EXPECT_FALSE(Shown(t->resetButtonHand));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThreeThree);
    EXPECT_EQ(t->levelOneStageThreeTutorialState, 3);
    Close();
    // Right, refused at the start, is accepted once the reset button has been used, and Run comes
    // free with it.
    EXPECT_TRUE(DragFromPalette(A::Right, PanelBottom()));
    EXPECT_TRUE(RunEnabled());
}

TEST_F(FirstStepsTest, StageNinetySevenTurnsTheMapThenReordersTheBlocks) {
    Play(97, 1);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOne_205_1);
    Close();
    EXPECT_TRUE(TextUp()) << "the camera part keeps the screen covered";
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOne_205_2);
    EXPECT_FALSE(Dimmed());
    EXPECT_TRUE(Shown(t->threeArrows));
    Close();
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOne_205_3);
    EXPECT_TRUE(Shown(t->swipeAnimation));
    EXPECT_FALSE(Shown(t->threeArrows));
    EXPECT_EQ(t->cameraSlider->parent(), t->tutorialOverlay.get()) << "the slider is above the overlay";
    Close();
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOne_205_4);
    EXPECT_FALSE(Shown(t->swipeAnimation));
    // Everything the camera text changed is undone: the slider goes back to its own layer at index
    // 7, behind the overlay's reach, and the screen is dimmed again.
    EXPECT_EQ(t->cameraSlider->parent(), t->inGameScreenLayer.get());
    EXPECT_EQ(t->cameraSlider->transform.GetSiblingIndex(), 7);
    EXPECT_TRUE(Dimmed());
    Close();
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThirteen);
    Close();
    EXPECT_FALSE(TextUp());
    EXPECT_EQ(HandClip(), "Tutorial_DragLock_L1S13");
    EXPECT_EQ(Program(), "E,N");
    EXPECT_FALSE(RunEnabled());

    // Only the second block moves; dropped anywhere but the top it goes back.
    DragBlockToTop(BlockAt(0));
    EXPECT_EQ(Program(), "E,N");
    DragBlockAway(BlockAt(1));
    EXPECT_EQ(Program(), "E,N");
    // Both refused drags left the counter at 1, so a wrong move does not count as a step.
    EXPECT_EQ(t->levelOneStageThirteenTutorialState, 1);
    DragBlockToTop(BlockAt(1));
    EXPECT_EQ(Program(), "N,E");
    // The right move takes the counter from 1 straight to 3.
    EXPECT_EQ(t->levelOneStageThirteenTutorialState, 3);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThirteenTwo);
    Close();
    EXPECT_TRUE(RunEnabled());
}

}  // namespace
}  // namespace guided_test

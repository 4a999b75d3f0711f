// The guided stages of loops: the loop block, what goes inside it and its count.

#include "GuidedStageFixture.h"

namespace guided_test {
namespace {

// Plays the guided loop stages, where a loop has to be placed, filled and, on some stages, given
// the count the script asks for. The helpers reach the parts of a loop block: the field that opens
// its list of counts, a button in that list, the count itself, and its inside as a drop target.
// Every stage checks that a block dropped beside the loop or a wrong count changes nothing, then
// that the right action moves the counter on. Loops are found by their index in the main panel, so
// the order of the drops matters.
class LoopsTest : public GuidedStageTest {
protected:
    static GameObject* CountField(GameObject* loop) {
        return loop->transform.Find("LoopItems/LoopHeader/LoopNumberField")->gameObject();
    }
    // The button names end in the count, so 4 looks for "LoopCount4" in the container that belongs
    // to this loop.
    static GameObject* CountButton(GameObject* loop, int count) {
        auto* block = loop->GetComponent<LoopActionBlock>();
        return block->loopButtonsContainer->transform.Find("LoopCount" + std::to_string(count))->gameObject();
    }
    static int LoopCount(GameObject* loop) { return loop->GetComponent<LoopActionBlock>()->loopCount; }
    // Puts a palette block into the loop at this index of the main panel.
    bool DropIntoLoop(A command, int loopIndex) { return DragFromPalette(command, Onto(BlockAt(loopIndex))); }
};

// Stage 10 and level-one stage 102 both ask for a loop of four; only that count closes the list.
TEST_F(LoopsTest, TheFirstLoopStagesWaitForTheCountOfFour) {
    // The counter is a pointer to a member because the two stages count their steps in different
    // fields of the same script; the rest of the run can then be shared.
    struct Case {
        int stage;
        const char* firstText;
        int32_t InGameTutorial::*counter;
        int lastCounter;
    };
    for (const Case& c : {Case{10, WordKeys::Tutorial_1_07_02_1, &InGameTutorial::tutorialState, 6},
                          Case{102, WordKeys::TutorialLevelOneStageEighteenOne,
                               &InGameTutorial::levelOneStageEighteenTutorialState, 5}}) {
        SCOPED_TRACE(c.stage);
        Play(c.stage, 1);
        EXPECT_EQ(Text(), c.firstText);
        // Stage 10 has one text more at the start; from its second text on, both stages show the
        // same ones.
        if (c.stage == 10) {
            Close();
            EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageEighteenOne);
        }
        Close();
        EXPECT_FALSE(TextUp());
        EXPECT_TRUE(Shown(c.stage == 10 ? t->levelTwoStageTenLoopHand : t->levelEighteenLoopHand));
        ASSERT_TRUE(DragFromPalette(A::Loop, PanelBottom()));
        ASSERT_TRUE(DropIntoLoop(A::Forward, 0));
        // Run stays off although the loop is filled, because its count has not been chosen yet.
        EXPECT_FALSE(RunEnabled());

        GameObject* loop = BlockAt(0);
        Tap(CountField(loop));
        EXPECT_TRUE(cm().loopContainerOpen);
        EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageEighteenTwo);
        EXPECT_FALSE(Shown(c.stage == 10 ? t->levelTwoStageTenLoopHand : t->levelEighteenLoopHand));
        Close();
        EXPECT_TRUE(Shown(c.stage == 10 ? t->levelTwoStageNineHandObject2 : t->levelEighteenLoopHand2));

        // Any count but four is ignored, and the list cannot be closed.
        Tap(CountButton(loop, 3));
        EXPECT_TRUE(cm().loopContainerOpen);
        // A new loop has a count of 1, so 1 here means that the tap on 3 was dropped.
        EXPECT_EQ(LoopCount(loop), 1);
        // Taps the container of the open list, by name if it can be found and otherwise through
        // the manager's own pointer. The list has to stay open, or the learner could go on without
        // choosing four.
        Tap(Find("TempLoopContainer") ? Find("TempLoopContainer") : cm().tempLoopContainer.get());
        EXPECT_TRUE(cm().loopContainerOpen);

        Tap(CountButton(loop, 4));
        EXPECT_FALSE(cm().loopContainerOpen);
        EXPECT_EQ(LoopCount(loop), 4);
        EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageEighteenThree);
        // Read through the member pointer: tutorialState must be 6 for stage 10,
        // levelOneStageEighteenTutorialState 5 for stage 102.
        EXPECT_EQ(t->*c.counter, c.lastCounter);
        Close();
        EXPECT_TRUE(RunEnabled());
        DragBlockAway(BlockAt(0));
        // The two are the loop and the Forward inside it; dragging the loop away would otherwise
        // have removed both.
        EXPECT_EQ(Count(), 2) << "placed blocks stay on these stages";
    }
}

// Level-one stage 105: a loop, a right turn inside it, then the count of 3; three right turns
// face the robot left, and one step more reaches the flag.
TEST_F(LoopsTest, StageOneHundredFiveTurnsRightThreeTimesInALoop) {
    Play(105, 1);
    EXPECT_EQ(Text(), WordKeys::Tutorial_1_07_02_1);
    EXPECT_TRUE(Shown(t->firstCommandArrow));
    Close();
    EXPECT_FALSE(Shown(t->firstCommandArrow));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageTenOne);
    Close();
    EXPECT_EQ(DemoClip(), "Tutorial_CommandReaderMain_Hand2a");
    EXPECT_FALSE(MayTake(A::RotateRight)) << "the loop first";
    ASSERT_TRUE(DragFromPalette(A::Loop, PanelBottom()));
    // The counter goes to 3 as soon as the loop is placed, and from then on only the turn can be
    // taken.
    EXPECT_EQ(t->tutorialState, 3);
    EXPECT_EQ(DemoClip(), "Tutorial_CommandReaderMain_Hand2b_1");
    EXPECT_FALSE(MayTake(A::Forward));
    ASSERT_TRUE(MayTake(A::RotateRight)) << "the palette offers the turn the tutorial asks for";

    // Beside the loop, the turn goes; inside it, it stays.
    DragFromPalette(A::RotateRight, PanelBottom());
    // The drop itself is not asserted; what matters is that the program is still an empty loop
    // with a count of 1 and the counter has not moved.
    EXPECT_EQ(Program(), "LP_L1,LP_end");
    EXPECT_EQ(t->tutorialState, 3);
    ASSERT_TRUE(DropIntoLoop(A::RotateRight, 0));
    EXPECT_EQ(Program(), "LP_L1,TR,LP_end");
    // The accepted drop takes the counter from 3 to 5 and brings up the text about the count.
    EXPECT_EQ(t->tutorialState, 5);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageEighteenOne);
    Close();
    EXPECT_TRUE(Shown(t->levelTwoStageTenLoopHand));
    EXPECT_FALSE(RunEnabled());

    GameObject* loop = BlockAt(0);
    Tap(CountField(loop));
    EXPECT_TRUE(cm().loopContainerOpen);
    EXPECT_EQ(t->tutorialState, 7);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageEighteenTwo);
    Close();
    EXPECT_TRUE(Shown(t->levelTwoStageTenLoopHand2));
    Tap(CountButton(loop, 4));
    // Four is the count the first loop stages insist on; here it is refused, so the accepted count
    // belongs to the stage's script.
    EXPECT_EQ(LoopCount(loop), 1) << "only three";
    Tap(CountButton(loop, 3));
    EXPECT_EQ(LoopCount(loop), 3);
    EXPECT_EQ(t->tutorialState, 9);
    EXPECT_FALSE(Shown(t->levelTwoStageTenLoopHand2));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwentyOneTwo);
    Close();
    EXPECT_TRUE(RunEnabled());

    ASSERT_TRUE(DragFromPalette(A::Forward, PanelBottom()));
    // Forward lands after LP_end and so runs once, when the three turns are done. Inside the loop
    // it would move the robot after each turn.
    EXPECT_EQ(Program(), "LP_L3,TR,LP_end,F");
    EXPECT_EQ(RunToTheFlag(), 3);
}

TEST_F(LoopsTest, StageOneSixtyThreeOpensOnlyTheSecondBlocksLoopAndWantsThree) {
    Play(163, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageNineOne);
    Close();
    EXPECT_TRUE(Shown(t->levelTwoStageNineHandObject));
    // The program the stage wants: turn left, then the loop.
    ASSERT_TRUE(DragFromPalette(A::Loop, PanelBottom()));
    // Dropping the turn on the top zone pushes the loop from index 0 to index 1, the only place
    // where this script lets its list open.
    ASSERT_TRUE(DragFromPalette(A::RotateLeft, Onto(TopZone())));
    // Only the start is compared, which is enough to know that the turn comes before the loop. The
    // drops that follow use index 1 and would miss the loop otherwise.
    ASSERT_EQ(Program().substr(0, 3), "TL,");
    ASSERT_TRUE(DropIntoLoop(A::Forward, 1));

    // The first block is no loop; a loop elsewhere than at position 1 would stay shut.
    GameObject* loop = BlockAt(1);
    Tap(CountField(loop));
    EXPECT_TRUE(cm().loopContainerOpen);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageNineTwo);
    EXPECT_EQ(t->levelTwoStageNineTutorialState, 3);
    EXPECT_TRUE(Shown(t->levelTwoStageNineHandObject2));
    Close();
    Tap(CountButton(loop, 2));
    // Still the starting count, so the tap on 2 was ignored and Run stays off.
    EXPECT_EQ(LoopCount(loop), 1) << "only three";
    EXPECT_FALSE(RunEnabled());
    Tap(CountButton(loop, 3));
    EXPECT_EQ(LoopCount(loop), 3);
    // Opening the list brought the counter to 3; closing the text and picking the right count
    // bring it to 5.
    EXPECT_EQ(t->levelTwoStageNineTutorialState, 5);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageNineThree);
    Close();
    EXPECT_TRUE(RunEnabled());
}

TEST_F(LoopsTest, StageOneSixtyFourPutsTwoForwardBlocksInsideTheLoop) {
    Play(164, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageTenOne);
    Close();
    EXPECT_EQ(DemoClip(), "Tutorial_CommandReaderMain_Hand2a");
    EXPECT_FALSE(MayTake(A::Forward)) << "the loop first";
    ASSERT_TRUE(DragFromPalette(A::Loop, PanelBottom()));
    // The script keeps hold of the loop just placed.
    EXPECT_EQ(t->TempLoopForTutorial.get(), BlockAt(0));
    EXPECT_EQ(DemoClip(), "Tutorial_LevelTwoStageTen2");
    EXPECT_FALSE(MayTake(A::Jump));

    // Beside the loop is refused; inside it is taken.
    DragFromPalette(A::Forward, PanelBottom());
    EXPECT_EQ(Count(), 1);
    ASSERT_TRUE(DropIntoLoop(A::Forward, 0));
    // Blocks inside a loop are counted as well: the loop and one Forward make 2, and the second
    // Forward makes 3.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(t->levelTwoStageTenTutorialState, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageTenTwo);
    Close();
    EXPECT_FALSE(Shown(t->levelTwentyOneObject));
    EXPECT_EQ(HandClip(), "Tutorial_LevelTwoStageTen3");
    // The demonstration for the first block is replaced by a hand clip for the second.
    EXPECT_FALSE(RunEnabled());

    DragFromPalette(A::Forward, PanelBottom());
    // The first Forward being in place does not loosen the rule; the same drop is refused again.
    EXPECT_EQ(Count(), 2) << "the second one goes inside too";
    ASSERT_TRUE(DropIntoLoop(A::Forward, 0));
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(t->levelTwoStageTenTutorialState, 3);
    EXPECT_FALSE(Shown(t->levelOneTutorialHand));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageTenThree);
    Close();
    EXPECT_TRUE(RunEnabled());
    EXPECT_TRUE(MayTake(A::Jump)) << "the learner builds freely now";
}

TEST_F(LoopsTest, StageElevenWantsTheForwardBlockInsideTheLoop) {
    Play(11, 1);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwentyOneOne);
    Close();
    EXPECT_EQ(DemoClip(), "Tutorial_CommandReaderMain_Hand2a");
    EXPECT_FALSE(MayTake(A::Forward));
    ASSERT_TRUE(DragFromPalette(A::Loop, PanelBottom()));
    EXPECT_EQ(t->tutorialState, 2);
    EXPECT_EQ(DemoClip(), "Tutorial_LevelTwoStageTen2");
    // Once the loop is placed only Forward is wanted, so another block cannot even be picked up.
    EXPECT_FALSE(MayTake(A::Jump));

    // Dropped beside the loop, the block goes and the demonstration plays again.
    DragFromPalette(A::Forward, PanelBottom());
    EXPECT_EQ(Program(), "LP_L1,LP_end");
    EXPECT_EQ(t->tutorialState, 2);
    // The demonstration is visible again after the refused drop, so the learner is not left
    // without a hint.
    EXPECT_TRUE(Shown(t->levelTwentyOneObject));
    ASSERT_TRUE(DropIntoLoop(A::Forward, 0));
    EXPECT_EQ(Program(), "LP_L1,F,LP_end");
    // The drop inside the loop takes the counter from 2 to 4.
    EXPECT_EQ(t->tutorialState, 4);
    EXPECT_FALSE(Shown(t->levelTwentyOneObject));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwentyOneTwo);
    Close();
    EXPECT_TRUE(MayTake(A::Jump));
}

TEST_F(LoopsTest, StageOneNineteenBuildsALoopWithABlockInside) {
    Play(119, 1);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThirtyFiveOne);
    Close();
    EXPECT_EQ(DemoClip(), "Tutorial_CommandReaderMain_Hand2a");
    EXPECT_FALSE(MayTake(A::Forward));
    ASSERT_TRUE(DragFromPalette(A::Loop, PanelBottom()));
    EXPECT_EQ(DemoClip(), "Tutorial_LevelOneStageThirtyFive");
    DragFromPalette(A::Loop, PanelBottom());
    EXPECT_EQ(Count(), 1) << "the second block goes inside the loop";
    // The block inside is itself a loop, so the same command is refused at the bottom of the panel
    // and accepted on the first loop.
    ASSERT_TRUE(DropIntoLoop(A::Loop, 0));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(t->levelOneStageThirtyFiveTutorialState, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThirtyFiveTwo);
    Close();
    // Forward was refused all through the stage, so taking it now shows that the script has
    // finished.
    EXPECT_TRUE(MayTake(A::Forward));
}

}  // namespace
}  // namespace guided_test

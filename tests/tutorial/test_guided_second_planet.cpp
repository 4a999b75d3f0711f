// The first guided stages of the second planet, each played from its start action to the flag.

#include "GuidedStageFixture.h"

#include "core/StarGoals.h"

namespace guided_test {
namespace {

// Adds two reads of the reset button to the shared fixture. They are kept apart because the button
// can be on screen and still refuse taps: stage 157 passes through exactly that state after its
// first close.
class SecondPlanetTest : public GuidedStageTest {
protected:
    bool ResetShown() const { return Shown(t->resetButton); }
    // Reads the flag straight from the component with no null check, so the reset button object
    // must carry an engine::Button. A true result says nothing about visibility; pair it with
    // ResetShown when both matter.
    bool ResetEnabled() const { return t->resetButton->GetComponent<engine::Button>()->interactable; }
};

// Two forward blocks, one hand each, then the run button; a third block is not offered.
TEST_F(SecondPlanetTest, StageOneTakesTwoForwardBlocksThenTheRunButton) {
    Play(155, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageOne);
    EXPECT_FALSE(StarGoals::instance->IsGoalCardShown()) << "the script's text is not covered by the goals";
    EXPECT_TRUE(Dimmed());
    EXPECT_FALSE(ResetShown());
    // The drag is really attempted and the panel counted afterwards, so the test would notice both
    // a block that is accepted and one that is refused but left behind.
    EXPECT_FALSE(DragFromPalette(A::Forward, PanelBottom())) << "nothing is taken while the text is up";
    EXPECT_EQ(Count(), 0);

    Close();
    // The hand's clip follows the number of blocks placed: the first clip with none,
    // Tutorial_MainHand2_L1S1 with one. Run stays off through both, since the step completes only
    // at two.
    EXPECT_EQ(HandClip(), "Tutorial_MainHand_L1S1");
    EXPECT_FALSE(RunEnabled());
    ASSERT_TRUE(DragFromPalette(A::Forward, PanelBottom()));
    EXPECT_EQ(HandClip(), "Tutorial_MainHand2_L1S1");
    EXPECT_FALSE(RunEnabled()) << "one block is not enough";
    ASSERT_TRUE(DragFromPalette(A::Forward, PanelBottom()));
    EXPECT_EQ(Program(), "F,F");
    // This stage moves the same counter and opens the same second text as stage 50 in
    // StageOneTest, so a change to that step has to satisfy both tests.
    EXPECT_EQ(t->levelOneStageOneTutorialState, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageOneTwo);
    EXPECT_FALSE(Dimmed());
    EXPECT_TRUE(Shown(t->levelOneArrow));

    Close();
    EXPECT_FALSE(Shown(t->levelOneArrow));
    EXPECT_FALSE(Shown(t->levelOneTutorialHand));
    EXPECT_TRUE(Shown(t->runButtonAttentionAnimation));
    EXPECT_TRUE(Shown(t->resetButtonHand));
    // Closing the second text does not reopen the palette. With two blocks placed the drag is
    // refused while run is enabled, which leaves the learner one way forward.
    EXPECT_FALSE(DragFromPalette(A::Forward, PanelBottom())) << "two blocks are all this stage takes";
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(RunEnabled());
    EXPECT_EQ(RunToTheFlag(), 3);
    EXPECT_FALSE(Shown(t->runButtonAttentionAnimation));
}

// The stage starts with a north block into the closed door: run it, stop, throw it away.
TEST_F(SecondPlanetTest, StageTwoRunsStopsAndThrowsTheWrongBlockAway) {
    Play(156, 2);
    // The block comes from the stage itself, not from a drag. It is asserted because the later
    // steps address it as BlockAt(0) and make no sense on an empty panel.
    ASSERT_EQ(Program(), "N");
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwo);
    Close();
    EXPECT_TRUE(Shown(t->runButtonAttentionAnimation));
    EXPECT_FALSE(MayTake(A::Right)) << "nothing new before the run";
    // The drag's outcome shows only in the count, which must still be 1. The same drag succeeds
    // further down, once the counter has reached 3.
    DragBlockAway(BlockAt(0));
    EXPECT_EQ(Count(), 1) << "the block stays until the learner has stopped the run";

    Tap(Find("RunButtonSingle"));
    EXPECT_FALSE(Shown(t->runButtonAttentionAnimation));
    // State 2 and the second text are set by StageTwoStartButtonClickDelay after
    // kStageTwoStartDelay, so this wait must be longer than that delay. Raising the delay above
    // 1.4 seconds would make the next checks fail.
    engine::Engine::RunFor(1.4f);
    EXPECT_EQ(t->levelOneStageTwoTutorialState, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwoTwo);
    Close();
    // Unlike the run tap, this one needs no wait: in state 2 the handler opens the third text and
    // moves the counter to 3 in the same call.
    Tap(Find("AgainButton"));  // stop
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwoThree);
    EXPECT_EQ(t->levelOneStageTwoTutorialState, 3);
    Close();
    // The handler picks between two clips by level key. This stage is played at level 2, so the
    // hand uses Tutorial_ThrowAway2; level 1 would give Tutorial_ThrowAway.
    EXPECT_EQ(HandClip(), "Tutorial_ThrowAway2");
    EXPECT_FALSE(RunEnabled()) << "the wrong block goes first";
    EXPECT_FALSE(MayTake(A::Right));

    DragBlockAway(BlockAt(0));
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Shown(t->goodHandObject));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageTwoFour);
    EXPECT_EQ(t->levelOneStageTwoTutorialState, 4);
    Close();
    // Four drags in a row show that state 4 has lifted the limits. Right, Left and Up appear in
    // the program as E, W and N, hence "E,W,N,N".
    for (A block : {A::Right, A::Left, A::Up, A::Up}) ASSERT_TRUE(DragFromPalette(block, PanelBottom()));
    EXPECT_EQ(Program(), "E,W,N,N");
    EXPECT_EQ(RunToTheFlag(), 3);
}

// A left turn, then a forward block, then the reset button; then the learner builds freely.
TEST_F(SecondPlanetTest, StageThreeTurnsLeftThenTeachesTheResetButton) {
    Play(157, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThree);
    EXPECT_FALSE(ResetShown());
    Close();
    // The first close brings the button into view but leaves it disabled, so it cannot be used
    // before its own step comes.
    EXPECT_TRUE(ResetShown());
    EXPECT_FALSE(ResetEnabled());
    EXPECT_EQ(HandClip(), "Tutorial_MainHand_L1S3");

    // Forward is the very next block wanted, yet it is refused here: the script checks the order
    // of the blocks, not just which ones belong to the solution.
    EXPECT_FALSE(DragFromPalette(A::Forward, PanelBottom())) << "the turn comes first";
    EXPECT_EQ(Count(), 0);
    ASSERT_TRUE(DragFromPalette(A::RotateLeft, PanelBottom()));
    EXPECT_FALSE(Shown(t->level2Stage003TurnLeft));
    EXPECT_EQ(HandClip(), "Tutorial_MainHand2_L1S1");
    EXPECT_FALSE(MayTake(A::RotateLeft)) << "then only the forward block";
    ASSERT_TRUE(DragFromPalette(A::Forward, PanelBottom()));
    EXPECT_EQ(Program(), "TL,F");
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThreeTwo);
    EXPECT_EQ(t->levelOneStageThreeTutorialState, 2);
    // Placing the second block opens a text, and for as long as it is up the reset button is
    // hidden again and run is off, even though the panel holds a program.
    EXPECT_FALSE(ResetShown());
    EXPECT_FALSE(RunEnabled());

    Close();
    EXPECT_FALSE(MayTake(A::Forward)) << "the reset button first";
    EXPECT_TRUE(Shown(t->resetButtonHand));
    // Asserted rather than expected, because the checks after the tap mean something only if the
    // button accepts it.
    ASSERT_TRUE(ResetEnabled());
    // One tap takes the count from 2 to 0, opens the third text and moves the counter to 3.
    Tap(t->resetButton.get());
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(Shown(t->resetButtonHand));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelOneStageThreeThree);
    EXPECT_EQ(t->levelOneStageThreeTutorialState, 3);
    Close();
    // Starts with Forward, the block refused at the beginning of the stage, so this also proves
    // that the turn-first order no longer applies.
    for (A block : {A::Forward, A::RotateLeft, A::Forward, A::Forward})
        ASSERT_TRUE(DragFromPalette(block, PanelBottom()));
    EXPECT_TRUE(RunEnabled());
    EXPECT_EQ(RunToTheFlag(), 3);
}

// The scripts that show their texts and pointers and then leave the stage to the learner: each
// from its start text through every close, then built and played to the flag.
class OpenScriptsTest : public GuidedStageTest {
protected:
    // Builds the child's name from the number, so 2 looks up "LoopCount2". The result of Find is
    // used unchecked, so pass only counts that have a button in the container.
    static GameObject* CountButton(GameObject* loop, int count) {
        auto* block = loop->GetComponent<LoopActionBlock>();
        return block->loopButtonsContainer->transform.Find("LoopCount" + std::to_string(count))->gameObject();
    }
    // The blocks in order; a Loop takes the blocks that follow up to LoopEnd and then its count.
    void Build(const std::vector<A>& blocks, int loopCount = 0) {
        // The drop target for the next block inside the loop. It starts as the loop itself and
        // then moves to the block just added, which keeps the blocks in the order of the list.
        GameObject* lastInLoop = nullptr;
        bool inLoop = false;
        for (A block : blocks) {
            if (block == A::Loop) {
                // A failed ASSERT leaves only Build, not the test that called it. The caller then
                // carries on and also reports a program that differs from the expected one.
                ASSERT_TRUE(DragFromPalette(A::Loop, PanelBottom()));
                lastInLoop = BlockAt(Count() - 1);
                inLoop = true;
            } else if (block == A::Stop) {
                // Stop is never dragged; it only sends later blocks back to the panel's bottom.
                // Loop, Right, Collect, Stop, Up with a count of 2 thus becomes
                // "LP_L2,E,C,LP_end,N".
                inLoop = false;
            } else if (inLoop) {
                ASSERT_TRUE(DragFromPalette(block, Onto(lastInLoop)));
                lastInLoop = Inside(0).back()->gameObject();
            } else {
                ASSERT_TRUE(DragFromPalette(block, PanelBottom()));
            }
        }
        // Zero leaves the count alone. Any other value is applied to the panel's first block, so
        // such a program has to begin with its loop.
        if (loopCount) {
            GameObject* loop = BlockAt(0);
            Tap(loop->transform.Find("LoopItems/LoopHeader/LoopNumberField")->gameObject());
            Tap(CountButton(loop, loopCount));
        }
    }
};

TEST_F(OpenScriptsTest, EachStageShowsItsTextsThenLeavesTheStageToTheLearner) {
    using T = InGameTutorial;
    using Obj = engine::Ref<GameObject> InGameTutorial::*;
    // The pointer is a pointer to member, because the table is written before any stage is loaded.
    // t->*c.pointer finds the actual object after Play, afresh for each row.
    struct Case {
        int stage, level;
        std::vector<const char*> texts;  // the start text, then one more per close
        Obj pointer;                     // shown at the start, hidden by the first close
        bool startsClear;
        bool dimAfter;                   // dimmed once the texts are closed
        bool sliderOverOverlay;          // the camera slider lifted above the overlay at the start
        bool resetHidden;
        std::vector<A> program;          // A::Stop ends a loop's blocks
        int loopCount;
        const char* shown;               // the program as built
    };
    // All six stages start with a clear background. Five are dimmed once their texts are closed;
    // 98 alone stays clear.
    const Case cases[] = {
        {158, 1, {WordKeys::TutorialLevelTwo_102_1, WordKeys::TutorialLevelTwo_102_2}, &T::swipeAnimation, true,
         true, true, false, {A::Jump, A::Forward, A::Jump}, 0, "J,F,J"},
        {161, 2, {WordKeys::TutorialLevelTwo_102_1, WordKeys::TutorialLevelTwo_102_2}, &T::swipeAnimation, true,
         true, true, true, {A::Up, A::Up, A::Right, A::Right, A::Down, A::Down}, 0, "N,N,E,E,S,S"},
        {21, 1, {WordKeys::TutorialLevelOneStageThirtyFiveOne, WordKeys::TutorialLevelOneStageThirtyFiveTwo},
         &T::tut_2_07_02_arrow, true, true, false, false, {A::Loop, A::Right, A::Collect, A::Stop, A::Up}, 2,
         "LP_L2,E,C,LP_end,N"},
        {71, 1, {WordKeys::TutorialLevelOneStageTwentySevenOne}, &T::firstCommandArrow, true, true, false, false,
         {A::Up, A::Collect, A::Up}, 0, "N,C,N"},
        {106, 1, {WordKeys::TutorialLevelOneStageTwentyTwoOne}, &T::tut_2_05_03_arrow, true, true, false, false,
         {A::Up, A::Collect, A::Right, A::Right}, 0, "N,C,E,E"},
        {98, 1, {WordKeys::TutorialLevelOneStageTwentySevenOne}, &T::firstCommandArrow, true, false, false, true,
         {A::Forward, A::Forward, A::RotateRight, A::Forward}, 0, "F,F,TR,F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        Play(c.stage, c.level);
        EXPECT_EQ(Shown(t->resetButton), !c.resetHidden);
        EXPECT_TRUE(Shown(t->*c.pointer));
        EXPECT_EQ(Dimmed(), !c.startsClear);
        if (c.sliderOverOverlay) {
            EXPECT_EQ(t->cameraSlider->parent(), t->tutorialOverlay.get());
        }
        for (size_t i = 0; i < c.texts.size(); ++i) {
            SCOPED_TRACE(c.texts[i]);
            EXPECT_TRUE(TextUp());
            EXPECT_EQ(Text(), c.texts[i]);
            // Tries the block that Build will place first a moment later, so a refusal here comes
            // from the open text and not from a block the stage lacks.
            EXPECT_FALSE(DragFromPalette(c.program.front(), PanelBottom())) << "nothing is taken while a text is up";
            EXPECT_EQ(Count(), 0);
            Close();
            // Checked after every close, so in a stage with two texts the second close must not
            // bring the pointer back.
            EXPECT_FALSE(Shown(t->*c.pointer));
        }
        EXPECT_FALSE(TextUp());
        EXPECT_EQ(Dimmed(), c.dimAfter);
        if (c.sliderOverOverlay) {
            EXPECT_EQ(t->cameraSlider->parent(), t->inGameScreenLayer.get());
            // The index is checked as well as the parent: a slider returned to the right layer but
            // to another place among its siblings would pass the parent check alone.
            EXPECT_EQ(t->cameraSlider->transform.GetSiblingIndex(), 7);
        }
        Build(c.program, c.loopCount);
        EXPECT_EQ(Program(), c.shown);
        EXPECT_TRUE(RunEnabled());
        EXPECT_EQ(RunToTheFlag(), 3);
    }
}

}  // namespace
}  // namespace guided_test

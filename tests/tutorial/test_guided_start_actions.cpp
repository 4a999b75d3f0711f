// Every guided stage's start action and first close step, and the text it types in two languages.

#include "GuidedStageFixture.h"

#include "editor/IfActionBlock.h"

namespace guided_test {
namespace {

using Obj = engine::Ref<GameObject> InGameTutorial::*;

class StartActionsTest : public GuidedStageTest {};

TEST_F(StartActionsTest, EachStageOpensWithItsTextAndPointerAndItsFirstCloseTakesTheNextStep) {
    // One row per stage. An empty next means that the first close shuts the panel without opening
    // another text; a null pointer means that the row makes no claim about hands or arrows.
    struct Case {
        int stage, level;
        const char* text;   // typed at the start
        Obj pointer;        // shown at the start (or nullptr)
        bool clear;         // the background left clear
        const char* next;   // the text after the first close ("" none)
        bool dimAfter;      // dimmed after the first close
    };
    using T = InGameTutorial;
    // The start text does not decide what follows: 51 and 8 open with the same text and arrow, but
    // 51 then closes to a clear screen while 8 goes on to a second text and is dimmed. Stage 1 is
    // the only row that goes from dimmed to clear.
    const Case cases[] = {
        {88, 1, WordKeys::Tutorial_1_01_04_1, &T::tut_1_01_04_arrow, true, WordKeys::Tutorial_1_01_04_2, true},
        {1, 1, WordKeys::Tutorial_1_03_01_1, nullptr, false, WordKeys::Tutorial_1_03_01_2, false},
        {51, 1, WordKeys::Tutorial_1_04_01_1, &T::tut_1_01_04_arrow, true, "", false},
        {8, 2, WordKeys::Tutorial_1_04_01_1, &T::tut_1_01_04_arrow, true, WordKeys::Tutorial_1_01_04_2, true},
        {158, 1, WordKeys::TutorialLevelTwo_102_1, &T::swipeAnimation, true, WordKeys::TutorialLevelTwo_102_2, true},
        {161, 2, WordKeys::TutorialLevelTwo_102_1, &T::swipeAnimation, true, WordKeys::TutorialLevelTwo_102_2, true},
        {71, 1, WordKeys::TutorialLevelOneStageTwentySevenOne, &T::firstCommandArrow, true, "", true},
        {98, 1, WordKeys::TutorialLevelOneStageTwentySevenOne, &T::firstCommandArrow, true, "", false},
        {106, 1, WordKeys::TutorialLevelOneStageTwentyTwoOne, &T::tut_2_05_03_arrow, true, "", true},
        {21, 1, WordKeys::TutorialLevelOneStageThirtyFiveOne, &T::tut_2_07_02_arrow, true,
         WordKeys::TutorialLevelOneStageThirtyFiveTwo, true},
        {184, 2, WordKeys::Tutorial_3_04_03_1, &T::levelTwoStageNineHandObject, true, "", false},
        {67, 2, WordKeys::Tutorial_1_08_07_1, nullptr, false, "", true},
        {159, 2, WordKeys::Tutorial_1_08_07_1, nullptr, false, "", true},
        {191, 2, WordKeys::Tutorial_1_08_07_1, nullptr, false, "", true},
        {69, 1, WordKeys::Tutorial_2_03_01_1, nullptr, false, "", true},
        {42, 1, WordKeys::TutorialLevelOneStageTwentyTwoOne, nullptr, false, "", true},
        {107, 2, WordKeys::TutorialLevelOneStageTwentySevenOne, nullptr, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        Play(c.stage, c.level);
        EXPECT_EQ(Text(), c.text);
        EXPECT_TRUE(TextUp());
        if (c.pointer) {
            EXPECT_TRUE(Shown(t->*c.pointer));
        }
        EXPECT_EQ(Dimmed(), !c.clear);
        // Closing does not clear the last key, so without a next text Text() still returns this
        // one, and TextUp is what tells that the panel has closed.
        const std::string first = Text();
        Close();
        if (*c.next) {
            EXPECT_EQ(Text(), c.next);
            EXPECT_TRUE(TextUp());
        } else {
            EXPECT_EQ(Text(), first);
            EXPECT_FALSE(TextUp());
        }
        // The hand of stage 184 is left out because it stays up after the first close, pointing at
        // the if's condition until the learner opens it.
        if (c.pointer && c.pointer != &T::levelTwoStageNineHandObject) {
            EXPECT_FALSE(Shown(t->*c.pointer));
        }
        EXPECT_EQ(Dimmed(), c.dimAfter);
    }
}

TEST_F(StartActionsTest, TheTextIsTypedInTheLearnersLanguage) {
    for (LangType language : {LangType::English, LangType::Thai}) {
        Play(50, 1, language);
        // Looked up after Play, so the word comes from the language just selected, and given the
        // same line breaks as the typed text.
        const std::string expected = LanguageManager::AddLineBreakFromString(
            engine::Singleton<LanguageManager>::Instance()->GetWord(WordKeys::TutorialLevelOneStageOne));
        // Without this check, a word missing in one language could leave both sides empty and the
        // comparison would pass.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(TypedText(), expected);
    }
}

// Follows SpeedButtonTutorialStep through its states: the first close goes from 1 to 2 with the
// second text, the second close from 2 to 3 with the hand, and the speed button from 3 to 4 with
// the third text. Closing that one frees the palette.
TEST_F(StartActionsTest, TheSpeedButtonStepWaitsForTheSpeedButton) {
    Play(88, 1);
    Close();
    Close();
    EXPECT_TRUE(Shown(t->speedButtonHand));
    EXPECT_FALSE(MayTake(A::Forward)) << "the speed button first";
    Tap(Find("FastForwardX1"));
    EXPECT_FALSE(Shown(t->speedButtonHand));
    EXPECT_EQ(Text(), WordKeys::Tutorial_1_01_04_3);
    Close();
    EXPECT_TRUE(DragFromPalette(A::Forward, PanelBottom()));
}

// Four texts need four closes. The arrows belong to the second text and the swipe to the third,
// each hidden by the close that ends it; blocks are free only after the fourth.
TEST_F(StartActionsTest, TheCameraStageShowsArrowsThenTheSwipe) {
    Play(1, 1);
    Close();
    EXPECT_TRUE(Shown(t->threeArrows));
    EXPECT_FALSE(MayTake(A::Forward));
    Close();
    EXPECT_FALSE(Shown(t->threeArrows));
    EXPECT_TRUE(Shown(t->swipeAnimation));
    EXPECT_EQ(Text(), WordKeys::Tutorial_1_03_01_3);
    Close();
    EXPECT_FALSE(Shown(t->swipeAnimation));
    EXPECT_EQ(Text(), WordKeys::Tutorial_1_03_01_4);
    Close();
    EXPECT_TRUE(DragFromPalette(A::Forward, PanelBottom()));
}

TEST_F(StartActionsTest, TheLockedBlockStageWantsTheNextBlockRightAfterTheLockedOne) {
    Play(6, 1);
    Close();
    EXPECT_EQ(HandClip(), "Tutorial_DragLock_1_05_01");
    // Dropped above the locked block, the new block is moved behind it and the hand shows again.
    ASSERT_TRUE(DragFromPalette(A::Jump, Onto(TopZone())));
    EXPECT_EQ(Program(), "F,J");
    // The wrong position is corrected but not counted as the step: the state stays at 1 and no
    // text opens, so the learner can try again with the extra block still in the panel.
    EXPECT_EQ(t->tutorialState, 1);
    EXPECT_FALSE(TextUp());
    // Dropped right after the locked block, the step is done.
    ASSERT_TRUE(DragFromPalette(A::Forward, Onto(BlockAt(0))));
    EXPECT_EQ(Program(), "F,F,J");
    EXPECT_EQ(t->tutorialState, 3);
    EXPECT_EQ(Text(), WordKeys::Tutorial_1_05_01_2);
    EXPECT_FALSE(Shown(t->levelOneTutorialHand));
}

// Both stages start with a loop holding an empty if, whose condition the learner opens first;
// then the turn goes into the if and the robot reaches the flag.
TEST_F(StartActionsTest, TheIfStagesWaitForTheConditionList) {
    for (int stage : {81, 184}) {
        SCOPED_TRACE(stage);
        Play(stage, 2);
        GameObject* test = nullptr;
        // The if sits inside the loop, so it is searched for among the loop's children rather than
        // in the panel. The assert below stops the test before a null block is used.
        for (ActionBlocksAnswer* block : CommandManager::GetBlocks(
                 BlockAt(0)->GetComponent<LoopActionBlock>()->loopChildParent.get()))
            if (block->GetComponent<IfActionBlock>()) test = block->gameObject();
        ASSERT_NE(test, nullptr) << "the stage opens with an if inside its loop";

        Close();
        EXPECT_TRUE(Shown(t->levelTwoStageNineHandObject));
        // The two scripts count differently: the first close leaves 81 at state 1 but moves 184 to
        // 2. Both meet at state 3 when the condition field is tapped.
        EXPECT_EQ(t->tutorialState, stage == 81 ? 1 : 2);
        EXPECT_FALSE(MayTake(A::Forward)) << "the if's condition first";
        if (stage == 81) {
            EXPECT_FALSE(RunEnabled());
        }
        Tap(test->transform.Find("IfItems/IfHeader/IfConditionField")->gameObject());
        EXPECT_TRUE(cm().ifContainerOpen);
        EXPECT_EQ(t->tutorialState, 3);
        EXPECT_FALSE(Shown(t->levelTwoStageNineHandObject));

        // Wall ahead at 81, a way to the right at 184.
        const int condition = stage == 81 ? 4 : 3;
        // Conditions are numbered from one and the array from zero, so condition 4 is the object
        // at index 3. Tapping it also closes the list.
        Tap(test->GetComponent<IfActionBlock>()->conditionsObject[condition - 1].get());
        EXPECT_FALSE(cm().ifContainerOpen);
        // Dropping onto the if puts the turn inside it. The loop, its count and the Forward after
        // the if were there from the start, so this single block completes the program.
        ASSERT_TRUE(DragFromPalette(A::RotateRight, Onto(test)));
        EXPECT_EQ(Program(), stage == 81 ? "LP_L5,IF_Cc,TR,IF_end,F,LP_end" : "LP_Linf,IF_Cr,TR,IF_end,F,LP_end");
        EXPECT_TRUE(RunEnabled());
        EXPECT_EQ(RunToTheFlag(), 3);
    }
}

}  // namespace
}  // namespace guided_test

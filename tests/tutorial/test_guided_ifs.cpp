// The guided stages of if blocks, played on the shipped stages from the start text to the flag.

#include "GuidedStageFixture.h"

#include "editor/IfActionBlock.h"

namespace guided_test {
namespace {

class IfsTest : public GuidedStageTest {
protected:
    // The stage opens with a loop holding a Forward and an empty if that checks the way ahead.
    GameObject* TheIf() {
        auto inside = Inside(0);
        for (ActionBlocksAnswer* block : inside)
            if (block->GetComponent<IfActionBlock>()) return block->gameObject();
        ADD_FAILURE() << "no if inside the loop";
        return nullptr;
    }
};

// Both stages teach one drop: the turn-left block into the if. Nothing else can be taken, so the
// preset loop with that turn must reach the flag.
TEST_F(IfsTest, TheTurnGoesIntoTheIfAndTheRobotReachesTheFlag) {
    struct Case {
        int stage;
        int32_t InGameTutorial::*counter;
        int afterDrop;
        const char* program;
    };
    for (const Case& c : {Case{79, &InGameTutorial::tutorialState, 5, "LP_L4,F,IF_Cc,TL,IF_end,LP_end"},
                          Case{182, &InGameTutorial::levelTwoStageTwentyEightTutorialState, 4,
                               "LP_Linf,F,IF_Cc,TL,IF_end,LP_end"}}) {
        SCOPED_TRACE(c.stage);
        Play(c.stage, 2);
        EXPECT_EQ(Count(), 3);
        EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageTwentyEightOne);
        Close();
        EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageTwentyEightTwo);
        Close();
        EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageTwentyEightThree);
        Close();
        EXPECT_EQ(DemoClip(), "Tutorial_LevelTwoStageTwentyEight");
        EXPECT_FALSE(RunEnabled());
        EXPECT_FALSE(MayTake(A::Forward)) << "only the turn";
        ASSERT_TRUE(MayTake(A::RotateLeft)) << "the palette offers the turn the tutorial asks for";

        // Let go beside the if, the turn goes and the demonstration plays again.
        DragFromPalette(A::RotateLeft, PanelBottom());
        EXPECT_EQ(Count(), 3);
        EXPECT_TRUE(Shown(t->levelTwentyOneObject));
        EXPECT_FALSE(RunEnabled()) << "the editor's refresh after the drop keeps the script's hold";

        ASSERT_TRUE(DragFromPalette(A::RotateLeft, Onto(TheIf())));
        EXPECT_EQ(Program(), c.program);
        EXPECT_EQ(t->*c.counter, c.afterDrop);
        EXPECT_FALSE(Shown(t->levelTwentyOneObject));
        EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageTwentyEightFour);
        Close();
        EXPECT_TRUE(RunEnabled());
        EXPECT_EQ(RunToTheFlag(), 3);
    }
}

}  // namespace
}  // namespace guided_test

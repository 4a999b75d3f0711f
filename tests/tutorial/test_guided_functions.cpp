// The guided stage of functions: its panel opened from the palette, filled, closed and called.

#include "GuidedStageFixture.h"

namespace guided_test {
namespace {

class FunctionsTest : public GuidedStageTest {
};

TEST_F(FunctionsTest, StageTwoHundredSixOpensFillsClosesAndCallsTheFunction) {
    Play(206, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoOne);
    Close();
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoTwo);
    Close();
    EXPECT_FALSE(TextUp());
    EXPECT_TRUE(Shown(t->levelTwoStageFiftyTwoHand));
    EXPECT_FALSE(MayTake(A::Forward)) << "only the function block";
    EXPECT_EQ(t->levelTwoStageFiftyTwoTutorialState, 3);

    // A tap on the function block opens its panel and the next text.
    Tap(Entry(A::FunctionOne));
    engine::Engine::RunFor(1.0f);  // the panels cross-fade
    EXPECT_TRUE(cm().isFunctionOneOpen);
    EXPECT_FALSE(Shown(t->levelTwoStageFiftyTwoHand));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoThree);
    Close();
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoFour);
    Close();
    EXPECT_TRUE(Shown(t->levelTwoStageFiftyTwoHand2));
    EXPECT_EQ(t->levelTwoStageFiftyTwoTutorialState, 7);

    // Back to the main panel, then the call goes in.
    GameObject* closeFunction = nullptr;
    for (engine::Button* button : GameObject::FindObjectsOfType<engine::Button>(true))
        if (button->gameObject()->name == "CloseFunctionOneButton") closeFunction = button->gameObject();
    ASSERT_NE(closeFunction, nullptr);
    Tap(closeFunction);
    engine::Engine::RunFor(1.0f);
    EXPECT_FALSE(cm().isFunctionOneOpen);
    EXPECT_FALSE(Shown(t->levelTwoStageFiftyTwoHand2));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoFive);
    Close();
    EXPECT_EQ(DemoClip(), "Tutorial_CommandReaderMain_Hand2c_function");
    Tap(Entry(A::FunctionOne));
    EXPECT_FALSE(cm().isFunctionOneOpen) << "at this step a tap opens nothing";
    EXPECT_FALSE(MayTake(A::Jump));
    ASSERT_TRUE(DragFromPalette(A::FunctionOne, PanelBottom(), 0.5f));  // held longer than a tap
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(Shown(t->levelTwentyOneObject));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoSix);
    EXPECT_EQ(t->levelTwoStageFiftyTwoTutorialState, 9);
    Close();
    EXPECT_TRUE(MayTake(A::Jump)) << "the learner builds freely now";
}

}  // namespace
}  // namespace guided_test

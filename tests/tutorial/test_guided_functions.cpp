// The guided stage of functions: its panel opened from the palette, filled, closed and called.

#include "GuidedStageFixture.h"

namespace guided_test {
namespace {

// Plays stage 206 twice, under level key 1 and level key 2, which run different scripts with the
// same texts. The course is the same in both: open the function panel from the palette, close it,
// then drag the function block into the main program. The first script counts in tutorialState and
// the second in levelTwoStageFiftyTwoTutorialState, and their numbers differ along the way. The
// function block answers both a tap and a drag, so the tests check at each stage which of the two
// is allowed.
class FunctionsTest : public GuidedStageTest {
protected:
    // Looks the button up by name among all buttons and gives null if there is none, so a caller
    // has to assert on the result before tapping it.
    static GameObject* CloseFunctionButton() {
        for (engine::Button* button : GameObject::FindObjectsOfType<engine::Button>(true))
            if (button->gameObject()->name == "CloseFunctionOneButton") return button->gameObject();
        return nullptr;
    }
};

// Under another level key the stage's own script runs: a press on the function block opens its
// panel, closing the panel moves on, a tap opens nothing while the call is awaited.
TEST_F(FunctionsTest, StageTwoHundredSixByItsOwnScript) {
    Play(206, 1);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoOne);
    EXPECT_TRUE(Shown(t->tut_3_06_02_arrow));
    EXPECT_FALSE(Dimmed());
    Close();
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoTwo);
    Close();
    EXPECT_FALSE(TextUp());
    EXPECT_FALSE(Shown(t->tut_3_06_02_arrow));
    EXPECT_TRUE(Shown(t->levelTwoStageFiftyTwoHand));
    EXPECT_FALSE(MayTake(A::Forward)) << "only the function block";
    EXPECT_EQ(t->tutorialState, 3);

    Tap(Entry(A::FunctionOne));
    // The panels cross-fade, so the checks wait until the change is over.
    engine::Engine::RunFor(1.0f);
    EXPECT_TRUE(cm().isFunctionOneOpen);
    EXPECT_EQ(Count(), 0) << "the press opened the panel and took no block";
    EXPECT_FALSE(Shown(t->levelTwoStageFiftyTwoHand));
    EXPECT_TRUE(Dimmed());
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoThree);
    Close();
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoFour);
    Close();
    EXPECT_TRUE(Shown(t->levelTwoStageFiftyTwoHand2));
    // Two closes have taken the counter from 3 to 5. The palette stays locked, as the next step is
    // to close the function panel and not to fill it.
    EXPECT_EQ(t->tutorialState, 5);
    EXPECT_FALSE(MayTake(A::Forward));

    GameObject* closeFunction = CloseFunctionButton();
    ASSERT_NE(closeFunction, nullptr);
    Tap(closeFunction);
    engine::Engine::RunFor(1.0f);
    EXPECT_FALSE(cm().isFunctionOneOpen);
    EXPECT_FALSE(Shown(t->levelTwoStageFiftyTwoHand2));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoFive);
    // Closing the function panel moves the counter by two, from 5 to 7, and brings the next text
    // by itself.
    EXPECT_EQ(t->tutorialState, 7);
    Close();
    EXPECT_EQ(DemoClip(), "Tutorial_CommandReaderMain_Hand2c_function");
    Tap(Entry(A::FunctionOne));
    // Waits as long as an opening took before, so a panel that opened late would be noticed too.
    engine::Engine::RunFor(1.0f);
    EXPECT_FALSE(cm().isFunctionOneOpen) << "at this step a tap opens nothing";
    EXPECT_FALSE(MayTake(A::Jump));

    // The press lasts 0.5 s so that it counts as a drag and not as a tap, which does nothing at
    // this step.
    ASSERT_TRUE(DragFromPalette(A::FunctionOne, PanelBottom(), 0.5f));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoSix);
    EXPECT_TRUE(Shown(t->levelOneArrow));
    // The text with the arrow is shown without the dimming; closing it hides the arrow, restores
    // the dimming and takes the counter from 9 to 10.
    EXPECT_FALSE(Dimmed());
    EXPECT_EQ(t->tutorialState, 9);
    Close();
    EXPECT_FALSE(Shown(t->levelOneArrow));
    EXPECT_TRUE(Dimmed());
    EXPECT_EQ(t->tutorialState, 10);
    EXPECT_TRUE(MayTake(A::Jump)) << "the learner builds freely now";
}

// The same course under level key 2. After the fourth text this script's counter stands at 7 where
// the other one stands at 5, so the expected numbers cannot be copied from one test to the other.
TEST_F(FunctionsTest, StageTwoHundredSixOpensFillsClosesAndCallsTheFunction) {
    Play(206, 2);
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoOne);
    Close();
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoTwo);
    Close();
    EXPECT_FALSE(TextUp());
    EXPECT_TRUE(Shown(t->levelTwoStageFiftyTwoHand));
    EXPECT_FALSE(MayTake(A::Forward)) << "only the function block";
    // Both scripts agree on 3 here; they part after the function panel has opened.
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
    // The demonstration ends once the call is in the program, otherwise it would go on playing
    // over the next text.
    EXPECT_FALSE(Shown(t->levelTwentyOneObject));
    EXPECT_EQ(Text(), WordKeys::TutorialLevelTwoStageFiftyTwoSix);
    EXPECT_EQ(t->levelTwoStageFiftyTwoTutorialState, 9);
    Close();
    // Jump, refused a few lines earlier, shows that the script has let go of the palette.
    EXPECT_TRUE(MayTake(A::Jump)) << "the learner builds freely now";
}

}  // namespace
}  // namespace guided_test

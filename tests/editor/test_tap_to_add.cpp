// A tap on a palette block adds it at the end of the open panel; dragging still works, a
// function block's tap still opens its panel, and a used-up block adds nothing.

#include "EditorFixture.h"

class TapToAddTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ShowStage(Stage({{A::Forward, -1}, {A::RotateLeft, 3}, {A::Collect, 1}, {A::Loop, 2}, {A::FunctionOne, -1}},
                        -1));
    }
};

TEST_F(TapToAddTest, ATapAddsTheBlockAtTheEndOfTheOpenPanelAndTakesAUse) {
    Tap(Entry(A::Forward));
    Tap(Entry(A::RotateLeft));
    EXPECT_EQ(Program(), "F,TL");
    EXPECT_EQ(Remaining(A::RotateLeft), 2);
    // A drag still drops where it is let go: at the top here.
    DragFromPalette(A::Collect, TopZone());
    EXPECT_EQ(Program(), "C,F,TL");
    Tap(Entry(A::Loop));
    Tap(Entry(A::Forward));
    EXPECT_EQ(Program(), "C,F,TL,LP_L1,LP_end,F") << "after the loop, not inside it";
    EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size()) << "no copy left behind";

    // A used-up block adds nothing.
    EXPECT_EQ(Remaining(A::Collect), 0);
    Tap(Entry(A::Collect));
    EXPECT_EQ(Program(), "C,F,TL,LP_L1,LP_end,F");
}

TEST_F(TapToAddTest, ATapOnAFunctionBlockOpensItsPanelAndTapsThenFillThatPanel) {
    Tap(Entry(A::FunctionOne));
    ASSERT_TRUE(cm->isFunctionOneOpen);
    Tap(Entry(A::Forward));
    Tap(Entry(A::Forward));
    EXPECT_EQ(Program(::Panel::FunctionOne), "F,F");
    EXPECT_EQ(Program(), "");
}

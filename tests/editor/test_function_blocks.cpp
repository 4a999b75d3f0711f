// Function blocks: a short tap opens the function's panel, a longer hold drags the call.

#include "EditorFixture.h"

class FunctionBlocksTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ShowStage(Stage({{A::Forward, -1}, {A::FunctionOne, -1}, {A::FunctionTwo, -1}}, -1));
    }

    // Pressed and let go where it was, after holding for the given time.
    void TapFor(A command, float seconds) {
        GameObject* entry = Entry(command);
        Vector2 at = CentreOf(entry);
        engine::Input::Press(entry);
        Seconds(seconds);
        engine::Input::ReleaseAt(at);
        Frames(1);
    }

    std::vector<std::string> FadeStates() const { return cm->commandsReaderAnimator->playedStates(); }
};

TEST_F(FunctionBlocksTest, AShortTapOpensTheFunctionPanelAndPlacesNothing) {
    TapFor(A::FunctionOne, 0.1f);
    EXPECT_TRUE(cm->isFunctionOneOpen);
    EXPECT_FALSE(cm->isFunctionTwoOpen);
    EXPECT_EQ(cm->GetCurrentPanel(), Panel(Panel::FunctionOne));
    EXPECT_EQ(Program(), "");
    EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size());
    auto events = Trackers();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "tap_game_function_open");
    EXPECT_EQ(events.back().parameters[0], (std::pair<std::string, std::string>{"panel_type", "function_one"}));

    // The main panel fades out at once; half a second later function one's panel fades in.
    EXPECT_EQ(FadeStates(), (std::vector<std::string>{"CommandsReaderMain_FadeOut"}));
    EXPECT_TRUE(cm->functionTabsFunctionLook->activeSelf());
    Seconds(0.55f);
    EXPECT_EQ(FadeStates(),
              (std::vector<std::string>{"CommandsReaderMain_FadeOut", "CommandsReaderFunctionOne_FadeIn"}));
    EXPECT_TRUE(cm->functionOnePanelView->activeSelf());
    EXPECT_FALSE(cm->mainPanelView->activeSelf());

    // Blocks dropped now go to function one.
    DragFromPalette(A::Forward, PanelBottom());
    EXPECT_EQ(Program(Panel::FunctionOne), "F");
    EXPECT_EQ(cm->functionOneLimitText->text, "1/20");

    // Inside a function panel no call block can be taken, not even by a tap.
    TapFor(A::FunctionTwo, 0.1f);
    EXPECT_TRUE(cm->isFunctionOneOpen);
    DragFromPalette(A::FunctionOne, PanelBottom(), 0.3f);
    EXPECT_EQ(Program(Panel::FunctionOne), "F");

    // Its close button goes back to the main panel.
    Tap(ui.closeFunctionOneButton);
    EXPECT_FALSE(cm->isFunctionOneOpen);
    EXPECT_EQ(Trackers().back().name, "tap_game_function_close");
    EXPECT_EQ(Trackers().back().parameters[0], (std::pair<std::string, std::string>{"panel_type", "function_one"}));
    Seconds(0.55f);
    EXPECT_EQ(FadeStates().back(), "CommandsReaderMain_FadeIn");
    EXPECT_TRUE(cm->mainPanelView->activeSelf());
    EXPECT_TRUE(cm->functionTabsMainLook->activeSelf());
}

TEST_F(FunctionBlocksTest, HeldLongerTheCallIsDraggedIntoThePanel) {
    DragFromPalette(A::FunctionTwo, PanelBottom(), 0.3f);
    EXPECT_EQ(Program(), "F2");
    EXPECT_FALSE(cm->isFunctionTwoOpen);
    EXPECT_EQ(cm->GetCurrentPanel(), Panel(Panel::MainPanel));

    // A tap on the other one opens function two's panel.
    TapFor(A::FunctionTwo, 0.15f);
    EXPECT_TRUE(cm->isFunctionTwoOpen);
    Seconds(0.55f);
    EXPECT_EQ(FadeStates().back(), "CommandsReaderFunctionTwo_FadeIn");
}

TEST_F(FunctionBlocksTest, AHoldThatNeverMovesIsNotATapOnceItPassesAFifthOfASecond) {
    TapFor(A::FunctionOne, 0.4f);
    EXPECT_FALSE(cm->isFunctionOneOpen);
    EXPECT_EQ(Program(), "");
    EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size());
}

TEST_F(FunctionBlocksTest, AClickWithinOneFrameIsATapToo) {
    // A mouse click can press and release before the game's next physics step.
    engine::Input::Click(Entry(A::FunctionTwo));
    Frames(1);
    EXPECT_TRUE(cm->isFunctionTwoOpen);
    EXPECT_EQ(Program(), "");
    EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size());
    // Function calls are not counted: their entries show no badge.
    for (A command : {A::FunctionOne, A::FunctionTwo})
        EXPECT_FALSE(Entry(command)->GetComponent<ActionBlocks>()->commandLimitObjet->activeSelf());
}

TEST_F(FunctionBlocksTest, AGameResetWithAFunctionPanelOpenShowsTheMainPanelAgain) {
    TapFor(A::FunctionOne, 0.1f);
    Seconds(0.55f);
    ASSERT_TRUE(cm->functionOnePanelView->activeSelf());
    ShowStage(Stage({{A::Forward, -1}, {A::FunctionOne, -1}}, -1));
    EXPECT_FALSE(cm->isFunctionOneOpen);
    EXPECT_TRUE(cm->mainPanelView->activeSelf());
    EXPECT_FALSE(cm->functionOnePanelView->activeSelf());
    EXPECT_TRUE(cm->functionTabsMainLook->activeSelf());
    EXPECT_FALSE(cm->functionTabsFunctionLook->activeSelf());
    DragFromPalette(A::Forward, PanelBottom());
    EXPECT_EQ(Program(), "F");
}

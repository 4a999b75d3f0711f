// When blocks may not be taken or moved: a run, an open chooser, the pause panel, the
// tutorial's text panel, and the tutorial's own rules.

#include "EditorFixture.h"

class GatesTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ShowStage(Stage({{A::Up, -1}, {A::Down, -1}, {A::Forward, -1}, {A::Loop, -1}, {A::RotateLeft, -1},
                         {A::Collect, -1}, {A::FunctionOne, -1}},
                        -1));
        DragFromPalette(A::Forward, PanelBottom());
        DragFromPalette(A::Loop, PanelBottom());
        ASSERT_EQ(Program(), "F,LP_L1,LP_end");
    }

    // Tries both: a new block to the end, the first block to the top (behind the Loop).
    void TryToEdit() {
        DragFromPalette(A::RotateLeft, PanelBottom());
        GameObject* loop = BlockAt({1});
        DragBlock(BlockAt({0}), [&] { return OntoBottomEdge(loop); });
    }
};

TEST_F(GatesTest, NothingMovesWhileAProgramRunsAChooserIsOpenOrThePausePanelShows) {
    struct Case {
        const char* name;
        std::function<void()> close;
        std::function<void()> open;
    };
    GameObject* loop = BlockAt({1});
    std::vector<Case> cases{
        {"run",
         [&] {
             Tap(runButton);
             ASSERT_FALSE(cm->areCommandsRunning);
         },
         [&] {
             Tap(againButton);
             ASSERT_TRUE(cm->areCommandsRunning);
         }},
        {"chooser",
         [&] { Tap(loop->transform.Find("LoopItems/LoopHeader/LoopNumberField")->gameObject()); },
         [&] { Tap(ui.backdrop); }},
        {"pause panel", [&] { Tap(pauseButton); }, [&] { Tap(resumeButton); }},
    };
    for (const Case& c : cases) {
        c.close();
        TryToEdit();
        EXPECT_EQ(Program(), "F,LP_L1,LP_end") << c.name;
        EXPECT_FALSE(cm->isAnyCommandDragging) << c.name;
        EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size()) << c.name;
        c.open();
    }
    TryToEdit();
    EXPECT_EQ(Program(), "LP_L1,LP_end,F,TL");
}

TEST_F(GatesTest, ABlockHeldWhenTheEditorClosesIsNotLeftBehind) {
    // A placed block is held, then a second finger opens the pause panel before the block is
    // let go: it goes back.
    constexpr int kSecondFinger = 1;
    GameObject* forward = BlockAt({0});
    engine::Input::Press(forward);
    Frames(2);
    engine::Input::MoveTo(Nowhere());
    Frames(3);
    engine::Input::Click(pauseButton, kSecondFinger);
    Frames(1);
    ASSERT_TRUE(stageResult->leaveRoomOpen);
    engine::Input::ReleaseAt(Nowhere());
    Frames(2);
    EXPECT_EQ(Program(), "F,LP_L1,LP_end");
    EXPECT_EQ(BlockAt({0}), forward);
    EXPECT_EQ(Size(forward).x, 463);

    // The same for a copy from the palette: it is discarded.
    Tap(resumeButton);
    engine::Input::Press(Entry(A::Collect));
    Frames(2);
    engine::Input::MoveTo(PanelBottom());
    Frames(3);
    engine::Input::Click(pauseButton, kSecondFinger);
    Frames(1);
    engine::Input::ReleaseAt(PanelBottom());
    Frames(2);
    EXPECT_EQ(Program(), "F,LP_L1,LP_end");
    EXPECT_EQ(ui.palette->children().size(), EditingCanvasBuilder::PaletteCommands().size());
    EXPECT_FALSE(cm->isAnyCommandDragging);
}

TEST_F(GatesTest, TheTutorialsTextPanelBlocksEditing) {
    InGameTutorial* t = StartTutorial(1000, 1);  // a stage without a script
    GameObject* overlay = GameObject::Create("TutorialOverlay", ui.canvas);
    t->overlayImage = overlay->AddComponent<engine::Image>();
    TryToEdit();
    EXPECT_EQ(Program(), "F,LP_L1,LP_end");
    overlay->SetActive(false);
    TryToEdit();
    EXPECT_EQ(Program(), "LP_L1,LP_end,F,TL");
}

// Which palette blocks the tutorial lets the learner take.
TEST_F(GatesTest, TheTutorialDecidesWhichPaletteBlockMayBeTaken) {
    struct Case {
        int stage, levelKey;
        std::function<void(InGameTutorial&)> state;
        A command;
        bool taken;
    };
    auto tutorialState = [](int s) { return [s](InGameTutorial& t) { t.tutorialState = s; }; };
    auto none = [](InGameTutorial&) {};
    const std::vector<Case> cases{
        {88, 2, tutorialState(3), A::Forward, false},
        {88, 2, tutorialState(4), A::Forward, true},
        {11, 2, tutorialState(1), A::Forward, false},
        {11, 2, tutorialState(1), A::Loop, true},
        {79, 2, tutorialState(4), A::RotateLeft, false},
        {206, 2, tutorialState(2), A::Forward, false},
        {50, 1, none, A::Up, false},   // two blocks stand in the panel already
        {50, 1, none, A::Down, false},
        {50, 2, none, A::Down, true},  // that rule is for level key 1 only
        {87, 1, [](InGameTutorial& t) { t.levelOneStageThreeTutorialState = 2; }, A::Up, false},
        {156, 2, [](InGameTutorial& t) { t.levelOneStageTwoTutorialState = 4; }, A::Forward, true},
        {156, 2, [](InGameTutorial& t) { t.levelOneStageTwoTutorialState = 3; }, A::Forward, false},
    };
    for (const Case& c : cases) {
        InGameTutorial* t = StartTutorial(c.stage, c.levelKey);
        c.state(*t);
        DragFromPalette(c.command, PanelBottom());
        bool taken = CommandManager::GetBlocks(Panel(Panel::MainPanel)).size() == 3;
        EXPECT_EQ(taken, c.taken) << "stage " << c.stage << " key " << c.levelKey;
        auto reason = Entry(c.command)->GetComponent<ActionBlocks>()->rejectedReason;
        EXPECT_EQ(reason, c.taken ? MicroBehaviourEnum::RejectedReason::None
                                  : MicroBehaviourEnum::RejectedReason::Tutorial_Get);
        if (taken) DragBlock(BlockAt({2}), Nowhere());
        GameObject::Destroy(t->gameObject());
        Frames(1);
    }
}

TEST_F(GatesTest, AtTheFirstStageOnlyUpIsTakenAndNothingWithTwoBlocksInThePanel) {
    StartTutorial(50, 1);
    DragBlock(BlockAt({0}), Nowhere());  // placed blocks do not move on this stage
    EXPECT_EQ(Program(), "F,LP_L1,LP_end");
    DragFromPalette(A::Up, PanelBottom());
    EXPECT_EQ(Program(), "F,LP_L1,LP_end");  // two blocks already
    GameDataCtx::isShowTutorial = false;     // with tutorials off the rules are gone
    DragBlock(BlockAt({1}), Nowhere());
    DragFromPalette(A::Down, PanelBottom());
    EXPECT_EQ(Program(), "F,S");
}

TEST_F(GatesTest, TheTutorialStepsAdvanceWhenTheExpectedBlockIsDropped) {
    InGameTutorial* t = StartTutorial(11, 2);
    t->tutorialState = 1;
    DragFromPalette(A::Loop, PanelBottom());
    EXPECT_EQ(t->tutorialState, 2);
    EXPECT_EQ(t->TempLoopForTutorial.get(), nullptr);  // the main panel was not empty
    // At step 2 a Forward must go into a Loop: dropped elsewhere it is discarded.
    DragFromPalette(A::Forward, PanelBottom());
    EXPECT_EQ(Program(), "F,LP_L1,LP_end,LP_L1,LP_end");
    EXPECT_EQ(t->tutorialState, 2);
    DragFromPalette(A::Forward, Onto(BlockAt({1})));
    EXPECT_EQ(Program(), "F,LP_L1,F,LP_end,LP_L1,LP_end");
    EXPECT_EQ(t->tutorialState, 4);  // the drop made it 3, whose step hides the demonstration and says so
}

TEST_F(GatesTest, TheTutorialOfStageTenWaitsForTheFourthCount) {
    InGameTutorial* t = StartTutorial(10, 2);
    t->tutorialState = 4;
    GameObject* loop = BlockAt({1});
    auto* counter = loop->GetComponent<LoopActionBlock>();
    Tap(loop->transform.Find("LoopItems/LoopHeader/LoopNumberField")->gameObject());
    ASSERT_TRUE(cm->loopContainerOpen);
    Tap(counter->loopButtonsContainer->transform.Find("LoopCount3")->gameObject());
    EXPECT_TRUE(cm->loopContainerOpen);
    EXPECT_EQ(counter->loopCount, 1);
    Tap(ui.backdrop);
    EXPECT_TRUE(cm->loopContainerOpen);  // held open at this step
    Tap(counter->loopButtonsContainer->transform.Find("LoopCount4")->gameObject());
    EXPECT_FALSE(cm->loopContainerOpen);
    EXPECT_EQ(counter->loopCount, 4);
    EXPECT_EQ(t->tutorialState, 6);  // the count made it 5, whose step opens the run button
    // Placed blocks never move on this stage.
    DragBlock(BlockAt({0}), Nowhere());
    EXPECT_EQ(Program(), "F,LP_L4,LP_end");
}

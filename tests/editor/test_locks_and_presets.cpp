// Locked blocks and the stage's preset program.

#include "EditorFixture.h"

#include "engine/UILayout.h"

class LocksTest : public EditorTest {};

TEST_F(LocksTest, ThrowingAwayALoopKeepsItsLockedBlockAndGivesTheOthersBack) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 7},
        {"type": 10, "count": 2, "commands": [{"type": 7, "isLocked": true}, {"type": 5}]}
    ])");
    ShowStage(Stage({{A::Forward, 2}, {A::RotateLeft, 2}, {A::Loop, 1}}, -1, preset));
    ASSERT_EQ(Program(), "F,LP_L2,F,TL,LP_end");
    GameObject* locked = BlockAt({1, 0});
    ASSERT_TRUE(locked->GetComponent<ActionBlocksAnswer>()->GetIsLockedValue());

    DragBlock(BlockAt({1}), Nowhere());
    // The locked Forward is at the end of the panel, at full width. The Turn and the Loop give
    // their uses back; both Forwards stay and keep theirs.
    EXPECT_EQ(Program(), "F,F");
    EXPECT_EQ(BlockAt({1}), locked);
    EXPECT_EQ(Size(locked).x, 463);
    EXPECT_EQ(LocalPosition(locked), (Vector2{-208, -112}));
    EXPECT_EQ(locked->GetComponent<ActionBlocksAnswer>()->tubeLock->rect.sizeDelta.x, 140);
    EXPECT_EQ(Remaining(A::RotateLeft), 2);
    EXPECT_EQ(Remaining(A::Loop), 1);
    EXPECT_EQ(Remaining(A::Forward), 0);
    EXPECT_EQ(Counter(), "2");
}

TEST_F(LocksTest, ALockedLoopInsideALoopThrownAwayIsRescuedWithWhatItHolds) {
    // Rescued whole: the Forward stays inside it and keeps its use taken, so the palette never
    // offers more Forwards than the stage allows.
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 10, "commands": [{"type": 10, "isLocked": true, "commands": [{"type": 7}]}, {"type": 5}]}
    ])");
    ShowStage(Stage({{A::Forward, 1}, {A::RotateLeft, 1}, {A::Loop, 2}}, -1, preset));
    ASSERT_EQ(Program(), "LP_L1,LP_L1,F,LP_end,TL,LP_end");
    ASSERT_EQ(Remaining(A::Loop), 0);
    ASSERT_EQ(Size(BlockAt({0, 0, 0})).x, 410);

    DragBlock(BlockAt({0}), Nowhere());
    EXPECT_EQ(Program(), "LP_L1,F,LP_end");
    EXPECT_EQ(Size(BlockAt({0})).x, 463);
    // What it holds now stands one level up, at that level's width.
    GameObject* forward = BlockAt({0, 0});
    EXPECT_EQ(Size(forward).x, 430);
    EXPECT_EQ(forward->GetComponent<ActionBlocksAnswer>()->tubeLock->rect.sizeDelta.x, 173);
    EXPECT_EQ(Remaining(A::Forward), 0);
    EXPECT_EQ(Remaining(A::RotateLeft), 1);  // at the stage's limit, not above it
    EXPECT_EQ(Remaining(A::Loop), 1);        // the rescued Loop keeps its use
    EXPECT_EQ(Counter(), "2");
}

TEST_F(LocksTest, ALockedBlockMovesOnlyUpAndDownAndReturnsHomeWhenLetGoOutside) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 7}, {"type": 9, "isLocked": true}, {"type": 5}
    ])");
    ShowStage(Stage({{A::Forward, -1}, {A::Jump, -1}, {A::RotateLeft, -1}}, -1, preset));
    GameObject* jump = BlockAt({1});
    auto* answer = jump->GetComponent<ActionBlocksAnswer>();
    ASSERT_TRUE(answer->isLocked);
    ASSERT_TRUE(answer->tubeLock->parent()->activeSelf());

    // Held and pulled far to the left and up, out of every panel.
    engine::Input::Press(jump);
    Frames(2);
    float x = engine::UI::ScreenRect(jump)->xMax();
    EXPECT_FLOAT_EQ(x, answer->originalXPosInMainPanel);
    engine::Input::MoveTo({300, 1030});
    Frames(3);
    auto held = engine::UI::ScreenRect(jump);
    EXPECT_FLOAT_EQ(held->xMax(), x);    // kept its column
    EXPECT_FLOAT_EQ(held->yMin(), 1030);  // followed the finger up
    engine::Input::ReleaseAt({300, 1030});
    Frames(2);

    EXPECT_EQ(Program(), "F,J,TL");
    EXPECT_EQ(BlockAt({1}), jump);
    EXPECT_EQ(LocalPosition(jump), (Vector2{-208, -112}));
    EXPECT_EQ(jump->rect.pivot, (Vector2{0, 1}));
    EXPECT_EQ(jump->GetComponent<engine::Collider>()->center, (engine::Vector3{230, -50, 0}));

    // Within the panel it can still change places.
    DragBlock(jump, [&] { return TopZone(); });
    EXPECT_EQ(Program(), "J,F,TL");
}

TEST_F(LocksTest, TheMysteryBoxesStageLaysOutItsLockedLoop) {
    ShowStage(ContentStage("stage_05_mystery_boxes.json"));
    EXPECT_EQ(Program(), "LP_L3,F,IF_Cs,IF_end,F,LP_end");
    EXPECT_EQ(Counter(), "4/6");

    GameObject* loopBlock = BlockAt({0});
    auto* loop = loopBlock->GetComponent<LoopActionBlock>();
    EXPECT_TRUE(loopBlock->GetComponent<ActionBlocksAnswer>()->isLocked);
    EXPECT_TRUE(loop->isLoopNumberLock);
    EXPECT_TRUE(loop->loopNumberLock->activeSelf());
    EXPECT_EQ(loop->loopNumber->text, "3");
    EXPECT_EQ(loop->loopCount, 3);

    GameObject* ifBlock = BlockAt({0, 1});
    auto* test = ifBlock->GetComponent<IfActionBlock>();
    EXPECT_TRUE(test->isIfConditionLock);
    EXPECT_TRUE(test->ifConditionLock->activeSelf());
    EXPECT_EQ(test->ifConditionEnum, 1);
    EXPECT_TRUE(test->conditionsObject[0]->activeSelf());
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(test->conditionsObject[i]->activeSelf()) << i;
    EXPECT_FALSE(ifBlock->GetComponent<ActionBlocksAnswer>()->isLocked);

    // Laid out: 430 wide inside, stacked with gaps of 8; the Loop holds 100 + 175 + 100.
    EXPECT_EQ(LocalPosition(loopBlock), (Vector2{-208, 0}));
    EXPECT_EQ(LocalPosition(BlockAt({0, 0})), (Vector2{-212.5f, 0}));
    EXPECT_EQ(LocalPosition(ifBlock), (Vector2{-212.5f, -108}));
    EXPECT_EQ(LocalPosition(BlockAt({0, 2})), (Vector2{-212.5f, -(108 + 183.0f)}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Size(BlockAt({0, i})).x, 430) << i;
    EXPECT_EQ(Size(loopBlock).y, 108 + 183 + 108 + 175);

    // The locked count does not open.
    Tap(loopBlock->transform.Find("LoopItems/LoopHeader/LoopNumberField")->gameObject());
    EXPECT_FALSE(cm->loopContainerOpen);
    EXPECT_FALSE(loop->loopButtonsContainer->activeSelf());

    // The palette of the stage: its commands only.
    for (A command : EditingCanvasBuilder::PaletteCommands()) {
        bool offered = command == A::Forward || command == A::Collect || command == A::Loop || command == A::If;
        EXPECT_EQ(Entry(command)->activeSelf(), offered) << static_cast<int>(command);
    }
    // The preset's Loop and If take the stage's one of each.
    EXPECT_EQ(Remaining(A::Loop), 0);
    EXPECT_EQ(Remaining(A::If), 0);
    // ... laid out once in the palette's grid, which is then switched off again.
    // The shown entries close up in reading order: hidden ones take no cell.
    const engine::GridLayoutGroup& grid = *cm->buttonsLayoutGroup;
    auto palette = engine::UI::ScreenRect(ui.palette);
    auto cell = [&](A command) { return engine::UI::ScreenRect(Entry(command)); };
    const float left = palette->xMin() + grid.padding.left;
    const float top = palette->yMax() - grid.padding.top;
    const float secondColumn = left + grid.cellSize.x + grid.spacing.x;
    const float secondRow = top - grid.cellSize.y - grid.spacing.y;
    EXPECT_FLOAT_EQ(cell(A::Forward)->xMin(), left);
    EXPECT_FLOAT_EQ(cell(A::Forward)->yMax(), top);
    EXPECT_FLOAT_EQ(cell(A::Collect)->xMin(), secondColumn);
    EXPECT_FLOAT_EQ(cell(A::Collect)->yMax(), top);
    EXPECT_FLOAT_EQ(cell(A::Loop)->xMin(), left);
    EXPECT_FLOAT_EQ(cell(A::Loop)->yMax(), secondRow);
    EXPECT_FLOAT_EQ(cell(A::If)->xMin(), secondColumn);
    EXPECT_FLOAT_EQ(cell(A::If)->yMax(), secondRow);
    EXPECT_FALSE(cm->buttonsLayoutGroup->enabled());
}

TEST_F(LocksTest, AFunctionPresetOutsideTheMainPanelSetsItsLimitAndFillsItsPanel) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 14, "count": 3, "inMain": false, "commands": [{"type": 7}, {"type": 10, "count": 999, "commands": [{"type": 9}]}]},
        {"type": 15, "count": 1, "inMain": true, "commands": []}
    ])");
    ShowStage(Stage({{A::Forward, -1}, {A::FunctionOne, -1}, {A::FunctionTwo, -1}}, -1, preset));
    EXPECT_EQ(Program(), "F2");
    EXPECT_EQ(Program(Panel::FunctionOne), "F,LP_Linf,J,LP_end");
    EXPECT_EQ(GameDataCtx::functionOneLimit, 3);
    EXPECT_EQ(GameDataCtx::functionTwoLimit, 1);
    EXPECT_EQ(cm->functionOneLimitText->text, "3/3");
    // The function panel's Loop is laid out too, though the panel is hidden.
    GameObject* loop = BlockAt({1}, Panel::FunctionOne);
    EXPECT_EQ(loop->GetComponent<LoopActionBlock>()->loopNumber->text, "∞");
    EXPECT_EQ(Size(loop).y, 108 + 175);
    EXPECT_EQ(Size(BlockAt({1, 0}, Panel::FunctionOne)).x, 430);
}

TEST_F(LocksTest, TheHelperFunctionsStageLeavesTheMainPanelEmpty) {
    ShowStage(ContentStage("stage_06_helper_functions.json"));
    EXPECT_EQ(Program(), "");
    EXPECT_EQ(GameDataCtx::functionOneLimit, 2);
    EXPECT_EQ(GameDataCtx::functionTwoLimit, 1);
    EXPECT_EQ(Counter(), "0/5");
    EXPECT_FALSE(runButton->activeSelf());
}

// Emptying panels: the clear button, and the stage set-up that empties all three.

#include "EditorFixture.h"

class ClearingTest : public EditorTest {};

TEST_F(ClearingTest, TheClearButtonEmptiesTheOpenPanelButKeepsLockedBlocks) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 5, "isLocked": true},
        {"type": 10, "commands": [{"type": 7}, {"type": 9, "isLocked": true}]}
    ])");
    ShowStage(Stage({{A::Forward, 2}, {A::Jump, 1}, {A::RotateLeft, 1}, {A::Loop, 1}}, -1, preset));
    DragFromPalette(A::Forward, PanelBottom());
    ASSERT_EQ(Program(), "TL,LP_L1,F,J,LP_end,F");
    ASSERT_EQ(Remaining(A::Forward), 0);

    Tap(ui.clearButton);
    EXPECT_EQ(Program(), "TL,J");
    EXPECT_EQ(Size(BlockAt({1})).x, 463);
    EXPECT_EQ(Counter(), "2");
    // Every block that goes gives its use back, the preset ones too; the locked ones keep theirs.
    EXPECT_EQ(Remaining(A::Forward), 2);
    EXPECT_EQ(Remaining(A::Loop), 1);
    EXPECT_EQ(Remaining(A::Jump), 0);
    EXPECT_EQ(Remaining(A::RotateLeft), 0);
    EXPECT_TRUE(cm->areCommandsRunning);
}

TEST_F(ClearingTest, StartingAStageEmptiesAllThreePanels) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 7, "isLocked": true},
        {"type": 14, "count": 4, "inMain": true, "commands": [{"type": 9}]},
        {"type": 15, "count": 4, "inMain": false, "commands": [{"type": 5}, {"type": 6}]}
    ])");
    ShowStage(Stage({{A::Forward, -1}}, 5, preset));
    ASSERT_EQ(Program(), "F,F1");
    ASSERT_EQ(Program(Panel::FunctionTwo), "TL,TR");

    ShowStage(Stage({{A::Jump, 3}}, 4));
    EXPECT_EQ(Program(), "");
    EXPECT_EQ(Program(Panel::FunctionOne), "");
    EXPECT_EQ(Program(Panel::FunctionTwo), "");
    EXPECT_EQ(cm->entireListCommandCount, 0);
    EXPECT_EQ(cm->functionTwoCommandCount, 0);
    EXPECT_EQ(Counter(), "0/4");
    EXPECT_FALSE(Entry(A::Forward)->activeSelf());
    EXPECT_TRUE(Entry(A::Jump)->activeSelf());
    EXPECT_EQ(Badge(A::Jump), "3");
    EXPECT_FALSE(runButton->activeSelf());
}

TEST_F(ClearingTest, ClearingDuringARunStopsTheRunFirst) {
    ShowStage(Stage({{A::Forward, -1}, {A::Jump, -1}}, -1));
    for (int i = 0; i < 3; ++i) DragFromPalette(A::Forward, PanelBottom());
    Tap(runButton);
    ASSERT_FALSE(cm->areCommandsRunning);
    Seconds(0.5f);
    Tap(ui.clearButton);
    EXPECT_EQ(Program(), "");
    EXPECT_TRUE(cm->areCommandsRunning);
    EXPECT_FALSE(againButton->activeSelf());
    EXPECT_TRUE(ui.palette->activeSelf());

    // The editor is open again.
    DragFromPalette(A::Jump, PanelBottom());
    EXPECT_EQ(Program(), "J");
}

TEST_F(ClearingTest, AStageThatLimitsACommandShowsItsBadgeAfterOneThatDidNot) {
    // The next question played in the same scene limits what the last one left free.
    ShowStage(Stage({{A::Jump, -1}}, -1));
    EXPECT_FALSE(Entry(A::Jump)->GetComponent<ActionBlocks>()->commandLimitObjet->activeSelf());
    ShowStage(Stage({{A::Jump, 3}}, -1));
    EXPECT_TRUE(Entry(A::Jump)->GetComponent<ActionBlocks>()->commandLimitObjet->activeSelf());
    EXPECT_EQ(Badge(A::Jump), "3");
}

// Clear takes every block the child may move, also from inside the stage's locked blocks, and
// keeps only the locked ones where they stand.
TEST_F(ClearingTest, ClearEmptiesLockedPresetBlocksOfWhatTheChildMayMove) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 10, "isLocked": true, "commands": [
            {"type": 9, "isLocked": true},
            {"type": 5},
            {"type": 11, "isLocked": true, "commands": [{"type": 8}]}
        ]}
    ])");
    ShowStage(Stage({{A::Forward, 2}, {A::Jump, 1}, {A::RotateLeft, 2}, {A::Collect, 2}, {A::Loop, 2}, {A::If, 2}},
                    -1, preset));
    ASSERT_EQ(Program(), "LP_L1,J,TL,IF_Cs,C,IF_end,LP_end");
    DragFromPalette(A::Forward, Onto(BlockAt({0})));  // the child's own block inside the locked Loop
    DragFromPalette(A::Forward, PanelBottom());
    ASSERT_EQ(Program(), "LP_L1,F,J,TL,IF_Cs,C,IF_end,LP_end,F");
    ASSERT_EQ(Remaining(A::Forward), 0);
    GameObject* loop = BlockAt({0});
    GameObject* test = BlockAt({0, 3});

    Tap(ui.clearButton);
    EXPECT_EQ(Program(), "LP_L1,J,IF_Cs,IF_end,LP_end");
    EXPECT_EQ(BlockAt({0}), loop);
    EXPECT_EQ(BlockAt({0, 1}), test);
    EXPECT_EQ(Counter(), "3");
    // The unlocked blocks give their uses back; the locked Loop, If and Jump keep theirs.
    EXPECT_EQ(Remaining(A::Forward), 2);
    EXPECT_EQ(Remaining(A::RotateLeft), 2);
    EXPECT_EQ(Remaining(A::Collect), 2);
    EXPECT_EQ(Remaining(A::Loop), 1);
    EXPECT_EQ(Remaining(A::If), 1);
    EXPECT_EQ(Remaining(A::Jump), 0);
    EXPECT_EQ(Size(BlockAt({0, 0})).x, 430);
}

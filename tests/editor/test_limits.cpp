// The counters against the stage's limits, their colours and the run button.

#include "EditorFixture.h"

#include "config/GameDataConstant.h"

namespace {

engine::Color Of(const RGBColor& c) { return engine::Color(c.r, c.g, c.b, 1); }

}  // namespace

class LimitsTest : public EditorTest {};

TEST_F(LimitsTest, SixBlocksOverALimitOfFiveTurnTheCounterRedAndStopTheRun) {
    ShowStage(Stage({{A::Forward, -1}, {A::Jump, -1}}, 5));
    for (int i = 0; i < 5; ++i) DragFromPalette(A::Forward, PanelBottom());
    EXPECT_EQ(Counter(), "5/5");
    EXPECT_EQ(cm->commandsLimitText->color, Of(GameDataConstant::blueColor));
    EXPECT_EQ(cm->moveCommandsLimitText->text, "5/5");
    EXPECT_TRUE(RunButtonEnabled());

    DragFromPalette(A::Jump, PanelBottom());
    EXPECT_EQ(Counter(), "6/5");
    EXPECT_EQ(cm->commandsLimitText->color, Of(GameDataConstant::redColor));
    EXPECT_EQ(cm->moveCommandsLimitText->color, Of(GameDataConstant::redColor));
    EXPECT_FALSE(RunButtonEnabled());
    EXPECT_TRUE(runButton->activeSelf());

    // One block thrown away: within the limit again.
    DragBlock(BlockAt({5}), Nowhere());
    EXPECT_EQ(Counter(), "5/5");
    EXPECT_EQ(cm->commandsLimitText->color, Of(GameDataConstant::blueColor));
    EXPECT_TRUE(RunButtonEnabled());
}

TEST_F(LimitsTest, WithoutALimitTheCounterShowsTheCountAloneAndNeverTurnsRed) {
    ShowStage(Stage({{A::Forward, -1}}, -1));
    for (int i = 0; i < 7; ++i) DragFromPalette(A::Forward, PanelBottom());
    // Seven blocks overflow the window; the drops still land at the end of the list.
    EXPECT_EQ(Program(), "F,F,F,F,F,F,F");
    EXPECT_EQ(Counter(), "7");
    EXPECT_EQ(cm->commandsLimitText->color, Of(GameDataConstant::blueColor));
    EXPECT_TRUE(RunButtonEnabled());
}

TEST_F(LimitsTest, AnEmptyMainPanelHidesTheRunButton) {
    ShowStage(Stage({{A::Forward, -1}}, 5));
    EXPECT_FALSE(runButton->activeSelf());
    DragFromPalette(A::Forward, PanelBottom());
    EXPECT_TRUE(runButton->activeSelf());
    DragBlock(BlockAt({0}), Nowhere());
    EXPECT_FALSE(runButton->activeSelf());
}

TEST_F(LimitsTest, AFunctionPanelOverItsLimitStopsTheRunToo) {
    // Function one takes at most one block; its preset holds two.
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 14, "count": 1, "inMain": true, "commands": [{"type": 7}, {"type": 9}]}
    ])");
    ShowStage(Stage({{A::Forward, -1}, {A::FunctionOne, -1}}, -1, preset));
    EXPECT_EQ(GameDataCtx::functionOneLimit, 1);
    EXPECT_EQ(Program(), "F1");
    EXPECT_EQ(Program(Panel::FunctionOne), "F,J");
    EXPECT_EQ(cm->functionOneCommandCount, 2);
    EXPECT_EQ(cm->functionOneLimitText->text, "2/1");
    EXPECT_EQ(cm->functionOneLimitText->color, Of(GameDataConstant::redColor));
    EXPECT_EQ(cm->functionTwoLimitText->color, Of(GameDataConstant::functionBrownColor));
    EXPECT_FALSE(RunButtonEnabled());
}

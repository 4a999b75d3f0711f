// The counters against the stage's limits, their colours and the run button.

#include "EditorFixture.h"

#include "config/GameDataConstant.h"
#include "engine/UIGeometry.h"
#include "scenes/UsedUpLook.h"

#include <limits>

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

// A preset block takes a use of its kind: the palette never offers more of a kind than the stage
// allows in all, and a deleted preset block gives its use back.
TEST_F(LimitsTest, PresetBlocksCountAgainstTheirKindsLimits) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 10, "count": 4, "commands": [{"type": 7}, {"type": 11, "commands": []}]}
    ])");
    ShowStage(Stage({{A::Forward, -1}, {A::RotateLeft, -1}, {A::Loop, 1}, {A::If, 2}}, 6, preset));
    ASSERT_EQ(Program(), "LP_L4,F,IF_Cs,IF_end,LP_end");
    EXPECT_EQ(Badge(A::Loop), "0");
    EXPECT_EQ(Badge(A::If), "1");
    EXPECT_FALSE(Entry(A::Loop)->GetComponent<ActionBlocks>()->CheckIsDraggable()) << "the one loop is the preset's";
    DragFromPalette(A::Loop, PanelBottom());
    EXPECT_EQ(Program(), "LP_L4,F,IF_Cs,IF_end,LP_end");

    DragFromPalette(A::If, PanelBottom());
    EXPECT_EQ(Badge(A::If), "0");
    DragBlock(BlockAt({0}), Nowhere());
    EXPECT_EQ(Program(), "IF_Cs,IF_end");
    EXPECT_EQ(Badge(A::Loop), "1") << "the preset loop's use is back, and no more";
    EXPECT_EQ(Badge(A::If), "1") << "and so is the use of the preset if inside it";
    DragFromPalette(A::Loop, PanelBottom());
    EXPECT_EQ(Badge(A::Loop), "0");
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

// Every way back to editing asks the limits again: the pause panel (which resets the stage),
// and the room rule of the collaboration layer.
TEST_F(LimitsTest, AProgramOverALimitStaysUnrunnableThroughPauseAndResume) {
    struct Case {
        const char* name;
        int total;
        const char* preset;
    };
    const std::vector<Case> cases{
        {"main panel", 5, R"([])"},
        {"function one", -1, R"([{"type": 14, "count": 1, "inMain": true, "commands": [{"type": 7}, {"type": 7}]}])"},
        {"function two", -1, R"([{"type": 15, "count": 1, "inMain": true, "commands": [{"type": 7}, {"type": 7}]}])"},
    };
    auto* account = engine::Singleton<AccountManager>::Instance();
    engine::Image* look = runButton->AddComponent<engine::Image>();
    multiplayer->singleRunButtonImage = look;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account->SetRoomId("null");
        ShowStage(Stage({{A::Forward, -1}, {A::FunctionOne, -1}, {A::FunctionTwo, -1}}, c.total,
                        nlohmann::ordered_json::parse(c.preset)));
        int blocks = c.total == 5 ? 6 : 1;
        for (int i = 0; i < blocks; ++i) DragFromPalette(A::Forward, PanelBottom());
        ASSERT_FALSE(RunButtonEnabled());

        Tap(pauseButton);
        ASSERT_TRUE(stageResult->leaveRoomOpen);
        Tap(resumeButton);
        EXPECT_FALSE(RunButtonEnabled());
        EXPECT_LT(look->color.a, 1.0f) << "the button looks as if it could be pressed";
        Tap(runButton);
        EXPECT_TRUE(cm->areCommandsRunning) << "the program over its limit runs";

        // In a room the single button is enabled by the room rule, but not over the limits.
        account->SetRoomId("room-7");
        multiplayer->SetCorrectStartButton();
        EXPECT_FALSE(RunButtonEnabled());
    }
    // Within the limits the same paths enable it.
    account->SetRoomId("null");
    ShowStage(Stage({{A::Forward, -1}}, 5));
    DragFromPalette(A::Forward, PanelBottom());
    Tap(pauseButton);
    Tap(resumeButton);
    EXPECT_TRUE(RunButtonEnabled());
    EXPECT_FLOAT_EQ(look->color.a, 1.0f);
}

// Preset blocks take their uses; giving them back never offers more blocks than the stage allows.
TEST_F(LimitsTest, APaletteCountNeverRisesAboveTheStagesLimit) {
    nlohmann::ordered_json preset = nlohmann::ordered_json::parse(R"([
        {"type": 5}, {"type": 10, "commands": [{"type": 5}]}
    ])");
    ShowStage(Stage({{A::RotateLeft, 2}, {A::Loop, 1}}, -1, preset));
    ASSERT_EQ(Program(), "TL,LP_L1,TL,LP_end");
    ASSERT_EQ(Remaining(A::RotateLeft), 0);

    DragBlock(BlockAt({0}), Nowhere());  // a preset Turn thrown away
    EXPECT_EQ(Remaining(A::RotateLeft), 1);
    EXPECT_EQ(Badge(A::RotateLeft), "1");
    DragFromPalette(A::RotateLeft, PanelBottom());
    EXPECT_EQ(Remaining(A::RotateLeft), 0);
    DragBlock(BlockAt({0}), Nowhere());  // the preset Loop with its Turn
    EXPECT_EQ(Program(), "TL");
    EXPECT_EQ(Remaining(A::RotateLeft), 1);
    EXPECT_EQ(Remaining(A::Loop), 1);
    Tap(ui.clearButton);
    EXPECT_EQ(Remaining(A::RotateLeft), 2);
    EXPECT_EQ(Badge(A::RotateLeft), "2");
    Tap(ui.clearButton);
    EXPECT_EQ(Remaining(A::RotateLeft), 2) << "never above the limit";
    // Unlimited stays unlimited.
    ShowStage(Stage({{A::RotateLeft, -1}}, -1, nlohmann::ordered_json::parse(R"([{"type": 5}])")));
    DragBlock(BlockAt({0}), Nowhere());
    EXPECT_EQ(Remaining(A::RotateLeft), ActionBlocks::kUnlimitedCount);
}

// A used-up palette block looks used up: faded, with its "0" badge still bright; it looks
// ready again as soon as a use comes back. Unlimited and still-available blocks never fade.
TEST_F(LimitsTest, AUsedUpPaletteBlockLooksUsedUpUntilAUseComesBack) {
    ShowStage(Stage({{A::Forward, -1}, {A::RotateLeft, 2}, {A::Collect, 0}}, -1));
    auto alpha = [this](A command) { return engine::UI::GroupAlpha(Entry(command)); };
    auto badgeAlpha = [this](A command) {
        return engine::UI::GroupAlpha(Entry(command)->GetComponent<ActionBlocks>()->commandLimitObjet.get());
    };
    EXPECT_FLOAT_EQ(alpha(A::Collect), UsedUpLook::kFadedAlpha) << "none to take from the start";
    EXPECT_FLOAT_EQ(badgeAlpha(A::Collect), 1.0f);
    EXPECT_FLOAT_EQ(alpha(A::RotateLeft), 1.0f);
    Tap(Entry(A::RotateLeft));
    EXPECT_FLOAT_EQ(alpha(A::RotateLeft), 1.0f) << "one use left";
    Tap(Entry(A::RotateLeft));
    ASSERT_EQ(Remaining(A::RotateLeft), 0);
    EXPECT_FLOAT_EQ(alpha(A::RotateLeft), UsedUpLook::kFadedAlpha);
    EXPECT_FLOAT_EQ(badgeAlpha(A::RotateLeft), 1.0f);
    EXPECT_EQ(Badge(A::RotateLeft), "0");
    // Still pressed as before: the press is refused, nothing is added.
    Tap(Entry(A::RotateLeft));
    EXPECT_EQ(Program(), "TL,TL");
    DragBlock(BlockAt({0}), Nowhere());
    EXPECT_EQ(Remaining(A::RotateLeft), 1);
    EXPECT_FLOAT_EQ(alpha(A::RotateLeft), 1.0f);
    for (int i = 0; i < 4; ++i) Tap(Entry(A::Forward));
    EXPECT_FLOAT_EQ(alpha(A::Forward), 1.0f) << "unlimited";
}

// A limit is -1 (none) or a count; any other negative number in a definition allows nothing.
TEST_F(LimitsTest, ANegativeLimitOtherThanMinusOneAllowsNothing) {
    for (int limit : {-2, -7, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(limit);
        nlohmann::ordered_json preset = nlohmann::ordered_json::array();
        preset.push_back({{"type", 15}, {"count", limit}, {"inMain", false}, {"commands", {{{"type", 9}}}}});
        ShowStage(Stage({{A::Forward, limit}, {A::Jump, -1}}, limit, preset));
        EXPECT_EQ(Remaining(A::Forward), 0);
        EXPECT_EQ(Badge(A::Forward), "0");
        EXPECT_TRUE(Entry(A::Forward)->GetComponent<ActionBlocks>()->commandLimitObjet->activeSelf());
        DragFromPalette(A::Forward, PanelBottom());
        EXPECT_EQ(Program(), "");
        EXPECT_EQ(Remaining(A::Forward), 0);

        DragFromPalette(A::Jump, PanelBottom());
        EXPECT_EQ(Program(), "J");
        EXPECT_EQ(Counter(), "1/0");
        EXPECT_EQ(cm->commandsLimitText->color, Of(GameDataConstant::redColor));
        EXPECT_EQ(GameDataCtx::functionTwoLimit, 0);
        EXPECT_EQ(cm->functionTwoLimitText->text, "1/0");
        EXPECT_FALSE(RunButtonEnabled());
    }
}

// The hint button on the real game scene: it appears after the third run without a win, and
// each press shows one more step of help for the child's own program, worked out off the frame.

#include "core/PlayScenario.h"

#include "editor/StageHints.h"
#include "engine/UIGraphics.h"
#include "shell/WordKeys.h"

#include <chrono>
#include <thread>

namespace scene_test {
namespace {

// North from (0, 0) to the goal at (0, 4), with water on both sides of (0, 2). Forward and
// both turns are offered.
PlayStage Corridor() {
    PlayStage stage;
    for (int y = 0; y <= 4; ++y) stage.tiles.push_back({0, y, 0});
    stage.tiles.push_back({-1, 2, 0, 4});
    stage.tiles.push_back({1, 2, 0, 4});
    stage.goal = {0, 4, 0};
    stage.palette = {{7, -1}, {5, -1}, {6, -1}};
    return stage;
}

class StageHintsTest : public PlayScenarioTest {
protected:
    StageHints& hints() const { return *StageHints::instance; }
    bool ButtonShown() const { return hints().hintButton->activeInHierarchy(); }
    bool BubbleShown() const { return hints().bubble->activeInHierarchy(); }
    std::string Text(const char* name) const { return Find(name)->GetComponent<engine::Label>()->text; }

    // A run that does not win, stopped by the stop button (the attempt is recorded).
    void FailedRun() {
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
        ASSERT_FALSE(result().isGameEnd);
        engine::Input::Click(Find("AgainButton"));
        engine::Engine::RunFrames(3);
        ASSERT_TRUE(cm().areCommandsRunning) << "the stage is idle again";
    }

    // Presses the hint button and lets frames run until the solver has answered (real time:
    // the search runs on its own thread).
    void PressAndWait() {
        engine::Input::Click(hints().hintButton.get());
        engine::Engine::Frame();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (hints().Thinking() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            engine::Engine::Frame();
        }
        ASSERT_FALSE(hints().Thinking());
        engine::Engine::Frame();
    }
};

TEST_F(StageHintsTest, AfterTheThirdRunEachPressShowsOneMoreStep) {
    struct Case {
        const char* program;
        const char* firstKey;
        int marked;             // the block marked in the first step, -1 for none
        const char* secondKey;
        const char* fittingIcon;
    };
    const Case cases[] = {
        // The turn at the water leaves a way back; the Forward after it does not.
        {"F,F,TL,F", WordKeys::HintWrongBlock, 3, WordKeys::HintTryThis, "Commands/Icon_RotateRightCommand"},
        // Right so far, too short.
        {"F,F", WordKeys::HintBlocksMissing, -1, WordKeys::HintAddThis, "Commands/Icon_ForwardCommand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(Load(Corridor().Text()));
        ASSERT_NO_FATAL_FAILURE(PlaceProgram(c.program));
        for (int run = 1; run <= StageHints::kRunsBeforeHints; ++run) {
            EXPECT_FALSE(ButtonShown()) << "before run " << run;
            ASSERT_NO_FATAL_FAILURE(FailedRun());
        }
        ASSERT_TRUE(ButtonShown());
        EXPECT_FALSE(BubbleShown());

        ASSERT_NO_FATAL_FAILURE(PressAndWait());
        EXPECT_TRUE(BubbleShown());
        EXPECT_EQ(hints().step(), 1);
        EXPECT_EQ(hints().messageKey(), c.firstKey);
        EXPECT_FALSE(Text("HintText").empty());
        EXPECT_NE(Text("HintText"), c.firstKey) << "the word, not its key";
        EXPECT_FALSE(hints().fittingBlock->activeInHierarchy()) << "the first step names no block";
        const auto blocks = MainBlocks();
        for (int i = 0; i < static_cast<int>(blocks.size()); ++i)
            EXPECT_EQ(blocks[i]->mishapMark->activeSelf(), i == c.marked) << "block " << i;

        // The second press: the block that fits, and no more on later presses.
        for (int press = 2; press <= 3; ++press) {
            engine::Input::Click(hints().hintButton.get());
            engine::Engine::Frame();
            EXPECT_EQ(hints().step(), 2);
            EXPECT_EQ(hints().messageKey(), c.secondKey);
            EXPECT_TRUE(hints().fittingBlock->activeInHierarchy());
            EXPECT_EQ(hints().fittingIcon->sprite, c.fittingIcon);
            EXPECT_FALSE(Text("HintBlockText").empty());
        }

        // A run puts the hint away with its mark.
        engine::Input::Click(Find("RunButtonSingle"));
        engine::Engine::RunFrames(2);
        EXPECT_FALSE(BubbleShown());
        EXPECT_FALSE(ButtonShown());
        for (ActionBlocksAnswer* b : MainBlocks()) EXPECT_FALSE(b->mishapMark->activeSelf());
    }
}

}  // namespace
}  // namespace scene_test

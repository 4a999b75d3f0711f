// Watching a program run on the real game scene: the step button runs one block per press with
// the block about to run highlighted, a Loop shows the pass it is on, a call shows its
// function's blocks running, and the speed buttons say which speed is on.

#include "core/PlayScenario.h"

#include "core/StepRun.h"
#include "engine/UIGraphics.h"

#include <cmath>

namespace scene_test {
namespace {

// A straight path north from (0, 0) to the goal at (0, 4).
PlayStage Path() {
    PlayStage stage;
    for (int y = 0; y <= 4; ++y) stage.tiles.push_back({0, y, 0});
    stage.goal = {0, 4, 0};
    return stage;
}

class StepRunTest : public PlayScenarioTest {
protected:
    StepRun& steps() const { return *StepRun::instance; }
    void Step() {
        engine::Input::Click(Find("StepButton"));
        engine::Engine::RunFor(2.5f);  // longer than any block's step and animation
    }
    // The indices of the list's blocks that are highlighted.
    static std::vector<int> Lit(const engine::GameObject* list) {
        std::vector<int> lit;
        const auto blocks = CommandManager::GetBlocks(list);
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i]->isLightUp && blocks[i]->arrowHighlight->activeSelf()) lit.push_back(static_cast<int>(i));
        return lit;
    }
    int Yaw() const { return static_cast<int>(std::lround(Robot().CurrentYaw())) % 360; }
    LoopActionBlock& FirstLoop() const { return *MainBlocks().front()->GetComponent<LoopActionBlock>(); }
    // The pass the Loop's badge shows; "" when the badge is hidden.
    std::string LoopPass() const {
        const LoopActionBlock& loop = FirstLoop();
        return loop.loopPassBadge->activeSelf() ? loop.loopPass->text : std::string();
    }
};

TEST_F(StepRunTest, EachPressRunsOneBlockAndTheRunWaitsOnTheNextOneHighlighted) {
    ASSERT_TRUE(Load(Path().Text()));
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("F,TR,TL,F,F,F"));
    engine::Engine::Frame();
    ASSERT_TRUE(Find("StepButton")->activeInHierarchy()) << "offered with the run button";
    const engine::GameObject* main = cm().mainPanel.get();

    Step();
    EXPECT_FALSE(cm().areCommandsRunning) << "the press started a run";
    EXPECT_EQ(RobotTile(), (std::tuple{0, 1, 0}));
    EXPECT_EQ(Lit(main), std::vector<int>{1}) << "the block about to run is highlighted";
    EXPECT_TRUE(steps().IsWaiting());
    engine::Engine::RunFor(3);
    EXPECT_EQ(Yaw(), 0) << "nothing runs without a press";
    EXPECT_EQ(Lit(main), std::vector<int>{1});

    Step();
    EXPECT_EQ(Yaw(), 90);
    EXPECT_EQ(Lit(main), std::vector<int>{2});
    Step();
    Step();
    EXPECT_EQ(Yaw(), 0);
    EXPECT_EQ(RobotTile(), (std::tuple{0, 2, 0}));
    EXPECT_EQ(Lit(main), std::vector<int>{4});

    // Stop: the attempt is recorded and the stage starts over, as without steps.
    const size_t attempts = cm().resultTrials.trialsList.size();
    engine::Input::Click(Find("AgainButton"));
    engine::Engine::RunFrames(2);
    EXPECT_TRUE(cm().areCommandsRunning);
    EXPECT_EQ(cm().resultTrials.trialsList.size(), attempts + 1);
    EXPECT_EQ(RobotTile(), (std::tuple{0, 0, 0}));
    EXPECT_FALSE(steps().IsStepping());
    EXPECT_TRUE(Lit(main).empty());

    // The run button runs the whole program without waiting; the step button then makes it
    // wait before its next block.
    engine::Input::Click(Find("RunButtonSingle"));
    engine::Engine::RunFor(0.3f);
    engine::Input::Click(Find("StepButton"));
    engine::Engine::RunFor(4);
    EXPECT_EQ(RobotTile(), (std::tuple{0, 1, 0}));
    EXPECT_EQ(Lit(main), std::vector<int>{1});
    EXPECT_TRUE(steps().IsWaiting());
    engine::Input::Click(Find("AgainButton"));
    engine::Engine::RunFrames(2);
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
    EXPECT_TRUE(result().isGameEnd) << "a plain run wins without any press";
    EXPECT_FALSE(steps().stepButton->activeSelf()) << "not offered once the stage is won";
}

TEST_F(StepRunTest, ALoopShowsItsPassAndACallShowsItsFunctionRunning) {
    ASSERT_TRUE(Load(Path().Text()));
    ASSERT_NO_FATAL_FAILURE(PlaceProgram("LP_L3(F),F1,F"));
    ASSERT_NO_FATAL_FAILURE(PlaceProgramIn(cm().functionOne.get(), "TR,TL"));
    engine::Engine::Frame();
    EXPECT_EQ(LoopPass(), "") << "no pass before the run";

    Step();
    EXPECT_EQ(LoopPass(), "2/3");
    EXPECT_EQ(RobotTile(), (std::tuple{0, 1, 0}));
    Step();
    EXPECT_EQ(LoopPass(), "3/3");
    EXPECT_TRUE(cm().mainPanelView->activeSelf());
    Step();
    // The loop is over; the run waits on the function's first block, shown in its own panel,
    // with the call block lit in the main panel behind it.
    EXPECT_EQ(LoopPass(), "");
    EXPECT_EQ(RobotTile(), (std::tuple{0, 3, 0}));
    EXPECT_TRUE(cm().functionOnePanelView->activeSelf());
    EXPECT_FALSE(cm().mainPanelView->activeSelf());
    EXPECT_EQ(Lit(cm().functionOne.get()), std::vector<int>{0});
    EXPECT_EQ(Lit(cm().mainPanel.get()), std::vector<int>{1});
    Step();
    EXPECT_EQ(Yaw(), 90);
    EXPECT_EQ(Lit(cm().functionOne.get()), std::vector<int>{1});
    Step();
    EXPECT_TRUE(cm().mainPanelView->activeSelf()) << "back in the main panel after the call";
    EXPECT_FALSE(cm().functionOnePanelView->activeSelf());
    EXPECT_EQ(Lit(cm().mainPanel.get()), std::vector<int>{2});

    // A plain run shows the passes as they come and the function while it is called.
    engine::Input::Click(Find("AgainButton"));
    engine::Engine::RunFrames(2);
    engine::Input::Click(Find("RunButtonSingle"));
    std::vector<std::string> passes;
    bool functionShown = false;
    ASSERT_TRUE(engine::Engine::RunUntil(
        [&] {
            const std::string pass = LoopPass();
            if (!pass.empty() && (passes.empty() || passes.back() != pass)) passes.push_back(pass);
            functionShown = functionShown || cm().functionOnePanelView->activeSelf();
            return result().isGameEnd;
        },
        20));
    EXPECT_EQ(passes, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_TRUE(functionShown);
    engine::Engine::RunFor(1);
    EXPECT_TRUE(cm().mainPanelView->activeSelf());
    EXPECT_EQ(LoopPass(), "");
}

TEST_F(StepRunTest, TheSpeedButtonShowsTheSpeedThatIsOn) {
    ASSERT_TRUE(Load(Path().Text()));
    engine::GameObject* normal = cm().fastForwardButtonx1.get();
    engine::GameObject* fast = cm().fastForwardButtonx2.get();
    auto word = [](engine::GameObject* button) {
        return button->GetComponentInChildren<engine::Label>()->text;
    };
    EXPECT_TRUE(normal->activeSelf());
    EXPECT_FALSE(fast->activeSelf());
    EXPECT_EQ(word(normal), "1×");
    engine::Input::Click(normal);
    engine::Engine::Frame();
    EXPECT_EQ(cm().animationSpeed, 2);
    EXPECT_FALSE(normal->activeSelf());
    EXPECT_TRUE(fast->activeSelf());
    EXPECT_EQ(word(fast), "2×");
    EXPECT_NE(fast->GetComponent<engine::Image>()->sprite, normal->GetComponent<engine::Image>()->sprite)
        << "the fast button has its own, lit look";
    engine::Input::Click(fast);
    engine::Engine::Frame();
    EXPECT_EQ(cm().animationSpeed, 1);
    EXPECT_TRUE(normal->activeSelf());
}

}  // namespace
}  // namespace scene_test

// The program runner in a real scene: a content stage's tile world and objects, real robots and
// the run controls, driven frame by frame on the simulated clock (1/60 s per frame).
#include "core/RunnerFixture.h"

#include "model/CollaborationAnswerJson.h"
#include "core/CollectableItem.h"
#include "model/CommandNotation.h"
#include "editor/LoopActionBlock.h"
#include "shell/AudioManager.h"

#include <algorithm>

using namespace runner_test;
using engine::Engine;

namespace {

constexpr int kFramesPerSecond = 60;
// A step of 0.8 s whose robot animation also lasts 0.8 s: the runner's wait ends on frame 48,
// the robot lands on frame 49 (its last frame past the end), the runner sees it on frame 50.
constexpr int kAnimatedMoveFrames = 50;

// The block of a flat list that is highlighted now; -1 for none.
int LitIndex(const GameObject* list) {
    auto blocks = CommandManager::GetBlocks(list);
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i]->isLightUp) return static_cast<int>(i);
    return -1;
}

// Frames on which a block's highlight came on, counted from the call, over a number of frames.
std::vector<int> FramesLitOn(GameObject* block, int frames, bool alreadyLit) {
    std::vector<int> on;
    bool was = alreadyLit;
    if (alreadyLit) on.push_back(0);
    for (int f = 1; f <= frames; ++f) {
        Engine::RunFrames(1);
        bool now = block->GetComponent<ActionBlocksAnswer>()->isLightUp;
        if (now && !was) on.push_back(f);
        was = now;
    }
    return on;
}

// ---- Walking a program ----

TEST_F(RunnerTest, WalkProgramRunsBlockByBlockHighlightingEachInTurn) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("N,N,E");
    ASSERT_TRUE(runButtonSingle->activeSelf());
    ASSERT_TRUE(cm->areCommandsRunning);  // idle

    PressRun();
    EXPECT_FALSE(cm->areCommandsRunning);
    EXPECT_FALSE(palette->activeSelf());
    EXPECT_TRUE(againButton->activeSelf());
    EXPECT_TRUE(Robot().playerCollider->enabled());
    EXPECT_EQ(EventCount("tap_game_run_cmd"), 1);
    EXPECT_EQ(LitIndex(cm->mainPanel.get()), 0);
    EXPECT_TRUE(Lit(Block({0})));

    // Each block stays lit for its whole step; when the next one lights, the robot stands
    // exactly where the step took it (a direction block turns the robot as it starts).
    struct Expect {
        int litBlock;
        Vector3 reached;
        int yaw;
    };
    const Expect steps[] = {{1, {0, 1, 0}, 0}, {2, {0, 2, 0}, 90}, {-1, {1, 2, 0}, 90}};
    int previous = 0;
    for (const Expect& e : steps) {
        Engine::RunFrames(kAnimatedMoveFrames - 1);
        EXPECT_EQ(LitIndex(cm->mainPanel.get()), previous);
        Engine::RunFrames(1);
        EXPECT_EQ(LitIndex(cm->mainPanel.get()), e.litBlock);
        if (previous >= 0) {
            EXPECT_FALSE(Lit(Block({previous})));
        }
        EXPECT_EQ(ScenePosition(), StageMapManager::ScenePosition(e.reached));
        EXPECT_EQ(Yaw(), e.yaw);
        previous = e.litBlock;
    }
    EXPECT_EQ(Tile(), Vector3(1, 2, 0));

    // The list has run out: one more frame ends the run, and the runner stays "running" with
    // nothing to do until the player presses the button again.
    Engine::RunFrames(1);
    EXPECT_TRUE(RunEnded());
    Engine::RunFrames(120);
    EXPECT_FALSE(cm->areCommandsRunning);
    EXPECT_FALSE(palette->activeSelf());
    EXPECT_EQ(Tile(), Vector3(1, 2, 0));
    EXPECT_EQ(LitAnywhere(), 0);
    EXPECT_TRUE(cm->resultTrials.trialsList.empty());
}

// ---- Step times ----

struct StepCase {
    const char* name;
    const char* stage;
    const char* program;
    int speed;
    int litFrames;     // frames the single block stays lit
    int arrivalFrame;  // frame on which the robot reaches its new place (0: it does not move)
    Vector3 tile;      // where it ends
};

class StepTimes : public RunnerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTimes, AStepLastsItsTimeOverTheSpeedAndUntilTheRobotIsDone) {
    const StepCase& c = GetParam();
    LoadStage(c.stage);
    SetProgram(c.program);
    if (c.speed == 2) engine::Input::Click(normalSpeedButton);
    Engine::RunFrames(1);
    ASSERT_EQ(cm->GetAnimationSpeed(), c.speed);
    const Vector3 start = Tile();
    const Vector3 target = StageMapManager::ScenePosition(c.tile);

    PressRun();
    GameObject* block = Block({0});
    ASSERT_TRUE(Lit(block));
    int arrived = start == c.tile ? 0 : -1;
    int litFrames = -1;
    for (int f = 1; f <= 200 && litFrames < 0; ++f) {
        Engine::RunFrames(1);
        if (arrived < 0 && ScenePosition() == target) arrived = f;
        if (!block->GetComponent<ActionBlocksAnswer>()->isLightUp) litFrames = f;
    }
    EXPECT_EQ(litFrames, c.litFrames);
    EXPECT_EQ(arrived, c.arrivalFrame);
    EXPECT_EQ(Tile(), c.tile);
}

INSTANTIATE_TEST_SUITE_P(
    Runner, StepTimes,
    ::testing::Values(
        // Forward: the walk reaches its tile when 0.8 s / speed have passed, as the runner's wait
        // ends; the walk reports one frame later and the runner sees that one frame after.
        StepCase{"ForwardNormal", "stage_01_first_steps.json", "F", 1, 50, 48, {0, 1, 0}},
        StepCase{"ForwardFast", "stage_01_first_steps.json", "F", 2, 26, 24, {0, 1, 0}},
        StepCase{"DirectionNormal", "stage_01_first_steps.json", "E", 1, 50, 48, {1, 0, 0}},
        StepCase{"TurnFast", "stage_01_first_steps.json", "TR", 2, 26, 0, {0, 0, 0}},
        // Jump: the step time 0.75 s outlasts the 0.65 s jump.
        StepCase{"JumpNormal", "stage_03_up_the_steps.json", "J", 1, 45, 40, {1, 0, 1}},
        StepCase{"JumpFast", "stage_03_up_the_steps.json", "J", 2, 23, 20, {1, 0, 1}},
        // A blocked move, a stop and a collect on an empty tile complete at once: the step time alone.
        StepCase{"BlockedNormal", "stage_01_first_steps.json", "W", 1, 48, 0, {0, 0, 0}},
        StepCase{"BlockedFast", "stage_01_first_steps.json", "W", 2, 24, 0, {0, 0, 0}},
        StepCase{"StopNormal", "stage_01_first_steps.json", "Stop", 1, 48, 0, {0, 0, 0}},
        StepCase{"CollectNothingFast", "stage_01_first_steps.json", "C", 2, 24, 0, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, FastSpeedHalvesEveryWaitOfAWalk) {
    // Two walks at speed 2: each waits 0.4 s, plus the frame the robot still needs to report,
    // plus the frame in which the runner sees it; the second step starts right then.
    LoadStage("stage_01_first_steps.json");
    SetProgram("F,F");
    engine::Input::Click(normalSpeedButton);
    PressRun();
    const float started = engine::Time::time();
    ASSERT_EQ(cm->animationSpeed, 2);
    const int secondLit = FramesUntil([&] { return LitIndex(cm->mainPanel.get()) == 1; });
    EXPECT_EQ(secondLit, 26);
    EXPECT_NEAR(engine::Time::time() - started, 0.4f + 2.0f / kFramesPerSecond, 1e-4);
    // The second walk began in that frame: it is a 0.4 s walk too.
    const int landed = FramesUntil([&] { return ScenePosition() == Vector3(0, 0, 2); });
    EXPECT_EQ(landed, 24);
}

// ---- Loops ----

TEST_F(RunnerTest, LoopOfEachCountRunsItsBodyThatManyTimes) {
    for (int count = 1; count <= 5; ++count) {
        SCOPED_TRACE("count " + std::to_string(count));
        TearDown();
        SetUp();
        LoadStage("stage_05_mystery_boxes.json");  // a straight row eastwards, six tiles long
        program->Build(Panel::MainPanel, "LP_L" + std::to_string(count) + "(F)");
        LayoutMainPanel();
        GameObject* loop = Block({0});
        GameObject* body = Block({0, 0});
        PressRun();
        EXPECT_FALSE(loop->GetComponent<ActionBlocksAnswer>()->isLightUp);  // a Loop is never lit

        // Each pass: the walk (50 frames) and one frame after the pass.
        std::vector<int> passes = FramesLitOn(body, count * 51 + 5, true);
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) expected.push_back(i * 51);
        EXPECT_EQ(passes, expected);
        EXPECT_EQ(Tile(), Vector3(count, 0, 0));
        EXPECT_TRUE(RunEnded());
        EXPECT_FALSE(loop->GetComponent<ActionBlocksAnswer>()->isLightUp);
    }
}

TEST_F(RunnerTest, LoopAfterLoopAndNestedLoopsTakeTheirBodiesInOrder) {
    LoadStage("stage_05_mystery_boxes.json");
    SetProgram("LP_L2(F),LP_L1(LP_L2(F),TL,TL,TR,TR)");
    PressRun();
    ASSERT_NE(FramesUntil([&] { return RunEnded(); }), -1);
    EXPECT_EQ(Tile(), Vector3(4, 0, 0));
    EXPECT_EQ(Yaw(), 90);
}

TEST_F(RunnerTest, EndlessLoopRunsItsBody999Times) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("LP_Linf(Stop)");
    PressRun();
    GameObject* body = Block({0, 0});
    int passes = 1;
    bool was = true;
    int frames = 0;
    while (!RunEnded() && frames < 999 * 60) {
        Engine::RunFrames(1);
        ++frames;
        bool now = body->GetComponent<ActionBlocksAnswer>()->isLightUp;
        if (now && !was) ++passes;
        was = now;
    }
    EXPECT_EQ(passes, 999);
    EXPECT_TRUE(RunEnded());
    // Each pass is the 0.8 s stop and one frame. The clock is kept in single precision, so late
    // in the run a 0.8 s wait may need a 49th frame.
    EXPECT_GE(frames, 999 * (48 + 1) + 2);
    EXPECT_LE(frames, 999 * (49 + 1) + 2);
}

TEST_F(RunnerTest, EndlessLoopStoppedMidRunRecordsTheAttemptAndResets) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("LP_Linf(TR)");
    PressRun();
    GameObject* body = Block({0, 0});
    // Five passes of a turn (50 frames and one after each pass), then the press mid-turn.
    std::vector<int> on = FramesLitOn(body, 5 * 51 + 20, true);
    EXPECT_EQ(on, (std::vector<int>{0, 51, 102, 153, 204, 255}));
    EXPECT_NE(Yaw(), 0);

    PressRun();
    EXPECT_TRUE(cm->areCommandsRunning);
    ASSERT_EQ(cm->resultTrials.trialsList.size(), 1u);
    const ResultTrialJSON& trial = cm->resultTrials.trialsList[0];
    EXPECT_EQ(trial.starCollected, 0);
    EXPECT_EQ(trial.order, 1);
    ASSERT_EQ(trial.answer.size(), 1u);
    EXPECT_EQ(trial.answer[0].count, 999);
    EXPECT_EQ(Yaw(), 0);
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
    EXPECT_EQ(LitAnywhere(), 0);

    Engine::RunFrames(200);
    EXPECT_EQ(Yaw(), 0);
    EXPECT_EQ(LitAnywhere(), 0);

    // Run again: one turn per pass, as before.
    PressRun();
    EXPECT_EQ(FramesLitOn(body, 2 * 51 - 1, true), (std::vector<int>{0, 51}));
    EXPECT_EQ(Yaw(), 180);
}

// ---- Lists run no times ----

TEST_F(RunnerTest, AListRunZeroOrFewerTimesFinishesAtOnceWithoutRunningABlock) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("F,F");
    for (int times : {0, -1}) {
        cm->hasFinishedCurrentAnimation = false;
        engine::TaskHandle run = cm->RunnerTaskOwner()->StartCoroutine(cm->RunCommandsAnimationPlayer(cm->mainPanel, times));
        EXPECT_TRUE(run.done()) << times;
        EXPECT_TRUE(cm->hasFinishedCurrentAnimation) << times;
        EXPECT_EQ(LitAnywhere(), 0);
        Engine::RunFrames(60);
        EXPECT_EQ(Tile(), Vector3(0, 0, 0));
    }
}

TEST_F(RunnerTest, ALoopWithACountOfZeroIsPassedOverInOneFrame) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("LP_L1(F,F),E");
    Block({0})->GetComponent<LoopActionBlock>()->loopCount = 0;
    PressRun();
    // The Loop's step: its body ends at once, then the wait of 0 lasts one frame.
    EXPECT_EQ(FramesUntil([&] { return Lit(Block({1})); }), 1);
    EXPECT_FALSE(Block({0, 0})->GetComponent<ActionBlocksAnswer>()->isLightUp);
    FramesUntil([&] { return RunEnded(); });
    EXPECT_EQ(Tile(), Vector3(1, 0, 0));
}

// ---- Ifs ----

struct IfCase {
    const char* name;
    const char* program;  // the If is the last block; its body turns the robot right
    bool holds;
    int finalYaw;
};

class IfConditions : public RunnerTest, public ::testing::WithParamInterface<IfCase> {};

TEST_P(IfConditions, TheBodyRunsExactlyWhenTheConditionHolds) {
    const IfCase& c = GetParam();
    LoadStage("stage_01_first_steps.json");
    SetProgram(c.program);
    GameObject* test = CommandManager::GetBlocks(cm->mainPanel.get()).back()->gameObject();
    ActionBlocksAnswer* body = CommandManager::GetBlocks(CommandManager::GetChildList(test)).front();
    auto* testBlock = test->GetComponent<ActionBlocksAnswer>();
    PressRun();
    bool bodyLit = body->isLightUp;
    int litIfFrames = testBlock->isLightUp ? 1 : 0;
    while (!RunEnded()) {
        Engine::RunFrames(1);
        bodyLit = bodyLit || body->isLightUp;
        if (testBlock->isLightUp) ++litIfFrames;
    }
    EXPECT_EQ(bodyLit, c.holds);
    EXPECT_EQ(Yaw(), c.finalYaw);
    // A holding If goes dark as its body starts (and stays dark for its 0.5 s after the body);
    // a failing one is lit for its 0.5 s step and the frame before it, running nothing.
    EXPECT_EQ(litIfFrames, c.holds ? 0 : 1 + kFramesPerSecond / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Runner, IfConditions,
    ::testing::Values(
        // (0, 0) facing north on a floor two wide (x 0..1) and three long (y 0..2); the crystal
        // lies at (0, 2). E leaves the robot at (1, 0) facing east.
        IfCase{"GoodCrystalTrue", "N,N,IF_Cs(TR)", true, 90}, IfCase{"GoodCrystalFalse", "N,IF_Cs(TR)", false, 0},
        IfCase{"CanGoLeftTrue", "E,IF_Cl(TR)", true, 180}, IfCase{"CanGoLeftFalse", "IF_Cl(TR)", false, 0},
        IfCase{"CanGoRightTrue", "IF_Cr(TR)", true, 90}, IfCase{"CanGoRightFalse", "E,IF_Cr(TR)", false, 90},
        IfCase{"CantGoForwardTrue", "E,IF_Cc(TR)", true, 180}, IfCase{"CantGoForwardFalse", "IF_Cc(TR)", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, AFalseIfIsLitForHalfASecondOverTheSpeed) {
    for (int speed : {1, 2}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        TearDown();
        SetUp();
        LoadStage("stage_01_first_steps.json");
        SetProgram("IF_Cl(TR),TR");
        cm->OnAnimationSpeedBtnClick(speed);
        PressRun();
        ASSERT_TRUE(Lit(Block({0})));
        const int dark = FramesUntil([&] { return !Block({0})->GetComponent<ActionBlocksAnswer>()->isLightUp; });
        EXPECT_EQ(dark, 1 + kFramesPerSecond / 2 / speed);
        EXPECT_TRUE(Lit(Block({1})));  // the next block follows at once
        EXPECT_EQ(Yaw(), 0);
    }
}

TEST_F(RunnerTest, ATrueIfWaitsItsHalfSecondAfterItsBody) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("IF_Cr(TR),TL");
    PressRun();
    EXPECT_FALSE(Block({0})->GetComponent<ActionBlocksAnswer>()->isLightUp);
    EXPECT_TRUE(Lit(Block({0, 0})));
    // The turn (50 frames), the pass's frame, then the If's 0.5 s.
    EXPECT_EQ(FramesUntil([&] { return Lit(Block({1})); }), kAnimatedMoveFrames + 1 + kFramesPerSecond / 2);
    EXPECT_EQ(Yaw(), 90);
}

// ---- Functions ----

TEST_F(RunnerTest, ACallBlockStaysLitWhileItsFunctionRuns) {
    LoadStage("stage_06_helper_functions.json");
    program->Build(Panel::FunctionOne, "N,E");
    program->Build(Panel::FunctionTwo, "C");
    SetProgram("F1,F2,F1");
    GameObject* f1 = cm->functionOne.get();
    GameObject* f2 = cm->functionTwo.get();

    PressRun();
    // First call: the call block and the function's first block.
    EXPECT_EQ(LitIndex(cm->mainPanel.get()), 0);
    EXPECT_EQ(LitIndex(f1), 0);
    Engine::RunFrames(kAnimatedMoveFrames);
    EXPECT_EQ(LitIndex(cm->mainPanel.get()), 0);
    EXPECT_EQ(LitIndex(f1), 1);
    EXPECT_EQ(Tile(), Vector3(1, 1, 0));
    // The second call collects the crystal at (1, 1).
    ASSERT_NE(FramesUntil([&] { return LitIndex(cm->mainPanel.get()) == 1; }), -1);
    EXPECT_EQ(LitIndex(f1), -1);
    EXPECT_EQ(LitIndex(f2), 0);
    EXPECT_EQ(result->totalStars, 1);
    ASSERT_NE(FramesUntil([&] { return LitIndex(cm->mainPanel.get()) == 2; }), -1);
    EXPECT_EQ(LitIndex(f2), -1);
    EXPECT_EQ(LitIndex(f1), 0);
    ASSERT_NE(FramesUntil([&] { return RunEnded(); }), -1);
    EXPECT_EQ(Tile(), Vector3(2, 2, 0));
    EXPECT_EQ(LitAnywhere(), 0);
}

TEST_F(RunnerTest, ARunStartedWithAFunctionPanelOpenSwitchesToTheMainPanel) {
    LoadStage("stage_06_helper_functions.json");
    program->Build(Panel::FunctionOne, "N");
    SetProgram("F1");
    cm->isFunctionOneOpen = true;
    cm->currentMainPanel = cm->functionOne;
    PressRun();
    EXPECT_FALSE(cm->isFunctionOneOpen);
    EXPECT_EQ(cm->currentMainPanel.get(), cm->mainPanel.get());
    EXPECT_EQ(LitIndex(cm->functionOne.get()), 0);
}

// ---- Stopping ----

TEST_F(RunnerTest, StoppingMidRunRecordsTheAttemptResetsTheStageAndSilencesEveryCallback) {
    LoadStage("stage_02_mind_the_crack.json");  // the crack at (2, 0) breaks once walked off
    SetProgram("F,F,F,TL,F,F");
    PressRun();
    Engine::RunFrames(3 * kAnimatedMoveFrames + 20);  // past the crack, turning
    ASSERT_EQ(Tile(), Vector3(3, 0, 0));
    ASSERT_FALSE(map->PlayerCanEnterTile(2, 0, 0));
    result->totalStars = 0;

    PressRun();
    EXPECT_EQ(EventCount("tap_game_stop_cmd"), 1);
    ASSERT_EQ(cm->resultTrials.trialsList.size(), 1u);
    const ResultTrialJSON& trial = cm->resultTrials.trialsList[0];
    EXPECT_EQ(trial.starCollected, 0);
    EXPECT_EQ(trial.order, 1);
    EXPECT_EQ(FormatCommandNotation(trial.answer), "F,F,F,TL,F,F");
    EXPECT_GT(trial.timeSpend, 0);

    // Idle again, everything back at the start.
    EXPECT_TRUE(cm->areCommandsRunning);
    EXPECT_TRUE(palette->activeSelf());
    EXPECT_FALSE(againButton->activeSelf());
    EXPECT_FALSE(Robot().playerCollider->enabled());
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
    EXPECT_EQ(ScenePosition(), Vector3(0, 0, 0));
    EXPECT_EQ(Yaw(), 90);
    EXPECT_TRUE(map->PlayerCanEnterTile(2, 0, 0));
    EXPECT_EQ(LitAnywhere(), 0);

    // No task of the runner or of the robot comes back.
    cm->hasFinishedCurrentAnimation = false;
    Engine::RunFrames(3 * kFramesPerSecond);
    EXPECT_FALSE(cm->hasFinishedCurrentAnimation);
    EXPECT_EQ(ScenePosition(), Vector3(0, 0, 0));
    EXPECT_EQ(LitAnywhere(), 0);

    // A new run starts from the start, and only it goes on.
    PressRun();
    EXPECT_EQ(LitIndex(cm->mainPanel.get()), 0);
    EXPECT_EQ(Tile(), Vector3(1, 0, 0));
    Engine::RunFrames(kAnimatedMoveFrames);
    EXPECT_EQ(LitAnywhere(), 1);
    EXPECT_EQ(LitIndex(cm->mainPanel.get()), 1);
    EXPECT_EQ(Tile(), Vector3(2, 0, 0));
}

TEST_F(RunnerTest, StoppingAfterTheProgramRanOutAlsoRecordsAndResets) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("N,N,C");
    PressRun();
    ASSERT_NE(FramesUntil([&] { return RunEnded(); }), -1);
    ASSERT_EQ(result->totalStars, 1);
    PressRun();
    ASSERT_EQ(cm->resultTrials.trialsList.size(), 1u);
    EXPECT_EQ(cm->resultTrials.trialsList[0].collectablesCollected, 1);
    EXPECT_EQ(cm->resultTrials.trialsList[0].starCollected, 0);
    // The crystal count starts over and the crystal is back on the map.
    EXPECT_EQ(result->totalStars, 0);
    EXPECT_EQ(world_test::ChildrenOf(map->crystalsParent).size(), 1u);
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
}

TEST_F(RunnerTest, PressesWhileABlockIsDraggedOrAfterTheWinDoNothing) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("N");
    cm->isAnyCommandDragging = true;
    PressRun();
    EXPECT_TRUE(cm->areCommandsRunning);
    EXPECT_EQ(LitAnywhere(), 0);
    cm->isAnyCommandDragging = false;
    result->isGameEnd = true;
    PressRun();
    EXPECT_TRUE(cm->areCommandsRunning);
    EXPECT_EQ(EventCount("tap_game_run_cmd"), 0);
}

TEST_F(RunnerTest, PausePanelStopResetsAndShowsThePalette) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("N,N");
    PressRun();
    Engine::RunFrames(30);
    cm->StopCommandPauseButton();
    EXPECT_TRUE(cm->areCommandsRunning);
    EXPECT_TRUE(palette->activeSelf());
    EXPECT_FALSE(Robot().playerCollider->enabled());
    EXPECT_EQ(ScenePosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(cm->resultTrials.trialsList.empty());  // the pause panel records nothing here
}

// ---- Win and bad crystal ----

TEST_F(RunnerTest, ReachingTheGoalWinsAndTheGameEndStopsEverythingWhereItIs) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("N,N,C,E,E");
    PressRun();
    ASSERT_NE(FramesUntil([&] { return result->isGameEnd; }, 6 * kFramesPerSecond), -1);
    EXPECT_EQ(LitIndex(cm->mainPanel.get()), 4);  // entered the flag during the last step
    EXPECT_EQ(result->totalStars, 1);

    ASSERT_EQ(cm->resultTrials.trialsList.size(), 1u);  // the stage result recorded the win

    // The program goes on for the half second until the game end, which stops everything
    // where it is.
    EXPECT_EQ(FramesUntil([&] { return cm->areCommandsRunning; }), kFramesPerSecond / 2);
    EXPECT_EQ(LitAnywhere(), 0);
    const Vector3 where = ScenePosition();
    EXPECT_EQ(Tile(), Vector3(2, 2, 0));
    Engine::RunFrames(2 * kFramesPerSecond);
    EXPECT_EQ(ScenePosition(), where);  // no reset, no more movement
    EXPECT_EQ(world_test::ChildrenOf(map->crystalsParent).size(), 0u);
    EXPECT_EQ(result->totalStars, 1);

    // The button no longer acts.
    PressRun();
    EXPECT_TRUE(cm->areCommandsRunning);
    EXPECT_EQ(cm->resultTrials.trialsList.size(), 1u);
    EXPECT_EQ(EventCount("tap_game_run_cmd"), 1);
    EXPECT_EQ(EventCount("tap_game_stop_cmd"), 0);
}

TEST_F(RunnerTest, ABadCrystalResetsEverythingWithoutRecordingAnAttempt) {
    LoadStage("stage_07_around_the_corner.json");  // a bad crystal at (0, 2)
    SetProgram("N,N,C,N");
    ASSERT_EQ(world_test::ChildrenOf(map->crystalsParent).size(), 2u);
    PressRun();
    ASSERT_NE(FramesUntil([&] { return cm->areCommandsRunning; }, 8 * kFramesPerSecond), -1);
    EXPECT_EQ(EventCount("trigger_game_collect_item"), 1);
    EXPECT_TRUE(cm->resultTrials.trialsList.empty());
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
    EXPECT_EQ(ScenePosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(palette->activeSelf());
    EXPECT_EQ(LitAnywhere(), 0);
    EXPECT_EQ(world_test::ChildrenOf(map->crystalsParent).size(), 2u);  // both crystals laid out again
    // The block after the collect never runs.
    Engine::RunFrames(2 * kFramesPerSecond);
    EXPECT_EQ(Tile(), Vector3(0, 0, 0));
    EXPECT_EQ(LitAnywhere(), 0);
}

// ---- Auto-scroll ----

TEST_F(RunnerTest, ALongMainPanelScrollsToKeepTheRunningBlockInView) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("Stop,Stop,Stop,Stop,Stop,Stop,Stop,Stop,Stop,Stop,Stop,Stop");
    PressRun();
    // The panel hangs from the top of its 600-unit window on a 1920 x 1080 canvas; 12 blocks of
    // 100 with gaps of 12 and the bottom padding of 125 make it 1469 high.
    EXPECT_FLOAT_EQ(cm->mainPanelTop, 540 + kViewportHeight / 2);
    EXPECT_FLOAT_EQ(cm->mainPanelHeight, 12 * (kBlockHeight + kBlockGap) + kPanelPadding);
    EXPECT_FLOAT_EQ(cm->mainPanelHeightWorld, cm->mainPanelHeight);
    EXPECT_FLOAT_EQ(cm->mainPanelBottom, cm->mainPanelTop - cm->mainPanelHeight);
    EXPECT_FLOAT_EQ(cm->mainPanelMaskHeight, kViewportHeight);
    EXPECT_FLOAT_EQ(cm->mainPanelUpperMask, 150);
    EXPECT_FLOAT_EQ(cm->mainPanelLowerMask, 150);

    const float upper = cm->mainPanelTop - 150, lower = cm->mainPanelBottom + 150;
    auto expectedTarget = [&](int i) {
        const float b = cm->mainPanelTop - i * (kBlockHeight + kBlockGap);
        if (b >= upper) return 1.0f;
        if (b <= lower) return 0.0f;
        return 1 - (upper - b) / (upper - lower);
    };
    std::vector<float> seen;
    int lit = 0;
    float last = scroll->verticalNormalizedPosition();
    EXPECT_FLOAT_EQ(last, 1);
    while (!RunEnded()) {
        Engine::RunFrames(1);
        const float now = scroll->verticalNormalizedPosition();
        EXPECT_LE(std::fabs(now - last), 0.02f + 1e-4f);  // at most one step per frame
        last = now;
        const int current = LitIndex(cm->mainPanel.get());
        if (current > lit) {
            lit = current;
            // The block lights once the panel has reached its target, to within one step.
            EXPECT_NEAR(now, expectedTarget(current), 0.02f) << "block " << current;
            EXPECT_NEAR(cm->GetScrollTarget(Block({current})), expectedTarget(current), 1e-3f);
        }
    }
    EXPECT_EQ(lit, 11);
    EXPECT_LT(last, 0.1f);
    EXPECT_GT(cm->mainPanel->rect.anchoredPosition.y, 0);  // the panel moved up in its window
}

TEST_F(RunnerTest, AMainPanelThatFitsItsWindowNeverScrolls) {
    LoadStage("stage_01_first_steps.json");
    SetProgram("Stop,Stop,Stop");
    PressRun();
    EXPECT_LT(cm->mainPanelHeightWorld, cm->mainPanelMaskHeight);
    EXPECT_EQ(FramesUntil([&] { return LitIndex(cm->mainPanel.get()) == 2; }), 2 * (48));
    EXPECT_FLOAT_EQ(cm->mainPanel->rect.anchoredPosition.y, 0);
}

// ---- Buttons ----

TEST_F(RunnerTest, SpeedButtonsSwapAndGameButtonsReset) {
    EXPECT_TRUE(normalSpeedButton->activeSelf());
    EXPECT_FALSE(fastSpeedButton->activeSelf());
    engine::Input::Click(normalSpeedButton);
    Engine::RunFrames(1);
    EXPECT_EQ(cm->GetAnimationSpeed(), 2);
    EXPECT_FALSE(normalSpeedButton->activeSelf());
    EXPECT_TRUE(fastSpeedButton->activeSelf());
    engine::Input::Click(fastSpeedButton);
    Engine::RunFrames(1);
    EXPECT_EQ(cm->GetAnimationSpeed(), 1);
    EXPECT_TRUE(normalSpeedButton->activeSelf());

    cm->SetAnimationSpeed(2);
    againButton->SetActive(true);
    pauseButton->SetActive(false);
    cm->UpdateGameEndButtonStatus(false);
    for (GameObject* b : {againButton, pauseButton, normalSpeedButton, fastSpeedButton})
        EXPECT_FALSE(b->GetComponent<engine::Button>()->interactable) << b->name;
    cm->ResetGameButtons();
    EXPECT_EQ(cm->animationSpeed, 1);
    EXPECT_FALSE(againButton->activeSelf());
    EXPECT_TRUE(pauseButton->activeSelf());
    EXPECT_TRUE(normalSpeedButton->activeSelf());
    EXPECT_FALSE(fastSpeedButton->activeSelf());
    for (GameObject* b : {againButton, pauseButton, normalSpeedButton, fastSpeedButton})
        EXPECT_TRUE(b->GetComponent<engine::Button>()->interactable) << b->name;
}

TEST_F(RunnerTest, RunButtonChoice) {
    LoadStage("stage_01_first_steps.json");
    multiplayer->SetCorrectStartButton();
    EXPECT_FALSE(runButtonSingle->activeSelf());  // nothing to run
    EXPECT_FALSE(runButtonCollab->activeSelf());
    SetProgram("N");
    EXPECT_TRUE(runButtonSingle->activeSelf());
    EXPECT_FALSE(runButtonCollab->activeSelf());
    multiplayer->ChangeSingleButton(false);
    EXPECT_FALSE(runButtonSingle->GetComponent<engine::Button>()->interactable);
    multiplayer->SetCorrectStartButton();  // shown and enabled again
    EXPECT_TRUE(runButtonSingle->GetComponent<engine::Button>()->interactable);
    GameDataCtx::isSinglePlayer = false;
    multiplayer->SetCorrectStartButton();
    EXPECT_FALSE(runButtonSingle->activeSelf());
    EXPECT_TRUE(runButtonCollab->activeSelf());
}

TEST_F(RunnerTest, TutorialsHoldTheRunButtonBackUntilTheirStepIsDone) {
    LoadStage("stage_01_first_steps.json");
    GameDataCtx::isShowTutorial = true;
    auto interactable = [&] { return runButtonSingle->GetComponent<engine::Button>()->interactable; };
    account->SetChosenLevelKey(1);
    account->SetChosenStageId(50);  // stage one wants two blocks
    SetProgram("N");
    EXPECT_FALSE(interactable());
    SetProgram("N");
    EXPECT_TRUE(interactable());
    account->SetChosenStageId(87);  // stage three: from its third step on
    tutorial->levelOneStageThreeTutorialState = 2;
    multiplayer->SetCorrectStartButton();
    EXPECT_FALSE(interactable());
    tutorial->levelOneStageThreeTutorialState = 3;
    multiplayer->SetCorrectStartButton();
    EXPECT_TRUE(interactable());
    account->SetChosenStageId(105);  // held back up to the ninth step, also by the editor's limits
    tutorial->tutorialState = 8;
    multiplayer->SetCorrectStartButton();
    EXPECT_FALSE(interactable());
    multiplayer->ChangeSingleButton(true);
    EXPECT_FALSE(interactable());
    account->SetRoomId("room-7");  // inside a room the button is always enabled
    multiplayer->SetCorrectStartButton();
    EXPECT_TRUE(interactable());
    account->SetRoomId("null");
    GameDataCtx::isShowTutorial = false;  // without the tutorial no rule applies
    multiplayer->SetCorrectStartButton();
    EXPECT_TRUE(interactable());
}

// ---- Tutorial hooks ----

TEST_F(RunnerTest, SpeedButtonTakesTheSpeedStepOfItsTutorialStage) {
    GameDataCtx::isShowTutorial = true;
    GameObject* hand = GameObject::Create("SpeedButtonHand");
    tutorial->speedButtonHand = hand;
    for (int stage : {88, 8}) {
        account->SetChosenStageId(stage);
        tutorial->tutorialState = 2;
        cm->OnAnimationSpeedBtnClick(2);
        EXPECT_EQ(tutorial->GetTutorialState(), 2) << stage;  // only the third step listens
        tutorial->tutorialState = 3;
        hand->SetActive(true);
        cm->OnAnimationSpeedBtnClick(1);
        EXPECT_EQ(tutorial->GetTutorialState(), 4) << stage;
        EXPECT_FALSE(hand->activeSelf());
        EXPECT_EQ(tutorial->lastShownTextKey, "TUTORIAL_1_01_04_3");
    }
    account->SetChosenStageId(89);
    tutorial->tutorialState = 3;
    cm->OnAnimationSpeedBtnClick(2);
    EXPECT_EQ(tutorial->GetTutorialState(), 3);
}

TEST_F(RunnerTest, RunButtonTakesTheStageTwoTutorialSteps) {
    GameDataCtx::isShowTutorial = true;
    for (auto [level, stage] : {std::pair{1, 86}, std::pair{2, 156}}) {
        SCOPED_TRACE(stage);
        TearDown();
        SetUp();
        GameDataCtx::isShowTutorial = true;
        account->SetChosenLevelKey(level);
        account->SetChosenStageId(stage);
        GameObject* startHand = GameObject::Create("LevelOneStartHand");
        tutorial->levelOneStartHand = startHand;
        LoadStage("stage_01_first_steps.json");
        SetProgram("N,N");

        PressRun();  // the first run: the again button waits 1.25 s
        EXPECT_FALSE(startHand->activeSelf());
        EXPECT_FALSE(againButton->GetComponent<engine::Button>()->interactable);
        EXPECT_FALSE(cm->areCommandsRunning);
        Engine::RunFrames(74);
        EXPECT_EQ(tutorial->GetLevelOneStageTwoState(), 1);
        Engine::RunFrames(1);
        EXPECT_EQ(tutorial->GetLevelOneStageTwoState(), 2);
        EXPECT_TRUE(againButton->GetComponent<engine::Button>()->interactable);
        EXPECT_EQ(tutorial->lastShownTextKey, "TUTORIAL_LEVELONE_STAGETWO_TWO");

        PressRun();  // the stop
        EXPECT_EQ(tutorial->GetLevelOneStageTwoState(), 3);
        EXPECT_TRUE(cm->areCommandsRunning);
    }
    // Without the tutorial the same stage has no steps.
    TearDown();
    SetUp();
    account->SetChosenStageId(86);
    LoadStage("stage_01_first_steps.json");
    SetProgram("N");
    PressRun();
    EXPECT_TRUE(againButton->GetComponent<engine::Button>()->interactable);
    Engine::RunFrames(90);
    EXPECT_EQ(tutorial->GetLevelOneStageTwoState(), 1);
}

// ---- Collaborative run ----

class CollaborativeRunTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        GameDataCtx::isSinglePlayer = false;
        RoomDetailsJson room;
        room.roomID = "room-1";
        room.playerList = {{100, "Ana", "F", "true", "player"},
                           {103, "Teacher Bo", "M", "true", "observer"},
                           {101, "Cy", "M", "true", "player"},
                           {102, "Di", "F", "true", "player"}};
        Socket().savedStartGameJson = room;
        LoadStage("stage_08_two_friends.json");  // robots 100 at (0, 0) and 101 at (3, 0)
        SpawnRobot(2, Vector4(0, 0, 0, 1), 102);  // a third robot behind the first
        editingCanvas->SetActive(true);
        runButtonCollab->SetActive(true);
    }

    static std::string SharedProgram() {
        CollaborationAnswerJson shared;
        auto moves = [](const char* notation) { return ParseCommandNotation(notation).commands; };
        shared.playerCommands = {{100, moves("F,F")},
                                 {555, moves("F,F,F,F")},  // nobody plays this one
                                 {101, moves("LP_L2(F),F,J")},
                                 {102, moves("F,TR,F,C")}};
        return shared.ToJsonText();
    }
};

TEST_F(CollaborativeRunTest, ThreeRobotsRunInLockStepAndTryAgainShowsAfterTheLastOne) {
    ASSERT_EQ(Socket().GetUserInRoomCount(), 3);
    cm->ReadyToRunCommands(nlohmann::ordered_json(SharedProgram()));
    EXPECT_TRUE(readyGoCanvas->activeSelf());
    EXPECT_FALSE(editingCanvas->activeSelf());
    EXPECT_FALSE(runButtonCollab->activeSelf());
    EXPECT_FALSE(multiplayer->isPlayerCasesInWaitingRoom);
    auto& requests = engine::Singleton<AudioManager>::Instance()->requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), SFXTypes::CollabReadyGo), requests.end());
    EXPECT_EQ(cm->animationCount, 0);

    // The start cue lasts 3.2 s; nobody moves meanwhile.
    const int cue = FramesUntil([&] { return !readyGoCanvas->activeSelf(); });
    EXPECT_EQ(cue, 192);
    const float start = engine::Time::time();
    EXPECT_EQ(Tile(0), Vector3(0, 0, 0));

    // Round i of every robot begins at start + 0.8 i. Halfway through the first round the first
    // and the third robot, both walking north from (0, 0), stand at the same point; the second
    // robot's Loop is skipped and it waits out the round.
    Engine::RunFor(0.4f);
    EXPECT_EQ(ScenePosition(0), ScenePosition(2));
    EXPECT_GT(ScenePosition(0).z, 0.3f);
    EXPECT_LT(ScenePosition(0).z, 0.7f);
    EXPECT_EQ(ScenePosition(1), Vector3(3, 0, 0));

    // The first robot ends after two rounds, the second after three (Loop skipped, F, J up), the
    // third after four (its blocked walk and its skipped C each take a round).
    int finishedThird = -1;
    int frame = 0;
    while (finishedThird < 0 && frame < 10 * kFramesPerSecond) {
        Engine::RunFrames(1);
        ++frame;
        if (cm->animationCount == 3) finishedThird = frame;
    }
    ASSERT_GT(finishedThird, 0);
    EXPECT_NEAR(engine::Time::time() - start, 4 * 0.8f, 2.0f / kFramesPerSecond);
    EXPECT_FALSE(tryAgainButton->activeSelf());
    EXPECT_TRUE(Socket().sentEvents.empty());
    EXPECT_EQ(Tile(0), Vector3(0, 2, 0));
    EXPECT_EQ(Tile(1), Vector3(3, 2, 1));
    EXPECT_EQ(Tile(2), Vector3(0, 1, 0));
    EXPECT_EQ(Yaw(2), 90);

    // 0.75 s after the last robot: try again, and the room hears of the failed run once.
    Engine::RunFrames(44);
    EXPECT_FALSE(tryAgainButton->activeSelf());
    Engine::RunFrames(1);
    EXPECT_TRUE(tryAgainButton->activeSelf());
    ASSERT_EQ(Socket().sentEvents.size(), 1u);
    EXPECT_EQ(Socket().sentEvents[0].name, "mission_fail");
    Engine::RunFrames(kFramesPerSecond);
    EXPECT_EQ(Socket().sentEvents.size(), 1u);

    // Try again: back to editing; the program is withdrawn and the robots go home.
    account->SetChosenStageId(42);
    engine::Input::Click(tryAgainButton);
    Engine::RunFrames(1);
    EXPECT_FALSE(tryAgainButton->activeSelf());
    EXPECT_TRUE(editingCanvas->activeSelf());
    ASSERT_EQ(Socket().sentEvents.size(), 2u);
    EXPECT_EQ(Socket().sentEvents[1].name, "cancel_cmd");
    EXPECT_EQ(Socket().sentEvents[1].arguments, nlohmann::ordered_json::array({42}));
    EXPECT_EQ(Tile(0), Vector3(0, 0, 0));
    EXPECT_EQ(Tile(1), Vector3(3, 0, 0));
    EXPECT_EQ(Tile(2), Vector3(0, 0, 0));
    EXPECT_EQ(Yaw(2), 0);
}

TEST_F(CollaborativeRunTest, AWinDuringTheLastPauseShowsNoTryAgain) {
    cm->ReadyToRunCommands(nlohmann::ordered_json::parse(SharedProgram()));
    ASSERT_NE(FramesUntil([&] { return cm->animationCount == 3; }, 12 * kFramesPerSecond), -1);
    result->isGameEnd = true;
    Engine::RunFrames(kFramesPerSecond);
    EXPECT_FALSE(tryAgainButton->activeSelf());
    EXPECT_TRUE(Socket().sentEvents.empty());
}

TEST_F(CollaborativeRunTest, ANewSharedRunStopsTheOneInProgress) {
    cm->ReadyToRunCommands(nlohmann::ordered_json(SharedProgram()));
    Engine::RunFor(3.2f + 1.0f);
    ASSERT_NE(Tile(0), Vector3(0, 0, 0));
    cm->ReadyToRunCommands(nlohmann::ordered_json(SharedProgram()));
    EXPECT_EQ(Tile(0), Vector3(0, 0, 0));  // reset at once
    EXPECT_EQ(cm->animationCount, 0);
    Engine::RunFor(3.0f);
    EXPECT_EQ(Tile(0), Vector3(0, 0, 0));  // the old rounds do not go on
    ASSERT_NE(FramesUntil([&] { return tryAgainButton->activeSelf(); }, 8 * kFramesPerSecond), -1);
    EXPECT_EQ(Socket().sentEvents.size(), 1u);
}

TEST_F(CollaborativeRunTest, ASharedProgramThatIsNoObjectMovesNobody) {
    cm->ReadyToRunCommands(nlohmann::ordered_json("not json"));
    Engine::RunFor(6.0f);
    EXPECT_EQ(Tile(0), Vector3(0, 0, 0));
    EXPECT_EQ(cm->animationCount, 0);
    EXPECT_FALSE(tryAgainButton->activeSelf());
}

TEST(RunnerMoves, TopLevelMovesOfAListInOrder) {
    auto list = ParseCommandNotation("F,LP_L2(F,TL),IF_Cs(C),J,F1,Stop").commands;
    EXPECT_EQ(CommandManager::GetCommandActionsListFromJson(list),
              (std::vector<CommandActions>{CommandActions::Forward, CommandActions::Loop, CommandActions::If,
                                           CommandActions::Jump, CommandActions::FunctionOne, CommandActions::Stop}));
    EXPECT_TRUE(CommandManager::GetCommandActionsListFromJson({}).empty());
}

}  // namespace

#include "tutorial/TutorialRules.h"

#include "tutorial/InGameTutorial.h"

#include <array>

namespace {

using A = CommandActions;
using C = TutorialCounter;
using T = TutorialDropTarget;
using V = RunButtonVerdict;

constexpr BlockSet kNothing = BlockSet::None();
constexpr BlockSet kAny = BlockSet::Any();
constexpr BlockSet Only(A kind) { return BlockSet::Of({kind}); }

// A row keyed by stage id alone, counted by tutorialState.
constexpr TutorialWhen S(int stage, int from = 1, int to = kNoEnd) { return {stage, kAnyLevel, C::Tutorial, from, to}; }
// A row keyed by level key and stage id, counted by the script's own counter.
constexpr TutorialWhen L(int level, int stage, C counter, int from = 1, int to = kNoEnd, int mainFrom = kAnyCount,
                         int mainTo = kAnyCount) {
    return {stage, level, counter, from, to, mainFrom, mainTo};
}

constexpr std::array kTake{
    // 88, 8, 1: the speed button and camera texts come first.
    TakeRule{S(88, 1, 3), kNothing},
    TakeRule{S(8, 1, 3), kNothing},
    TakeRule{S(1, 1, 3), kNothing},
    // 11: the loop, then the forward block into it.
    TakeRule{S(11, 1, 1), Only(A::Loop)},
    TakeRule{S(11, 2, 2), Only(A::Forward)},
    // 79: turn left into the if; nothing once it is placed.
    TakeRule{S(79, 1, 3), Only(A::RotateLeft)},
    TakeRule{S(79, 4), kNothing},
    // 81, 184: the if's condition first.
    TakeRule{S(81, 1, 2), kNothing},
    TakeRule{S(184, 1, 2), kNothing},
    // 105: the loop, turn right into it, then the loop count.
    TakeRule{S(105, 1, 2), Only(A::Loop)},
    TakeRule{S(105, 3, 3), Only(A::RotateRight)},
    TakeRule{S(105, 4, 8), kNothing},
    // 182: turn left onto the if.
    TakeRule{S(182, 3, 3), Only(A::RotateLeft)},
    // 206: the function block, its panel, then the call.
    TakeRule{S(206, 1, 3), Only(A::FunctionOne)},
    TakeRule{S(206, 5, 5), kNothing},
    TakeRule{S(206, 7, 7), Only(A::FunctionOne)},
    // Stage one: north blocks (forward on the second planet), two of them.
    TakeRule{L(1, 50, C::StageOne, 1, kNoEnd, 2, 2), kNothing},
    TakeRule{L(1, 50, C::StageOne), Only(A::Up)},
    TakeRule{L(2, 155, C::StageOne, 1, kNoEnd, 2, 2), kNothing},
    TakeRule{L(2, 155, C::StageOne), Only(A::Forward)},
    // Stage two: run, stop, throw the wrong block away; nothing new until then.
    TakeRule{L(1, 86, C::StageTwo, 1, 3), kNothing},
    TakeRule{L(2, 156, C::StageTwo, 1, 3), kNothing},
    // Stage three.
    TakeRule{L(1, 87, C::StageThree, 1, 1), Only(A::Up)},
    TakeRule{L(1, 87, C::StageThree, 2, 2), kNothing},
    TakeRule{L(2, 157, C::StageThree, 1, 1, 0, 0), Only(A::RotateLeft)},
    TakeRule{L(2, 157, C::StageThree, 1, 1), Only(A::Forward)},
    TakeRule{L(2, 157, C::StageThree, 2, 2), kNothing},
    // Loops: the loop first, then the block that goes into it.
    TakeRule{L(1, 105, C::Loop105, 1, 1, 0, 0), Only(A::Loop)},
    TakeRule{L(1, 105, C::Loop105, 1, 1, 1, 1), Only(A::RotateRight), true},
    TakeRule{L(1, 119, C::Loop119, 1, 1, 1, 1), Only(A::Loop), true},
    TakeRule{L(1, 119, C::Loop119, 1, 1), Only(A::Loop)},
    TakeRule{L(2, 181, C::Loop119, 1, 1, 1, 1), Only(A::Loop), true},
    TakeRule{L(2, 181, C::Loop119, 1, 1), Only(A::Loop)},
    TakeRule{L(2, 164, C::Loop164, 1, 2, 0, 0), Only(A::Loop)},
    TakeRule{L(2, 164, C::Loop164, 1, 2, 1, 1), Only(A::Forward), true},
    TakeRule{L(2, 164, C::Loop164, 1, 2, 2, 2), Only(A::Forward)},
    // If blocks.
    TakeRule{L(2, 182, C::If182, 3, 3), Only(A::RotateLeft)},
    TakeRule{L(2, 182, C::If182), kNothing},
    // Functions.
    TakeRule{L(2, 206, C::Function206, 1, 8), Only(A::FunctionOne)},
};

constexpr std::array kMove{
    MoveRule{S(6, 1, 3), Only(A::Collect)},
    MoveRule{S(10), kNothing},
    MoveRule{S(79), kNothing},
    MoveRule{S(81, 1, 2), kNothing},
    MoveRule{S(184, 1, 2), kNothing},
    MoveRule{S(105, 1, 8), kNothing},
    MoveRule{S(206, 1, 8), kNothing},
    MoveRule{S(182, 1, 5), kNothing},
    MoveRule{L(1, 50, C::StageOne), kNothing},
    MoveRule{L(1, 102, C::Loop102), kNothing},
    MoveRule{L(2, 182, C::If182), kNothing},
    MoveRule{L(1, 86, C::StageTwo, 1, 2), kNothing},
    MoveRule{L(2, 156, C::StageTwo, 1, 2), kNothing},
    MoveRule{L(1, 87, C::StageThree, 1, 2), kNothing},
    MoveRule{L(2, 157, C::StageThree, 1, 2), kNothing},
    MoveRule{L(1, 97, C::Reorder97, 1, 1), kAny, 1, true},
    MoveRule{L(1, 105, C::Loop105, 1, 1), kNothing},
    MoveRule{L(1, 119, C::Loop119, 1, 1), kNothing},
    MoveRule{L(2, 163, C::Loop163, 1, 3), kNothing},
    MoveRule{L(2, 164, C::Loop164, 1, 2), kNothing},
    MoveRule{L(2, 206, C::Function206, 1, 7), kNothing},
};

// The scripts' own targets come first: a miss there is the script's step, not a refusal.
constexpr std::array kDrop{
    DropRule{S(11, 2, 2), T::OnLoop},
    DropRule{S(105, 3, 3), T::OnLoop},
    DropRule{S(79, 3, 3), T::OnIf},
    DropRule{S(182, 3, 3), T::OnIf},
    DropRule{L(1, 105, C::Loop105, 1, 1, 1, 1), T::InsideLoop},
    DropRule{L(2, 164, C::Loop164, 1, 1, 1, 1), T::InsideLoop},
    DropRule{L(2, 164, C::Loop164, 2, 2, 2, 2), T::InsideLoop},
    DropRule{L(1, 119, C::Loop119, 1, 1, 1, 1), T::InsideLoop},
    DropRule{L(2, 181, C::Loop119, 1, 1, 1, 1), T::InsideLoop},
    DropRule{L(2, 182, C::If182, 1, kNoEnd, 3, 3), T::OnIfRefused},
};

// The scripts' own steps that hold the run button disabled (it is refreshed on every release).
constexpr std::array kRunFirst{
    RunButtonRule{S(105, 1, 8), V::Disabled},
    RunButtonRule{S(10, 2, 5), V::Disabled},
    RunButtonRule{S(79, 3, 5), V::Disabled},
    RunButtonRule{S(81, 1, 2), V::Disabled},
    RunButtonRule{S(182, 3, 5), V::Disabled},
};

constexpr std::array kRun{
    RunButtonRule{L(1, 50, C::StageOne, 1, kNoEnd, 0, 1), V::Disabled},
    RunButtonRule{L(1, 86, C::StageTwo, 3, 3), V::Disabled},
    RunButtonRule{L(1, 87, C::StageThree, 3), V::Enabled},
    RunButtonRule{L(1, 87, C::StageThree, 1, 2), V::Disabled},
    RunButtonRule{L(1, 97, C::Reorder97, 1, 1), V::Disabled},
    RunButtonRule{L(1, 97, C::Reorder97, 2), V::Enabled},
    RunButtonRule{L(1, 102, C::Loop102, 1, 3), V::Disabled},
    RunButtonRule{L(1, 105, C::Loop105, 1, 1), V::Disabled},
    RunButtonRule{L(2, 155, C::StageOne, 1, kNoEnd, 0, 1), V::Disabled},
    RunButtonRule{L(2, 156, C::StageTwo, 3, 3), V::Disabled},
    RunButtonRule{L(2, 157, C::StageThree, 3), V::Enabled},
    RunButtonRule{L(2, 157, C::StageThree, 1, 2), V::Disabled},
    RunButtonRule{L(2, 163, C::Loop163, 5), V::Enabled},
    RunButtonRule{L(2, 163, C::Loop163, 1, 4), V::Disabled},
    RunButtonRule{L(2, 164, C::Loop164, 3), V::Enabled},
    RunButtonRule{L(2, 164, C::Loop164, 1, 2), V::Disabled},
    RunButtonRule{L(2, 181, C::Loop119, 2), V::Enabled},
    RunButtonRule{L(2, 181, C::Loop119, 1, 1), V::Disabled},
    RunButtonRule{L(2, 182, C::If182, 1, 3), V::Disabled},
};

constexpr std::array kWatch{
    WatchRule{S(11, 1, 1)},
    WatchRule{S(105, 2, 2)},
    WatchRule{L(1, 105, C::Loop105)},
    WatchRule{L(1, 119, C::Loop119)},
    WatchRule{L(2, 164, C::Loop164)},
    WatchRule{L(2, 181, C::Loop119)},
};

// 105: the editor's loop-count and run-button holds follow the stage's own script. 182 and 206:
// the level's script, whose counters the editor's drop and function-tap holds follow.
constexpr std::array kChoices{
    ScriptChoice{105, 1, true},
    ScriptChoice{182, 2, false},
    ScriptChoice{206, 2, false},
};

using E = TutorialEvent;
using G = InGameTutorial;

// The steps the editor's events take, script by script.
constexpr std::array kSteps{
    // 88, 8: the speed button.
    StepRule{.when = S(88, 3, 3), .event = E::SpeedButton, .step = &G::Tut_1_01_04},
    StepRule{.when = S(8, 3, 3), .event = E::SpeedButton, .step = &G::Tut_2_01_04},
    // 6: the next block goes right after the locked one.
    StepRule{.when = S(6, 1, 1), .event = E::BlockPlaced, .only = 1, .otherwiseTo = 2, .counterTo = kAddOne,
             .step = &G::Tut_1_05_01},
    // 10: open the loop's count, then only four closes it.
    StepRule{.when = S(10, 2, 2), .event = E::LoopCounterOpening, .counterTo = kAddOne, .step = &G::Tut_1_07_02},
    StepRule{.when = S(10, 4, 4), .event = E::LoopCountChosen, .only = 4, .counterTo = kAddOne,
             .step = &G::Tut_1_07_02},
    StepRule{.when = S(10, 4, 4), .event = E::LoopCounterClosing, .refuse = true},
    // 11: the loop, then the forward block onto it.
    StepRule{.when = S(11, 1, 2), .event = E::BlockPlaced, .counterTo = kAddOne, .step = &G::Tut_1_07_03},
    StepRule{.when = S(11, 2, 2), .event = E::DropMissed, .step = &G::Tut_1_07_03, .hidesTempLoop = true},
    StepRule{.when = S(11, 1, 2), .event = E::ReleasedOutside, .step = &G::Tut_1_07_03},
    // 79: the left turn onto the if.
    StepRule{.when = S(79, 3, 3), .event = E::BlockPlaced, .counterTo = kAddOne, .step = &G::Tut_1_08_01},
    StepRule{.when = S(79, 3, 3), .event = E::DropMissed, .step = &G::Tut_1_08_01},
    StepRule{.when = S(79, 3, 3), .event = E::ReleasedOutside, .step = &G::Tut_1_08_01},
    // 81, 184: the if's condition list.
    StepRule{.when = S(81, 1, 1), .event = E::IfConditionOpening, .counterTo = kAddOne, .step = &G::Tut_1_08_03},
    StepRule{.when = S(184, 2, 2), .event = E::IfConditionOpening, .step = &G::Tut_3_04_03},
    // 105: the loop, the turn onto it, then the count: the list opens at the fifth step, only
    // three closes it.
    StepRule{.when = S(105, 2, 3), .event = E::BlockPlaced, .counterTo = kAddOne, .step = &G::Tut_2_05_02},
    StepRule{.when = S(105, 3, 3), .event = E::DropMissed, .step = &G::Tut_2_05_02, .hidesTempLoop = true},
    StepRule{.when = S(105, 2, 3), .event = E::ReleasedOutside, .step = &G::Tut_2_05_02},
    StepRule{.when = S(105, 1, 4), .event = E::LoopCounterOpening, .refuse = true},
    StepRule{.when = S(105, 5, 5), .event = E::LoopCounterOpening, .counterTo = kAddOne, .step = &G::Tut_2_05_02},
    StepRule{.when = S(105, 7, 7), .event = E::LoopCountChosen, .only = 3, .counterTo = kAddOne,
             .step = &G::Tut_2_05_02},
    StepRule{.when = S(105, 7, 7), .event = E::LoopCounterClosing, .refuse = true},
    // 182: the left turn onto the if.
    StepRule{.when = S(182, 3, 3), .event = E::BlockPlaced, .counterTo = kAddOne, .step = &G::Tut_3_04_01},
    StepRule{.when = S(182, 3, 3), .event = E::DropMissed, .step = &G::Tut_3_04_01},
    StepRule{.when = S(182, 3, 3), .event = E::ReleasedOutside, .step = &G::Tut_3_04_01},
    // 206: the function block opens its panel, the panel closes, then the call goes in.
    StepRule{.when = S(206, 3, 3), .event = E::FunctionPressed, .only = static_cast<int>(A::FunctionOne),
             .step = &G::Tut_3_06_02, .opensFunctionPanel = true},
    StepRule{.when = S(206, 5, 5), .event = E::FunctionPanelClosed, .only = static_cast<int>(A::FunctionOne),
             .counterTo = kAddOne, .step = &G::Tut_3_06_02},
    StepRule{.when = S(206, 7, 7), .event = E::FunctionTapped, .refuse = true},
    StepRule{.when = S(206, 7, 7), .event = E::BlockPlaced, .counterTo = kAddOne, .step = &G::Tut_3_06_02},
    StepRule{.when = S(206, 7, 7), .event = E::ReleasedOutside, .step = &G::Tut_3_06_02},
    // L1/97: the second block to the top; dropped anywhere else it goes back.
    StepRule{.when = L(1, 97, C::Reorder97, 1, 1), .event = E::BlockPlaced, .only = 0, .otherwiseTo = 1,
             .counterTo = 2},
    // L1/102: every loop starts locked; only four closes its list and unlocks it.
    StepRule{.when = L(1, 102, C::Loop102, 1, 1), .event = E::LoopCounterOpening, .counterTo = 2,
             .step = &G::LevelEighteenTutorial, .lock = LoopLock::Eighteen, .lockUse = LockUse::Lock},
    StepRule{.when = L(1, 102, C::Loop102), .event = E::LoopCountChosen, .only = 4, .step = &G::LevelEighteenTutorial,
             .lock = LoopLock::Eighteen, .lockUse = LockUse::Unlock, .refreshesRunButton = true},
    StepRule{.when = L(1, 102, C::Loop102), .event = E::LoopCounterClosing, .lock = LoopLock::Eighteen,
             .lockUse = LockUse::RefuseWhileLocked},
    // L2/163: only the second block's loop opens; only three closes it and unlocks it.
    StepRule{.when = L(2, 163, C::Loop163, 1, 4), .event = E::LoopCounterOpening, .only = 1, .counterTo = 2,
             .step = &G::LevelTwoStageNineTutorial, .note = "dont open, force close for tutorial"},
    StepRule{.when = L(2, 163, C::Loop163, 1, 3), .event = E::LoopCountChosen, .only = 3, .counterTo = 4,
             .step = &G::LevelTwoStageNineTutorial, .lock = LoopLock::Nine, .lockUse = LockUse::Unlock},
    StepRule{.when = L(2, 163, C::Loop163, 1, 3), .event = E::LoopCounterClosing, .lock = LoopLock::Nine,
             .lockUse = LockUse::RefuseWhileLocked},
    // L2/206: the tap on the function block, back to the main panel, then the tap opens nothing.
    StepRule{.when = L(2, 206, C::Function206, 3, 3), .event = E::FunctionTapped, .counterTo = 4,
             .step = &G::LevelTwoStageFiftyTwo},
    StepRule{.when = L(2, 206, C::Function206, 7, 7), .event = E::MainPanelShown, .step = &G::LevelTwoStageFiftyTwo},
    StepRule{.when = L(2, 206, C::Function206, 8, 8), .event = E::FunctionTapped, .refuse = true,
             .step = &G::LevelTwoStageFiftyTwo},
};

}  // namespace

std::span<const StepRule> TutorialRules::Steps() { return kSteps; }
std::span<const ScriptChoice> TutorialRules::Choices() { return kChoices; }
std::span<const TakeRule> TutorialRules::Take() { return kTake; }
std::span<const MoveRule> TutorialRules::Move() { return kMove; }
std::span<const DropRule> TutorialRules::Drop() { return kDrop; }
std::span<const RunButtonRule> TutorialRules::RunButtonFirst() { return kRunFirst; }
std::span<const RunButtonRule> TutorialRules::RunButton() { return kRun; }
std::span<const WatchRule> TutorialRules::WatchFirstBlock() { return kWatch; }

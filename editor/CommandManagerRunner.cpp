/*
 * Runs the block program the player has built and, in a shared game, the programs of several
 * robots. RunCommands toggles between starting and stopping: a start walks the main panel in
 * RunCommandsAnimationPlayer, which awaits itself for loops, ifs and functions; a stop ends the
 * tasks and resets robots and map. The flag areCommandsRunning is false from the start of a panel
 * run until it is stopped, and true when idle. Shared runs enter through ReadyToRunCommands, which
 * leads to each robot getting its whole move list and to a count of finishes. Tasks started here
 * live on one owner object, so stopping it cancels them together.
 */
#include "editor/CommandManager.h"

#include "collab/GameSocket.h"
#include "collab/MultiplayerManager.h"
#include "model/CollaborationAnswerJson.h"
#include "model/GameDataCtx.h"
#include "core/PlayerController.h"
#include "core/RunFeedback.h"
#include "core/StarGoals.h"
#include "core/StepRun.h"
#include "core/StageMapManager.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/Physics.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "engine/UIGeometry.h"
#include "engine/UIScrollRect.h"
#include "engine/UISelectable.h"
#include "net/AccountManager.h"
#include "progression/StageResult.h"
#include "shell/AudioManager.h"
#include "telemetry/LogableClass.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"
#include "tutorial/InGameTutorial.h"

#include <cmath>
#include <utility>

using engine::GameObject;
using engine::NextFrame;
using engine::Ref;
using engine::Singleton;
using engine::Task;
using engine::WaitForSeconds;
using nlohmann::ordered_json;
using Quorvane::LogableClass;
using InGameAction = MicroBehaviourEnum::InGameActionType;

namespace {

// Owns the runner's tasks; it does nothing of its own.
class CommandRunnerTasks : public engine::Component {};

void SetInteractable(const Ref<GameObject>& object, bool interactable) {
    if (!object) return;
    if (auto* button = object->GetComponent<engine::Button>()) button->interactable = interactable;
}

// Keeps the flag and the visible arrow in step; a block without an arrow still gets the flag.
void SetHighlight(ActionBlocksAnswer& block, bool on) {
    block.isLightUp = on;
    if (block.arrowHighlight) block.arrowHighlight->SetActive(on);
}

void LogTracker(const std::string& tracker) {
    if (auto* log = Singleton<PLLogManager>::Instance()) log->LogEvent(tracker);
}

void LogInGameAction(InGameAction action) {
    if (auto* mb = Singleton<MicroBehaviourManager>::Instance()) mb->AddGeneralActionLog(action);
}

// Vertical position and scale of an object in scene units: screen pixels for interface
// objects under a screen-space canvas, world units otherwise.
float ScenePositionY(const GameObject* object) {
    // The mapped point {0, 0} is the object's own pivot, so this is the pivot's height, not the
    // centre or an edge.
    if (auto mapping = engine::UI::ToScreen(object)) return mapping->Apply({0, 0}).y;
    return object->transform.position().y;
}

// Chooses between screen and world by the same test as ScenePositionY, so a local height times
// this scale can be added to or compared with those positions.
float SceneScaleY(const GameObject* object) {
    if (auto mapping = engine::UI::ToScreen(object)) return mapping->scale.y;
    return object->transform.lossyScale().y;
}

// The collider assigned on the robot wins; only without one is the robot's own object searched.
// The result may be null.
engine::Collider* TriggerVolume(PlayerController& robot) {
    if (robot.playerCollider) return robot.playerCollider.get();
    return robot.GetComponent<engine::Collider>();
}

void SetTriggerVolume(PlayerController* robot, bool enabled) {
    if (!robot) return;
    if (engine::Collider* volume = TriggerVolume(*robot)) volume->SetEnabled(enabled);
}

}  // namespace

// Callers that start tasks go through here, which creates the owner on first use or after it has
// gone. The stopping methods test runnerTaskOwner directly instead, so a stop does not create an
// owner just to stop nothing.
engine::Component* CommandManager::RunnerTaskOwner() {
    // On an object of its own, not under the editing canvas: a shared run hides that canvas, and
    // its tasks must go on. It goes with the manager (OnDestroy) or with the scene.
    if (!runnerTaskOwner) runnerTaskOwner = GameObject::Create("CommandRunnerTasks")->AddComponent<CommandRunnerTasks>();
    return runnerTaskOwner.get();
}

// The account's player number is the index into playerControllers; without an account the first
// robot is taken. An index outside the list gives null, which callers must handle.
PlayerController* CommandManager::LocalPlayer() const {
    auto* account = Singleton<AccountManager>::Instance();
    const int index = account ? account->PlayerNumber() : 0;
    if (index < 0 || index >= static_cast<int>(playerControllers.size())) return nullptr;
    return playerControllers[index].get();
}

// ---- Run and stop ----

void CommandManager::RunCommands() {
    if (StageResult::instance && StageResult::instance->isGameEnd) return;

    auto* account = Singleton<AccountManager>::Instance();
    // Levels and stages are matched as pairs, so stage 50 counts only under level 1 and stage 155
    // only under level 2. This runs for presses that start and for presses that stop.
    if (account && InGameTutorial::instance) {
        const int level = account->ChosenLevelKey();
        const int stage = account->ChosenStageId();
        if ((level == 1 && stage == 50) || (level == 2 && stage == 155))
            InGameTutorial::instance->LevelOneStageOneTutorialStartButtonClick();
        else if ((level == 1 && stage == 86) || (level == 2 && stage == 156))
            InGameTutorial::instance->LevelOneStageTwoTutorialStartButtonClick();
    }

    // A press during a drag changes nothing, so a run never starts while a block is between
    // places.
    if (isAnyCommandDragging) return;

    // True means no panel run is on, so this branch starts one and sets the flag to false. It
    // stays false even after the last block, until a stop sets it back; the press after a finished
    // program therefore takes the else branch and resets the stage.
    if (areCommandsRunning) {
        LogTracker("tap_game_run_cmd");
        areCommandsRunning = false;
        if (RunFeedback::instance) RunFeedback::instance->Clear();
        if (StarGoals::instance) StarGoals::instance->HideGoalCard();
        if (GameDataCtx::isSinglePlayer) SetActive(againButton, true);
        if (isFunctionOneOpen || isFunctionTwoOpen) ShowMainPanel();
        if (!mainPanelScrollRect && mainPanel) mainPanelScrollRect = mainPanel->GetComponentInParent<engine::ScrollRect>();
        // Position 1 is the top of the list. The scroll must happen before
        // GetMainPanelScrollValues, which records the panel's position as the reference for all
        // later scroll targets.
        if (engine::ScrollRect* scroll = mainPanelScrollRect.get()) scroll->SetVerticalNormalizedPosition(1);
        if (GameDataCtx::isSinglePlayer) SetTriggerVolume(LocalPlayer(), true);
        GetMainPanelScrollValues();
        mainRunTask = RunnerTaskOwner()->StartCoroutine(RunCommandsAnimationPlayer(mainPanel, 1));
        SetActive(commandPalette, false);
        LogInGameAction(InGameAction::Run);
    } else {
        LogTracker("tap_game_stop_cmd");
        TrialScore score;
        // The score is read before StopCommandPauseButton, because that call restarts the star
        // collection. Without a StageResult the default score is saved.
        if (StageResult* result = StageResult::instance) {
            score.starCollected = result->GetResultStarCount();
            score.collectablesCollected = result->totalStars;
            score.timeSpend = result->GetTimeSpent();
        }
        SaveCommandToList(score);
        StopCommandPauseButton();
        LogInGameAction(InGameAction::Stop);
    }
}

// Runs the blocks of one list loopCounter times, one block after another. Loop, If and function
// blocks await a nested call of this same method, so the outer list stands still until the inner
// one is through. A loop of 3 around two moves gives six moves before the block after the loop
// starts.
Task CommandManager::RunCommandsAnimationPlayer(Ref<GameObject> list, int loopCounter) {
    // A loop of zero passes must still report itself finished: the caller waits for
    // hasFinishedCurrentAnimation after its nested call returns and would otherwise never move on.
    if (loopCounter <= 0) {
        OnCurrentAnimationFinished();
        co_return;
    }
    // True just for the outermost list. Scrolling and the end-of-program message depend on it, so
    // nested lists trigger neither. The null test keeps a missing list from equalling a missing
    // main panel.
    const bool isMainPanel = list && list == mainPanel;
    for (int pass = 0; pass < loopCounter; ++pass) {
        if (StepRun::instance) StepRun::instance->PassStarted(list.get(), pass, loopCounter);
        // The list is read afresh for each pass and held as Refs, since blocks can be destroyed
        // while this task is suspended. That is why blockRef is tested again after each wait
        // before it is used.
        std::vector<Ref<ActionBlocksAnswer>> blocks;
        for (ActionBlocksAnswer* block : GetBlocks(list.get())) blocks.emplace_back(block);

        for (const Ref<ActionBlocksAnswer>& blockRef : blocks) {
            if (!blockRef) continue;
            // Scrolling is needed only when the panel is taller than the window around it.
            if (isMainPanel && mainPanelHeightWorld > mainPanelMaskHeight) {
                engine::ScrollRect* scroll = mainPanelScrollRect.get();
                if (scroll) {
                    const float target = GetScrollTarget(blockRef->gameObject());
                    float value = scroll->verticalNormalizedPosition();
                    // Moves by kScrollStep per frame until the target is reached or just passed;
                    // the overshoot is less than one step. The position is tracked in value rather
                    // than read back, so the loop ends even if the scroll view disappears halfway.
                    if (value < target) {
                        while (value < target) {
                            value += kScrollStep;
                            if (auto* s = mainPanelScrollRect.get()) s->SetVerticalNormalizedPosition(value);
                            co_await NextFrame();
                        }
                    } else {
                        while (value > target) {
                            value -= kScrollStep;
                            if (auto* s = mainPanelScrollRect.get()) s->SetVerticalNormalizedPosition(value);
                            co_await NextFrame();
                        }
                    }
                }
                if (!blockRef) continue;
            }

            const CommandActions command = blockRef->commandAction;
            const bool isLoop = command == CommandActions::Loop;
            // A loop block is not lit itself; the blocks inside it light up in turn.
            if (!isLoop) SetHighlight(*blockRef, true);
            // A run that steps waits here, with the block about to run highlighted.
            const bool isCall = command == CommandActions::FunctionOne || command == CommandActions::FunctionTwo;
            // Loops and function calls do not use up a step, since the blocks inside them each ask
            // for their own. An If does use one, as its test is an action in itself.
            if (!isLoop && !isCall) {
                while (StepRun::instance && !StepRun::instance->TakeStep()) co_await NextFrame();
                if (!blockRef) continue;
            }

            if (RunFeedback::instance) RunFeedback::instance->BlockStarted(blockRef->gameObject());
            float stepTime = 0;
            // Must be cleared before the action starts. A callback may come at once, and clearing
            // the flag afterwards would wipe out that finish and leave the wait below hanging.
            hasFinishedCurrentAnimation = false;
            PlayerController* robot = LocalPlayer();
            // The robot may call back after this manager is gone, so the callback holds a Ref and
            // checks it instead of capturing a bare pointer.
            Ref<CommandManager> self(this);
            auto done = [self] {
                if (self) self->OnCurrentAnimationFinished();
            };

            switch (command) {
                case CommandActions::Up:
                case CommandActions::Down:
                case CommandActions::Left:
                case CommandActions::Right: {
                    // Indexed by the enum value minus one, so Up, Down, Left and Right must keep
                    // the values 1 to 4 in this order: Left is 3 and picks entry 2, "left". With
                    // no robot, the step reports itself finished at once so that the run goes on.
                    static const char* const kDirections[] = {"up", "down", "left", "right"};
                    stepTime = kMoveStepTime;
                    if (robot) robot->DirectionalMovement(kDirections[static_cast<int>(command) - 1], done);
                    else OnCurrentAnimationFinished();
                    break;
                }
                case CommandActions::RotateLeft:
                case CommandActions::RotateRight:
                    stepTime = kMoveStepTime;
                    if (robot) robot->RotatePlayer(command, done);
                    else OnCurrentAnimationFinished();
                    break;
                case CommandActions::Forward:
                    stepTime = kMoveStepTime;
                    if (robot) robot->ForwardMotionAction(true, done);
                    else OnCurrentAnimationFinished();
                    break;
                case CommandActions::Collect:
                    stepTime = kMoveStepTime;
                    if (robot) robot->CollectCollectable(done);
                    else OnCurrentAnimationFinished();
                    break;
                case CommandActions::Jump:
                    stepTime = kJumpStepTime;
                    if (robot) robot->JumpMotionAction(done);
                    else OnCurrentAnimationFinished();
                    break;
                case CommandActions::Loop: {
                    // Without a LoopActionBlock the body runs once. stepTime stays 0 for a loop,
                    // because its inner blocks have already taken their own time.
                    const auto* loop = blockRef->GetComponent<LoopActionBlock>();
                    Ref<GameObject> inner(GetChildList(blockRef->gameObject()));
                    co_await RunCommandsAnimationPlayer(inner, loop ? loop->loopCount : 1);
                    break;
                }
                case CommandActions::If: {
                    const auto* test = blockRef->GetComponent<IfActionBlock>();
                    const int condition = test ? test->ifConditionEnum : 0;
                    bool holds = false;
                    if (robot) {
                        // A block without an IfActionBlock passes 0, and a value with no case of
                        // its own falls to the default test, whether the way ahead is blocked.
                        // Without a robot the condition does not hold.
                        switch (condition) {
                            case static_cast<int>(IfTypeEnum::GoodCrystal): holds = robot->CheckIfGoodCrystal(); break;
                            case static_cast<int>(IfTypeEnum::CanGoLeft): holds = robot->CheckIsLeftOpen(); break;
                            case static_cast<int>(IfTypeEnum::CanGoRight): holds = robot->CheckIsRightOpen(); break;
                            default: holds = robot->CheckIfCannotGoForward(); break;
                        }
                    }
                    stepTime = kIfStepTime;
                    if (holds) {
                        // The If goes dark before its body runs, so that its highlight does not
                        // stay on beside those of the inner blocks.
                        SetHighlight(*blockRef, false);
                        Ref<GameObject> inner(GetChildList(blockRef->gameObject()));
                        co_await RunCommandsAnimationPlayer(inner, 1);
                    } else {
                        OnCurrentAnimationFinished();
                        co_await NextFrame();
                    }
                    break;
                }
                // This case only waits out the time of a move. It does not leave the list: the
                // blocks after it still run.
                case CommandActions::Stop:
                    stepTime = kMoveStepTime;
                    OnCurrentAnimationFinished();
                    break;
                case CommandActions::FunctionOne:
                case CommandActions::FunctionTwo: {
                    // A call runs the function panel's list as a single nested pass. CallStarted
                    // and CallEnded bracket it, so StepRun can tell the call from the list that
                    // made it.
                    const Ref<GameObject>& function = command == CommandActions::FunctionOne ? functionOne : functionTwo;
                    if (StepRun::instance) StepRun::instance->CallStarted(function.get());
                    co_await RunCommandsAnimationPlayer(function, 1);
                    if (StepRun::instance) StepRun::instance->CallEnded();
                    break;
                }
                default:
                    // Not a block the robot knows: nothing to wait for.
                    OnCurrentAnimationFinished();
                    break;
            }

            // A step lasts at least its step time and then until the action reports its end,
            // whichever is later. The speed is read here at each step, so speed 2 halves the wait
            // from the next step on, even when changed during a run.
            co_await WaitForSeconds(stepTime / static_cast<float>(animationSpeed));
            while (!hasFinishedCurrentAnimation) co_await NextFrame();
            if (!isLoop && blockRef) SetHighlight(*blockRef, false);
        }
        // One frame passes after each pass, so a loop with an empty body also yields to the engine
        // instead of spinning through its passes in one frame.
        co_await NextFrame();
    }
    if (StepRun::instance) StepRun::instance->ListEnded(list.get());
    // The single player's program is over and the robot is not on its goal: say so.
    if (isMainPanel && GameDataCtx::isSinglePlayer && RunFeedback::instance &&
        !(StageResult::instance && StageResult::instance->isGameEnd))
        RunFeedback::instance->ProgramEnded();
    // The flag is shared by all nesting levels and was last reset by an inner block. Reporting the
    // finish here lets the Loop, If or function step that awaited this list get past its own wait.
    OnCurrentAnimationFinished();
}

// Ends the run and returns to editing. Tasks are stopped first, so that no suspended list can
// start another move while robots and map are being reset. With resetPosition false, the robots
// stay where they stopped and the map and stars are untouched.
void CommandManager::StopRunningSimulation(bool resetPosition) {
    if (runnerTaskOwner) runnerTaskOwner->StopAllCoroutines();
    SetActive(commandPalette, true);
    SetActive(againButton, false);

    for (const Ref<PlayerController>& robot : playerControllers) {
        if (!robot) continue;
        robot->StopLastRoutineActions();
        if (resetPosition) robot->InitPlayerPosition();
    }

    if (resetPosition) {
        if (StageMapManager::instance) StageMapManager::instance->CreateObjectsInMap();
        if (StageResult* result = StageResult::instance) {
            result->StopEnergyFill();
            result->RestartStarCollect();
        }
        if (StageMapManager::instance) StageMapManager::instance->ResetBreakableTile();
        if (MultiplayerManager::instance) MultiplayerManager::instance->SetCorrectStartButton();
    }

    // Back to idle: the next press of the run button starts a program.
    areCommandsRunning = true;
    RemoveButtonsHighlight();
    if (RunFeedback::instance) RunFeedback::instance->Clear();
    // Cancelled tasks do not reach their own CallEnded or ListEnded, so StepRun is told here that
    // the whole run is over.
    if (StepRun::instance) StepRun::instance->RunEnded();
}

void CommandManager::StopCommandPauseButton() {
    // The trigger volume goes off before the reset, so it is disabled while the robot is put back
    // and the map objects are created again. RunCommands turns it on at the next start.
    if (GameDataCtx::isSinglePlayer) SetTriggerVolume(LocalPlayer(), false);
    StopRunningSimulation(true);
    SetActive(commandPalette, true);
}

// Stops tasks and robots as StopRunningSimulation does, but leaves the robots, map, stars and
// palette as they are at the moment of winning.
void CommandManager::WinAndStopSimulation() {
    if (runnerTaskOwner) runnerTaskOwner->StopAllCoroutines();
    for (const Ref<PlayerController>& robot : playerControllers)
        if (robot) robot->StopLastRoutineActions();
    areCommandsRunning = true;
    RemoveButtonsHighlight();
    if (StepRun::instance) StepRun::instance->RunEnded();
}

// ---- Highlights ----

void CommandManager::RemoveButtonsHighlight() {
    // The open panel first; a run stopped inside a function call leaves its highlight in a
    // function panel, so those are cleared too.
    GameObject* open = currentMainPanel ? currentMainPanel.get() : mainPanel.get();
    // The open panel is skipped in the loop below, so no panel is walked twice. Without a
    // currentMainPanel the main panel counts as open.
    std::vector<GameObject*> lists{open};
    for (GameObject* panel : {mainPanel.get(), functionOne.get(), functionTwo.get()})
        if (panel && panel != open) lists.push_back(panel);
    for (GameObject* list : lists) {
        for (ActionBlocksAnswer* block : GetBlocks(list)) {
            SetHighlight(*block, false);
            if (block->commandAction == CommandActions::Loop) RemoveArrowFromLoop(block->gameObject());
            else if (block->commandAction == CommandActions::If) RemoveArrowFromIf(block->gameObject());
        }
    }
}

// Clears the blocks inside a loop; the caller has already cleared the loop block itself. It and
// RemoveArrowFromIf call each other, so an If inside a Loop inside an If is cleared down to its
// innermost block.
void CommandManager::RemoveArrowFromLoop(GameObject* loopBlock) {
    const auto* loop = loopBlock ? loopBlock->GetComponent<LoopActionBlock>() : nullptr;
    if (!loop) return;
    for (ActionBlocksAnswer* block : GetBlocks(loop->loopChildParent.get())) {
        SetHighlight(*block, false);
        if (block->commandAction == CommandActions::Loop) RemoveArrowFromLoop(block->gameObject());
        else if (block->commandAction == CommandActions::If) RemoveArrowFromIf(block->gameObject());
    }
}

// The counterpart of RemoveArrowFromLoop for the body of an If. A block type that gains a nested
// list needs a branch in both methods and in RemoveButtonsHighlight.
void CommandManager::RemoveArrowFromIf(GameObject* ifBlock) {
    const auto* test = ifBlock ? ifBlock->GetComponent<IfActionBlock>() : nullptr;
    if (!test) return;
    for (ActionBlocksAnswer* block : GetBlocks(test->ifChildParent.get())) {
        SetHighlight(*block, false);
        if (block->commandAction == CommandActions::Loop) RemoveArrowFromLoop(block->gameObject());
        else if (block->commandAction == CommandActions::If) RemoveArrowFromIf(block->gameObject());
    }
}

// ---- Buttons ----

void CommandManager::ResetGameButtons() {
    SetActive(againButton, false);
    SetActive(pauseButton, true);
    SetActive(fastForwardButtonx1, true);
    SetActive(fastForwardButtonx2, false);
    UpdateGameEndButtonStatus(true);
    animationSpeed = 1;
}

// Changes only whether the buttons respond, not whether they are visible, so a hidden button keeps
// the setting for when it is shown.
void CommandManager::UpdateGameEndButtonStatus(bool isEnabled) {
    SetInteractable(againButton, isEnabled);
    SetInteractable(pauseButton, isEnabled);
    SetInteractable(fastForwardButtonx1, isEnabled);
    SetInteractable(fastForwardButtonx2, isEnabled);
}

// Any speed other than 1 shows the x2 button; the number itself goes into animationSpeed and
// divides the step times.
void CommandManager::OnAnimationSpeedBtnClick(int speed) {
    SetActive(fastForwardButtonx1, speed == 1);
    SetActive(fastForwardButtonx2, speed != 1);
    animationSpeed = speed;
    LogInGameAction(InGameAction::FastForward);

    if (InGameTutorial* tutorial = InGameTutorial::instance) tutorial->OnEditorEvent(TutorialEvent::SpeedButton);
}

// ---- Auto-scroll ----

void CommandManager::GetMainPanelScrollValues() {
    const GameObject* panel = mainPanel.get();
    if (!panel) return;
    mainPanelTop = ScenePositionY(panel);
    mainPanelHeight = engine::UI::LocalSize(panel).y;
    mainPanelHeightWorld = mainPanelHeight * SceneScaleY(panel);
    mainPanelBottom = mainPanelTop - mainPanelHeightWorld;
    if (const GameObject* mask = panel->parent()) {
        mainPanelMaskHeight = engine::UI::LocalSize(mask).y * SceneScaleY(mask);
    } else {
        // Without a visible window around it the panel is shown whole: nothing to scroll.
        mainPanelMaskHeight = mainPanelHeightWorld;
    }
    // The same share of the window is set aside at both ends of the panel. Blocks within these
    // bands scroll fully to the top or bottom.
    mainPanelUpperMask = kScrollMaskShare * mainPanelMaskHeight;
    mainPanelLowerMask = kScrollMaskShare * mainPanelMaskHeight;
}

// Turns a block's height into a scroll position, 1 for the top and 0 for the bottom. With top 800,
// bottom 200 and bands of 100, the range runs from 700 down to 300, and a block at 600 gives 1 -
// 100 / 400 = 0.75.
float CommandManager::GetScrollTarget(const GameObject* block) const {
    const GameObject* panel = mainPanel.get();
    if (!panel || !block) return 1;
    // Takes out the scrolling done since the values were recorded: if the panel has moved from 800
    // to 950, a block now seen at 750 counts as 600.
    const float b = ScenePositionY(block) - (ScenePositionY(panel) - mainPanelTop);
    const float upper = mainPanelTop - mainPanelUpperMask;
    const float lower = mainPanelBottom + mainPanelLowerMask;
    if (b >= upper) return 1;
    if (b <= lower) return 0;
    return 1 - std::fabs(upper - b) / std::fabs(upper - lower);
}

// ---- Collaborative run ----

void CommandManager::ReadyToRunCommands(const ordered_json& commandsJson) {
    // The stop must come first. It cancels everything on the task owner, which would include the
    // task started below, and it shows the palette and sets the start button before
    // HideCanvasObjects hides the editing view.
    StopRunningSimulation(true);
    HideCanvasObjects();
    if (MultiplayerManager::instance) MultiplayerManager::instance->PutPlayerCases(false);
    SetActive(readyGoCanvas, true);
    if (auto* audio = Singleton<AudioManager>::Instance()) audio->PlayReadyGo();
    animationCount = 0;
    RunnerTaskOwner()->StartCoroutine(EvaluteJsonFromServer(commandsJson));
}

// Takes the JSON by value, since the task outlives the call that started it and reads the data
// only after the first wait.
Task CommandManager::EvaluteJsonFromServer(ordered_json commandsJson) {
    co_await WaitForSeconds(kReadyGoTime);
    SetActive(readyGoCanvas, false);

    std::optional<CollaborationAnswerJson> shared;
    // The program may arrive as a string holding JSON text or as a parsed object. Other kinds
    // leave shared empty, and no robot moves.
    if (commandsJson.is_string()) {
        shared = CollaborationAnswerJson::FromJsonText(commandsJson.get<std::string>());
    } else if (commandsJson.is_object()) {
        shared = commandsJson.get<CollaborationAnswerJson>();
    }
    if (!shared) {
        LogableClass::QVLOG_Important("the shared program is not a JSON object", LogCategory::Network);
        co_return;
    }

    // Matches each entry to the first robot with the same id. Entries without a robot are dropped,
    // and robots without an entry stay still.
    std::vector<std::pair<Ref<PlayerController>, std::vector<CommandActions>>> pairs;
    for (const CollaborationPlayerCommands& entry : shared->playerCommands) {
        for (const Ref<PlayerController>& robot : playerControllers) {
            if (robot && robot->playerId == entry.amsID) {
                pairs.emplace_back(robot, GetCommandActionsListFromJson(entry.answers));
                break;
            }
        }
    }

    // One start time is taken for all robots, after the matching is done, so they share the same
    // time base and round length.
    const float startTime = engine::Time::time();
    Ref<CommandManager> self(this);
    // Called as a robot finishes its list. Each finish raises the count and starts a new check,
    // and the check that sees enough finishes carries on.
    auto onFinished = [self] {
        if (!self) return;
        ++self->animationCount;
        self->RunnerTaskOwner()->StartCoroutine(self->CheckIfCommandAnimationDone());
    };
    for (auto& [robot, moves] : pairs)
        if (robot) robot->PlayCommands(std::move(moves), startTime, kLockStepRoundTime, onFinished);
}

std::vector<CommandActions> CommandManager::GetCommandActionsListFromJson(const std::vector<AnswerJSON>& answers) {
    std::vector<CommandActions> moves;
    moves.reserve(answers.size());
    for (const AnswerJSON& answer : answers) moves.push_back(answer.GetCommandActions());
    return moves;
}

// With two users in the room, the first finish gives 1 < 2 and returns; the second gives 2 and
// goes on. Without a socket the number is 0, so the first finish is enough.
Task CommandManager::CheckIfCommandAnimationDone() {
    auto* socket = Singleton<GameSocket>::Instance();
    const int users = socket ? socket->GetUserInRoomCount() : 0;
    if (animationCount < users) co_return;
    co_await WaitForSeconds(kTryAgainDelay);
    // Tested after the delay, so a win that comes in during it still keeps the try-again button
    // away.
    if (StageResult::instance && StageResult::instance->isGameEnd) co_return;
    SetActive(tryAgainButton, true);
    if (auto* s = Singleton<GameSocket>::Instance()) s->CompleteSimulationFail();
}

// Returns from a shared run to editing: it undoes HideCanvasObjects for the canvases and resets
// robots and map through StopRunningSimulation.
void CommandManager::ShowCanvasObjects() {
    for (const Ref<GameObject>& canvas : editingCanvases) SetActive(canvas, true);
    if (auto* socket = Singleton<GameSocket>::Instance()) socket->ArrangeMoves();
    SetActive(tryAgainButton, false);
    StopRunningSimulation(true);
}

void CommandManager::HideCanvasObjects() {
    for (const Ref<GameObject>& canvas : editingCanvases) SetActive(canvas, false);
    if (MultiplayerManager::instance) SetActive(MultiplayerManager::instance->runButtonCollab, false);
}

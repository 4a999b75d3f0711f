#pragma once

#include "core/AnswerJSON.h"
#include "core/CommandTypes.h"
#include "core/ResultTrialsJSON.h"
#include "core/StarConditionCounts.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

#include <map>
#include <string>
#include <vector>

class ActionBlocksAnswer;
class PlayerController;
namespace engine {
class ScrollRect;
}

// What an attempt earned, as the stage result reports it when the attempt is recorded.
struct TrialScore {
    int starCollected = 0;          // stars of this attempt; 0 unless it won the stage
    int collectablesCollected = 0;  // good crystals collected in this attempt
    int timeSpend = 0;              // milliseconds since the play of the stage began
};

// The manager of the command panels: the player's program (three panels of blocks), its
// counters and written forms; running it; editing it.
//
// The program is a tree of scene objects. Each panel object holds its blocks as children, in
// order; a block carries an ActionBlocksAnswer, and a Loop or If block also a LoopActionBlock
// or IfActionBlock whose child container holds the blocks inside it. A function call block has
// no children: it stands for the whole list of its function panel.
class CommandManager : public engine::Component {
public:
    using LoopConditionDict = std::map<LoopTypeEnum, LoopConditionJson>;
    using IfConditionDict = std::map<IfTypeEnum, IfConditionJson>;

    // The scene's manager; set when it wakes, cleared when it is destroyed.
    static inline CommandManager* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // The three panel objects, set by the scene.
    engine::Ref<engine::GameObject> mainPanel;
    engine::Ref<engine::GameObject> functionOne;
    engine::Ref<engine::GameObject> functionTwo;

    // ======================================================================================
    // Program: tree, counters, written forms (CommandManagerProgram.cpp)
    // ======================================================================================

    // Blocks of each panel, every Loop and If once plus everything inside it.
    int entireListCommandCount = 0;
    int functionOneCommandCount = 0;
    int functionTwoCommandCount = 0;
    // Scratch counters of GetFunctionOneCount / GetFunctionTwoCount.
    int functionOneCount = 0;
    int functionTwoCount = 0;
    LoopConditionDict loopConditionDict;
    IfConditionDict ifConditionDict;
    // The attempts of the current play.
    ResultTrialsJSON resultTrials;

    // The panel object of a panel (nullptr when the scene has not set it).
    engine::GameObject* GetPanel(Panel panel) const;

    // The blocks of a list (a panel or a Loop's or If's child container), in order.
    static std::vector<ActionBlocksAnswer*> GetBlocks(const engine::GameObject* list);
    // The child container of a Loop or If block; nullptr for any other block.
    static engine::GameObject* GetChildList(const engine::GameObject* block);
    // Blocks in a list and everything inside its Loops and Ifs.
    static int CountCommands(const engine::GameObject* list);
    // Recounts one panel into its counter and returns the count.
    int RecountPanel(const engine::GameObject* panel);
    // Recounts all three panels.
    void RecountAllPanels();

    // Loop blocks of the main panel per loop count (all six counts present).
    const LoopConditionDict& GetLoopConditionList();
    // If blocks of the main panel per condition (all four conditions present).
    const IfConditionDict& GetIfConditionList();
    // FunctionOne / FunctionTwo call blocks in the main panel, at any depth.
    int GetFunctionOneCount();
    int GetFunctionTwoCount();

    // 0-based pre-order position of block in the main panel; for a block that is not there,
    // the main panel's block count - 1.
    int GetCurrentPositionInPanel(const engine::GameObject* block) const;
    // Pre-order search for block in parent's list and the lists inside it.
    TraverseReturn TraverseThroughParent(const engine::GameObject* block, const engine::GameObject* parent) const;
    // The open panel as the telemetry numbers it: 1 main, 2 function 1, 3 function 2.
    int GetCurrentPanelInMicroBehaviorEquivalent() const;

    // The written program of one list; a function call carries its function panel's list.
    std::vector<AnswerJSON> CreateAnswer(const engine::GameObject* panel) const;
    EntireAnswerJSON GetAnswerJson(Panel panel) const;
    std::string GetAnswerJSON(Panel panel) const;

    // Records one attempt: the main panel now, with what the attempt earned.
    void SaveCommandToList(const TrialScore& score);
    ResultTrialsJSON& GetEntireGameResult() { return resultTrials; }
    void ResetResultTrials() { resultTrials.Clear(); }

    // ======================================================================================
    // Runner: running the program (CommandManagerRunner.cpp)
    // ======================================================================================

    // Step times in seconds at speed 1; every runner wait is divided by animationSpeed.
    static constexpr float kMoveStepTime = 0.8f;   // directions, turns, Forward, Collect, Stop
    static constexpr float kJumpStepTime = 0.75f;
    static constexpr float kIfStepTime = 0.5f;
    static constexpr float kScrollStep = 0.02f;    // auto-scroll per frame
    static constexpr float kScrollMaskShare = 0.25f;
    // Collaborative run: the start cue, the lock-step round and the pause before try-again.
    static constexpr float kReadyGoTime = 3.2f;
    static constexpr float kLockStepRoundTime = 0.8f;
    static constexpr float kTryAgainDelay = 0.75f;

    // True while NO program runs (idle: a run may start); false during a run.
    bool areCommandsRunning = true;
    // The robot has finished the current command, or a nested list has finished.
    bool hasFinishedCurrentAnimation = false;
    int animationSpeed = 1;  // 1 normal, 2 fast
    // Collaborative run: robots that have finished their move lists.
    int animationCount = 0;
    // A block is being dragged; a run cannot start meanwhile.
    bool isAnyCommandDragging = false;
    // Main panel geometry for the auto-scroll, measured when a run starts (scene units).
    float mainPanelTop = 0;
    float mainPanelHeight = 0;  // layout units
    float mainPanelHeightWorld = 0;
    float mainPanelBottom = 0;
    float mainPanelMaskHeight = 0;
    float mainPanelUpperMask = 0;
    float mainPanelLowerMask = 0;
    // The scene's robots; the local player's is entry AccountManager.PlayerNumber.
    std::vector<engine::Ref<PlayerController>> playerControllers;

    // Scene objects of the run controls (set by the scene; any may be missing). Buttons carry
    // an engine Button.
    engine::Ref<engine::GameObject> againButton;          // single player: shown while a run is on
    engine::Ref<engine::GameObject> tryAgainButton;       // collaborative: after a failed shared run
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> fastForwardButtonx1;  // shown at normal speed
    engine::Ref<engine::GameObject> fastForwardButtonx2;  // shown at fast speed
    engine::Ref<engine::GameObject> readyGoCanvas;        // the start cue of a collaborative run
    engine::Ref<engine::GameObject> commandPalette;       // hidden while a program runs
    std::vector<engine::Ref<engine::GameObject>> editingCanvases;
    engine::Ref<engine::ScrollRect> mainPanelScrollRect;  // the main panel's scroll view

    // The run / stop button: starts a run when idle, otherwise records the attempt and resets.
    void RunCommands();
    // Runs the blocks of list (a panel or a Loop's or If's child list) loopCounter times.
    engine::Task RunCommandsAnimationPlayer(engine::Ref<engine::GameObject> list, int loopCounter);
    void OnCurrentAnimationFinished() { hasFinishedCurrentAnimation = true; }
    // Ends every task of the runner and of the robots; with resetPosition the stage starts over.
    void StopRunningSimulation(bool resetPosition);
    void StopCommandPauseButton();
    // The single-player win: everything stops where it is.
    void WinAndStopSimulation();
    void RemoveButtonsHighlight();
    void RemoveArrowFromLoop(engine::GameObject* loopBlock);
    void RemoveArrowFromIf(engine::GameObject* ifBlock);
    void ResetGameButtons();
    void UpdateGameEndButtonStatus(bool isEnabled);
    void OnAnimationSpeedBtnClick(int speed);
    int GetAnimationSpeed() const { return animationSpeed; }
    void SetAnimationSpeed(int speed) { animationSpeed = speed; }
    void GetMainPanelScrollValues();
    // The auto-scroll target (1 top, 0 bottom) that brings block into view.
    float GetScrollTarget(const engine::GameObject* block) const;

    // Collaborative run from the room's shared program (a CollaborationAnswerJson, as an
    // object or as JSON text).
    void ReadyToRunCommands(const nlohmann::ordered_json& commandsJson);
    engine::Task EvaluteJsonFromServer(nlohmann::ordered_json commandsJson);
    // The actionId of each top-level entry, in order.
    static std::vector<CommandActions> GetCommandActionsListFromJson(const std::vector<AnswerJSON>& answers);
    engine::Task CheckIfCommandAnimationDone();
    void ShowCanvasObjects();
    void HideCanvasObjects();

    // The local player's robot (nullptr when missing).
    PlayerController* LocalPlayer() const;
    // The component on this object that owns the runner's tasks (nested lists included), so
    // that stopping a run leaves the editor's own tasks alone. Made on first use.
    engine::Component* RunnerTaskOwner();
    engine::Ref<engine::Component> runnerTaskOwner;
    // The task walking the main panel of the current single-player run.
    engine::TaskHandle mainRunTask;

    // ======================================================================================
    // Editing: placing, moving and removing blocks, switching panels (CommandManagerEditing.cpp)
    // ======================================================================================

    // The panel shown and edited; the main panel when unset.
    engine::Ref<engine::GameObject> currentMainPanel;
    bool isFunctionOneOpen = false;
    bool isFunctionTwoOpen = false;

private:
    std::vector<AnswerJSON> CreateAnswer(const engine::GameObject* list,
                                         std::vector<const engine::GameObject*>& expanding) const;
};

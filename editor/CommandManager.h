#pragma once

#include "model/AnswerJSON.h"
#include "model/CommandsAvailable.h"
#include "model/PanelLayout.h"
#include "model/CommandTypes.h"
#include "model/ResultTrialsJSON.h"
#include "model/StarConditionCounts.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class ActionBlocksAnswer;
class MapDataInfo;
class PlayerController;
namespace engine {
class Animator;
class GridLayoutGroup;
class Label;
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
    static constexpr float kScrollStep = panellayout::kScrollStep;  // auto-scroll per frame
    static constexpr float kScrollMaskShare = panellayout::kScrollMaskShare;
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

    // ---- layout of placed blocks (panel layout units) ----
    static constexpr float kBlockWidthRoot = 463;        // level 0
    static constexpr float kBlockWidthOneLoopOrIf = 430;  // level 1
    static constexpr float kBlockWidthTwoLoopOrIf = 410;  // level 2
    static constexpr float kTopLevelX = -208;
    static constexpr float kTopLevelGap = panellayout::kTopLevelGap;
    static constexpr float kPanelBottomPadding = panellayout::kPanelBottomPadding;
    static constexpr float kNestedX = -212.5f;
    static constexpr float kNestedGap = panellayout::kNestedGap;
    static constexpr float kContainerPadding = panellayout::kContainerPadding;
    static constexpr int kPanelAreaLayer = 8;   // panel areas and zones
    static constexpr int kPlacedBlockLayer = 9;  // placed blocks: the layer the drag tests look for
    static constexpr engine::Vector3 kBlockTouchCentre{230, -50, 0};
    static constexpr engine::Vector3 kContainerTouchCentre{150, -50, 0};
    static constexpr engine::Vector3 kBlockTouchSize{400, 100, 250};
    static constexpr float kPanelSwitchDelay = 0.5f;

    // The insertion point: a placed block, a Loop or If header, or a Loop's or If's bottom edge
    // ("BottomCollider") that the dragged block touches; none when it touches nothing.
    engine::Ref<engine::GameObject> lastHitCommands;
    // The dragged block is over the top of the panel: it goes first.
    bool setAsFirstSibling = false;
    // A loop-count or if-condition list is open, and on which block.
    bool loopContainerOpen = false;
    bool ifContainerOpen = false;
    engine::Ref<engine::GameObject> TempLoopIfBlock;
    engine::Ref<engine::GameObject> tempLoopContainer;  // the dimmed backdrop above the panels

    // Scene objects of the editor (set by the scene; any may be missing).
    engine::Ref<engine::GameObject> buttonsContainer;         // the palette, one ActionBlocks per command
    engine::Ref<engine::GameObject> commandsAnswerContainer;  // hidden model blocks copied for presets
    engine::Ref<engine::GameObject> loopActionBlock;          // the palette entry of the Loop command
    engine::Ref<engine::GridLayoutGroup> buttonsLayoutGroup;  // the palette's grid
    engine::Ref<engine::GameObject> firstBarLine;             // insert-at-the-top markers
    engine::Ref<engine::GameObject> functionOneBarLine;
    engine::Ref<engine::GameObject> functionTwoBarLine;
    engine::Ref<engine::Label> commandsLimitText;  // counters and their moving twins
    engine::Ref<engine::Label> moveCommandsLimitText;
    engine::Ref<engine::Label> functionOneLimitText;
    engine::Ref<engine::Label> moveFunctionOneLimitText;
    engine::Ref<engine::Label> functionTwoLimitText;
    engine::Ref<engine::Label> moveFunctionTwoLimitText;
    engine::Ref<engine::ScrollRect> functionOneScrollRect;
    engine::Ref<engine::ScrollRect> functionTwoScrollRect;
    // One view per panel (its frame, mask and content); only the open panel's view is shown.
    engine::Ref<engine::GameObject> mainPanelView;
    engine::Ref<engine::GameObject> functionOnePanelView;
    engine::Ref<engine::GameObject> functionTwoPanelView;
    engine::Ref<engine::Animator> commandsReaderAnimator;  // plays the panels' fades
    // The two function tabs in their main-open and function-open looks.
    engine::Ref<engine::GameObject> functionTabsMainLook;
    engine::Ref<engine::GameObject> functionTabsFunctionLook;
    engine::Ref<engine::GameObject> readyButton;  // collaborative play
    // The camera may be rotated only on stages with "isArModeOn".
    bool blockCameraDrag = true;
    // Told one frame after a stage's palette is shown whether camera dragging stays blocked; the
    // game scene's set-up hands it to StageMapManager (UpdateBlockCameraDrag, ShowOrHideCompass).
    std::function<void(bool isBlock)> onCameraDragBlocked;

    // The three panels' programs, as every micro-behaviour record carries them.
    struct PanelAnswers {
        EntireAnswerJSON main, functionOne, functionTwo;
    };
    PanelAnswers GetAllAnswers() const;
    // The same while micro-behaviour records are being kept; empty otherwise (nothing reads them).
    PanelAnswers AnswersForRecords() const;

    void InitCommandManager();
    // Ends every drag in progress without placing anything: a held placed block goes back
    // where it was, a palette copy goes away, the insertion marks are hidden.
    void EndAnyDrag();

    // Places a block released over the open panel where the insertion point says.
    void stickToContainer(engine::GameObject* block, bool didComeFromContainer, int lastIndex);
    void InsertObjectInTheMiddle(engine::GameObject* commandAnswerInContact);
    void RemoveInsertLine();
    void UpdateLastHitCommands(engine::GameObject* block);
    void ShowFirstBarLine();
    void HideFirstBarLine();
    // A block dropped outside every panel that goes back where it was: its shape for its place.
    void ResetCommandToOldPosition(engine::GameObject* block);
    // Gives the blocks inside a Loop or If the width and lock tube of the level they now stand
    // at (after the Loop or If itself moved to another level).
    static void FitContentsToLevel(engine::GameObject* block);
    // Rescues the locked blocks of a Loop or If and gives the others' uses back.
    void CheckForLockedBlock(engine::GameObject* container, bool doDestroyObject);
    void FindAndDeductCommandLimit(CommandActions command);
    void FindAndAddCommandLimit(CommandActions command);

    // Layout, counters, limits and the run button of the open panel.
    void FixLoopCommand();
    void RecursiveFixLoopChildPosition(engine::GameObject* container);
    void FixCommandsPosition();
    void SetCommandsCountTextColor();
    // The same for any panel (the open one is what the operations above lay out).
    void FixLoopCommandOf(engine::GameObject* panel);
    void FixCommandsPositionOf(engine::GameObject* panel);
    // Many drops made at once (a whole program placed from outside): while a batch lives, the
    // panels the drops touch are laid out, counted and checked, and the run button chosen, once
    // when the last batch ends instead of after every drop. During a tutorial every drop is laid
    // out as it happens, since its script reads the counters between drops.
    class LayoutBatch {
    public:
        explicit LayoutBatch(CommandManager& manager);
        ~LayoutBatch();
        LayoutBatch(const LayoutBatch&) = delete;
        LayoutBatch& operator=(const LayoutBatch&) = delete;

    private:
        engine::Ref<CommandManager> manager_;
    };

    // Panels.
    void ShowMainPanel();
    void FunctionOneCommand();
    void FunctionTwoCommand();
    void CloseFunctionOnePanel();
    void CloseFunctionTwoPanel();
    void SwitchCurrentPanel(engine::GameObject* panel);
    void HidePanel();
    void ShowPanel();
    engine::GameObject* GetCurrentPanel() const;
    engine::ScrollRect* GetCurrentScrollRect() const;
    engine::ScrollRect* GetScrollRectOf(const engine::GameObject* panel) const;

    // The clear button: every block of the open panel that the child may move goes, also from
    // inside the stage's locked blocks; only the locked ones stay.
    void ClearAllCommands();
    void RemoveAllCommandsFromMain();
    engine::Task RemoveAllCommandsEnumator();

    // The stage's preset program and palette.
    void AddPresetCommands(const MapDataInfo& mapDataInfo);
    void CreatePresetCommandInsideLoop(engine::GameObject* parent, const nlohmann::ordered_json& entries);
    void ShowCommandsForLevel(const MapDataInfo& mapDataInfo);
    engine::Task ShowCommandsForLevelTask(std::vector<CommandsAvailable> commands, bool isArModeOn);
    void FixButtonCommandsLayoutGroup();
    engine::Task FixButtonCommandsLayoutGroupTask();

    // The backdrop behind an open chooser: closes it.
    void TempLoopContainerButton();
    void MicroBehaviorLogLoopInsideLoop(engine::GameObject* block);
    // Refreshes the run button (the collaboration layer's choice, within the limits).
    void SetStartButton();
    // Every panel within its block limit (-1: none): only then may the single run button be enabled.
    bool ProgramFitsLimits() const;

    // How deep a list (a panel or a Loop's or If's child list) stands: the Loop and If blocks around it.
    static int ListDepth(const engine::GameObject* list);
    // Whether the object is a panel's, a Loop's or an If's child list of blocks.
    bool IsBlockList(const engine::GameObject* list) const;
    bool IsPanel(const engine::GameObject* object) const;
    static bool IsBottomEdge(const engine::GameObject* object);
    // The panel areas the scene names: a panel's content area ("CommandsParent") and the zone
    // above its first block ("1stChildCollider").
    static bool IsPanelArea(const engine::GameObject* object);
    static bool IsTopZone(const engine::GameObject* object);
    // Whether the object is a placed block of that kind.
    static bool IsBlockOfKind(const engine::GameObject* object, CommandActions command);
    // The Loop or If block whose child list this is; nullptr for a panel or anything else.
    static engine::GameObject* BlockOfList(const engine::GameObject* list);
    // A place a dragged block can be inserted at: a placed block in a panel or in a Loop's or
    // If's list, or a Loop's or If's bottom edge.
    bool IsInsertionPoint(const engine::GameObject* object) const;
    // The Loop or If block of a bottom edge, or the block itself.
    static engine::GameObject* BlockOfInsertionPoint(engine::GameObject* insertionPoint);

private:
    // True when the panel's layout waits for the end of a batch (the panel is noted for it).
    bool DeferLayout(engine::GameObject* panel);
    int layoutBatches_ = 0;
    bool startButtonPending_ = false;
    std::vector<engine::Ref<engine::GameObject>> pendingLayout_;
    engine::TaskHandle panelSwitchTask;
    engine::Task ShowPanelAfterDelay();
    void PlacePresetEntry(engine::GameObject* parent, const nlohmann::ordered_json& entry);
    // The placement table of stickToContainer; false when the drop is refused for nesting.
    bool RefuseForNesting(engine::GameObject* block, bool didComeFromContainer);
    void ShowInsertLine(engine::GameObject* insertionPoint, bool show);
    void PutBackWhereItWas(engine::GameObject* block);
    void RunStickToContainerTutorialHooks(engine::GameObject* block);
    // Removes the unlocked blocks of a list and of the locked blocks in it.
    void ClearList(engine::GameObject* list);

private:
    std::vector<AnswerJSON> CreateAnswer(const engine::GameObject* list,
                                         std::vector<const engine::GameObject*>& expanding) const;
};

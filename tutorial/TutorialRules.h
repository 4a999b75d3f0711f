#pragma once

#include "model/CommandTypes.h"

#include <cstdint>
#include <initializer_list>
#include <span>

// The rules of the guided stages as data: for each script, in the order of its steps, which
// palette blocks may be taken, which placed blocks may be moved, where a new block must land
// and when the run button opens. The editor and the run button read these tables through
// InGameTutorial; a new script adds its rows here and touches neither.

// The counters of InGameTutorial, by script.
enum class TutorialCounter : uint8_t {
    Tutorial,       // tutorialState: every script keyed by stage id alone
    StageOne,       // levelOneStageOneTutorialState
    StageTwo,       // levelOneStageTwoTutorialState
    StageThree,     // levelOneStageThreeTutorialState
    Reorder97,      // levelOneStageThirteenTutorialState
    Camera97,       // level1Stage205TutorialState
    Loop102,        // levelOneStageEighteenTutorialState
    Loop105,        // levelOneStageTwentyOneTutorialState
    Loop119,        // levelOneStageThirtyFiveTutorialState
    Camera161,      // level2Stage102TutorialState
    Loop163,        // levelTwoStageNineTutorialState
    Loop164,        // levelTwoStageTenTutorialState
    If182,          // levelTwoStageTwentyEightTutorialState
    Function206,    // levelTwoStageFiftyTwoTutorialState
};

// A set of block kinds (bit n for CommandActions n).
struct BlockSet {
    uint32_t bits = 0;
    static constexpr BlockSet None() { return {}; }
    static constexpr BlockSet Any() { return {~0u}; }
    static constexpr BlockSet Of(std::initializer_list<CommandActions> kinds) {
        uint32_t b = 0;
        for (CommandActions k : kinds) b |= 1u << static_cast<int>(k);
        return {b};
    }
    constexpr bool Has(CommandActions k) const { return (bits >> static_cast<int>(k)) & 1u; }
};

constexpr int kAnyLevel = 0;   // a script keyed by stage id alone
constexpr int kAnyCount = -1;  // any number of commands in the main panel
constexpr int kNoEnd = 1 << 20;

// Where a row applies: a stage (with a level key, or any), a range of the script's counter and,
// optionally, a range of the number of commands in the main panel.
struct TutorialWhen {
    int stage = 0;
    int levelKey = kAnyLevel;
    TutorialCounter counter = TutorialCounter::Tutorial;
    int from = 1, to = kNoEnd;          // counter range, inclusive
    int mainFrom = kAnyCount, mainTo = kAnyCount;  // main panel commands, inclusive (kAnyCount: any)
};

// Taking a palette block: the first row of a script that applies decides; every script that
// applies must allow the block.
struct TakeRule {
    TutorialWhen when;
    BlockSet allowed;
    bool showTempLoop = false;  // taking an allowed block shows TempLoopForTutorial again
};

// Moving a placed block: as for taking; position is the only position that may move (-1: any);
// a block that stays in the panel goes back to its place when let go outside every panel.
struct MoveRule {
    TutorialWhen when;
    BlockSet allowed;
    int position = -1;
    bool staysInPanel = false;
};

enum class TutorialDropTarget : uint8_t {
    Anywhere,
    OnLoop,       // on a Loop block itself; a miss is discarded and the script takes its step
    OnIf,         // on an If block; a miss is discarded and the script takes its step
    InsideLoop,   // on a Loop block or a block of a Loop's list; a miss is refused (Tutorial_Put)
    OnIfRefused,  // on an If block; a miss is refused (Tutorial_Put)
};

struct DropRule {
    TutorialWhen when;
    TutorialDropTarget target;
};

enum class RunButtonVerdict : uint8_t { Disabled, Enabled };

// The single run button: the first row that applies decides (after the rows that always apply).
struct RunButtonRule {
    TutorialWhen when;
    RunButtonVerdict verdict;
};

// A new block released into an empty main panel becomes TempLoopForTutorial while a row applies.
struct WatchRule {
    TutorialWhen when;
};

// A stage whose id has a script of its own and whose level key has another: the one that runs.
// Side by side they would wait for each other's steps and leave the learner stuck.
struct ScriptChoice {
    int stage;
    int levelKey;
    bool stageScript;  // true: the script keyed by stage id; false: the one keyed by level and stage
};

class InGameTutorial;
// A step operation of the scripts.
using TutorialStepOp = void (InGameTutorial::*)();

// What the editor tells the tutorial about, beside taking, moving and dropping blocks.
enum class TutorialEvent : uint8_t {
    LoopCounterOpening,   // value: the Loop block's position in its list
    LoopCountChosen,      // value: the count
    LoopCounterClosing,
    IfConditionOpening,
    FunctionPressed,      // a function palette block pressed; value: its CommandActions
    FunctionTapped,       // a tap on a function palette block, before its panel opens
    FunctionPanelClosed,  // value: the CommandActions of the function whose panel closes
    MainPanelShown,
    SpeedButton,
    BlockPlaced,          // value: the placed block's position in its list
    DropMissed,           // a new block missed the script's own target and was discarded
    ReleasedOutside,      // a palette block let go outside every panel
};

// Which of a Loop block's own tutorial locks a row reads or sets.
enum class LoopLock : uint8_t { None, Eighteen, Nine };
enum class LockUse : uint8_t { None, Lock, Unlock, RefuseWhileLocked };

constexpr int kAnyValue = -1;
constexpr int kAddOne = -1;

// The step an editor event takes: the first row of a script that applies decides.
struct StepRule {
    TutorialWhen when;
    TutorialEvent event;
    int only = kAnyValue;        // the one value the step takes; any other is refused (or moved, below)
    int otherwiseTo = -1;        // BlockPlaced: a block placed elsewhere goes to this position
    bool refuse = false;         // the event does not do what it asks (open, close, take)
    int counterTo = 0;           // 0: unchanged; kAddOne: one more; otherwise the new value
    TutorialStepOp step = nullptr;
    LoopLock lock = LoopLock::None;
    LockUse lockUse = LockUse::None;
    bool hidesTempLoop = false;  // TempLoopForTutorial hidden first
    bool refreshesRunButton = false;
    bool opensFunctionPanel = false;  // the press opens the function's panel instead of taking a block
    const char* note = nullptr;  // logged when the row refuses a value
};

struct TutorialRules {
    static std::span<const ScriptChoice> Choices();
    static std::span<const TakeRule> Take();
    static std::span<const MoveRule> Move();
    static std::span<const DropRule> Drop();
    // Rows that apply before the others, whatever else applies.
    static std::span<const RunButtonRule> RunButtonFirst();
    static std::span<const RunButtonRule> RunButton();
    static std::span<const WatchRule> WatchFirstBlock();
    static std::span<const StepRule> Steps();
};

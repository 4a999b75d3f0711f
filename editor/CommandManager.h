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

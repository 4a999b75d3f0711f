/*
 * Turns the blocks laid out in the editor's panels into counts, positions and the nested answer
 * that is exported or stored per trial. Everything rests on two lookups: one lists the blocks
 * directly in a list, the other finds the list inside a Loop or If, and the walks recurse through
 * both. Nothing is updated as blocks move, so the stored counts are only as fresh as the last
 * recount or getter call. Function panels are separate lists: the counts treat a call as one
 * block, while building an answer expands it in place.
 */
#include "editor/CommandManager.h"

#include "editor/ActionBlocksAnswer.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "telemetry/LogableClass.h"

#include <algorithm>
#include <functional>

using engine::GameObject;

namespace {

// Calls visit for every block of list and of the lists inside its Loops and Ifs, in pre-order.
void ForEachBlock(const GameObject* list, const std::function<void(const ActionBlocksAnswer&)>& visit) {
    for (const ActionBlocksAnswer* block : CommandManager::GetBlocks(list)) {
        visit(*block);
        // Null ends the descent here; an inner list that exists but is empty simply adds no
        // visits.
        if (const GameObject* inner = CommandManager::GetChildList(block->gameObject())) ForEachBlock(inner, visit);
    }
}

// Counts call blocks, not executions: a call inside a Loop adds one however many passes the Loop
// makes.
int CountCalls(const GameObject* list, CommandActions call) {
    int calls = 0;
    ForEachBlock(list, [&](const ActionBlocksAnswer& block) {
        if (block.commandAction == call) ++calls;
    });
    return calls;
}

}  // namespace

// The latest manager to awake takes over the shared pointer from any earlier one.
void CommandManager::Awake() { instance = this; }

void CommandManager::OnDestroy() {
    // If another manager has registered since, its pointer must survive the destruction of this
    // one.
    if (instance == this) instance = nullptr;
    if (engine::Component* tasks = runnerTaskOwner.get()) GameObject::Destroy(tasks->gameObject());
}

GameObject* CommandManager::GetPanel(Panel panel) const {
    switch (panel) {
        case Panel::MainPanel: return mainPanel.get();
        case Panel::FunctionOne: return functionOne.get();
        case Panel::FunctionTwo: return functionTwo.get();
    }
    return nullptr;
}

// Takes direct children only, in child order, and skips those without an ActionBlocksAnswer. A
// null list gives an empty vector, so callers can pass an unset panel or child list unchecked. The
// pointers are borrowed from the scene objects.
std::vector<ActionBlocksAnswer*> CommandManager::GetBlocks(const GameObject* list) {
    std::vector<ActionBlocksAnswer*> blocks;
    if (!list) return blocks;
    for (const auto& child : list->children())
        if (auto* block = child->GetComponent<ActionBlocksAnswer>()) blocks.push_back(block);
    return blocks;
}

// The block's command decides which component is consulted. Null means there is nothing to descend
// into: another command, or a Loop or If lacking its component.
GameObject* CommandManager::GetChildList(const GameObject* block) {
    if (!block) return nullptr;
    const auto* answer = block->GetComponent<ActionBlocksAnswer>();
    if (!answer) return nullptr;
    if (answer->commandAction == CommandActions::Loop)
        if (const auto* loop = block->GetComponent<LoopActionBlock>()) return loop->loopChildParent.get();
    if (answer->commandAction == CommandActions::If)
        if (const auto* condition = block->GetComponent<IfActionBlock>()) return condition->ifChildParent.get();
    return nullptr;
}

// A container counts as well as its contents: a Loop holding two plain blocks gives 3.
int CommandManager::CountCommands(const GameObject* list) {
    int count = 0;
    ForEachBlock(list, [&](const ActionBlocksAnswer&) { ++count; });
    return count;
}

int CommandManager::RecountPanel(const GameObject* panel) {
    int count = CountCommands(panel);
    // Testing panel first keeps a null argument from matching a panel that is itself unset and
    // overwriting its count. Any other list is counted and returned without being stored.
    if (panel && panel == mainPanel.get()) entireListCommandCount = count;
    else if (panel && panel == functionOne.get()) functionOneCommandCount = count;
    else if (panel && panel == functionTwo.get()) functionTwoCommandCount = count;
    return count;
}

void CommandManager::RecountAllPanels() {
    entireListCommandCount = CountCommands(mainPanel.get());
    functionOneCommandCount = CountCommands(functionOne.get());
    functionTwoCommandCount = CountCommands(functionTwo.get());
}

const CommandManager::LoopConditionDict& CommandManager::GetLoopConditionList() {
    loopConditionDict.clear();
    // Each key is seeded with zero so that loop counts no block uses still appear in the result.
    for (int count : {1, 2, 3, 4, 5, 999})
        loopConditionDict[static_cast<LoopTypeEnum>(count)] = LoopConditionJson{count, 0};
    ForEachBlock(mainPanel.get(), [&](const ActionBlocksAnswer& block) {
        if (block.commandAction != CommandActions::Loop) return;
        const auto* loop = block.GetComponent<LoopActionBlock>();
        // A count that is no loop count (only a broken stage preset can give one) counts as one pass.
        int count = loop ? LoopActionBlock::GetLoopCountByTypeEnum(loop->loopCount) : 1;
        // The key is the number of passes cast to the enum, the same form the seeding used, so
        // both reach the same entry.
        ++loopConditionDict[static_cast<LoopTypeEnum>(count)].loopCommandCount;
    });
    return loopConditionDict;
}

// Rebuilds the member and returns a reference to it, so the next call changes what an earlier
// caller still holds. Only the main panel is searched, including its nested lists.
const CommandManager::IfConditionDict& CommandManager::GetIfConditionList() {
    ifConditionDict.clear();
    for (int condition : {1, 2, 3, 4})
        ifConditionDict[static_cast<IfTypeEnum>(condition)] = IfConditionJson{condition, 0};
    ForEachBlock(mainPanel.get(), [&](const ActionBlocksAnswer& block) {
        if (block.commandAction != CommandActions::If) return;
        const auto* test = block.GetComponent<IfActionBlock>();
        // An If block without its component is tallied under condition 1.
        int condition = test ? IfActionBlock::GetConditionByTypeEnum(test->ifConditionEnum) : 1;
        ++ifConditionDict[static_cast<IfTypeEnum>(condition)].ifCommandCount;
    });
    return ifConditionDict;
}

int CommandManager::GetFunctionOneCount() {
    functionOneCount = CountCalls(mainPanel.get(), CommandActions::FunctionOne);
    return functionOneCount;
}

int CommandManager::GetFunctionTwoCount() {
    functionTwoCount = CountCalls(mainPanel.get(), CommandActions::FunctionTwo);
    return functionTwoCount;
}

// Zero-based position in pre-order. With A, Loop[B, C], D in the main panel, C is reached at count
// 4 and so has position 3. A block that isn't there gives the total minus one, and an empty panel
// gives -1.
int CommandManager::GetCurrentPositionInPanel(const GameObject* block) const {
    return TraverseThroughParent(block, mainPanel.get()).count - 1;
}

TraverseReturn CommandManager::TraverseThroughParent(const GameObject* block, const GameObject* parent) const {
    TraverseReturn result;
    for (const ActionBlocksAnswer* candidate : GetBlocks(parent)) {
        ++result.count;
        if (candidate->gameObject() == block) {
            result.isFound = true;
            return result;
        }
        if (const GameObject* inner = GetChildList(candidate->gameObject())) {
            TraverseReturn below = TraverseThroughParent(block, inner);
            // Added whether or not the block was found: on a hit it is the distance into the inner
            // list, otherwise the whole size of that list, which later siblings must be counted
            // after.
            result.count += below.count;
            if (below.isFound) {
                result.isFound = true;
                return result;
            }
        }
    }
    return result;
}

int CommandManager::GetCurrentPanelInMicroBehaviorEquivalent() const {
    const GameObject* open = currentMainPanel.get();
    // The null test stops an unset open panel from matching an unset function panel; with none
    // open the result is 1, as for the main panel.
    if (open && open == functionOne.get()) return 2;
    if (open && open == functionTwo.get()) return 3;
    return 1;
}

std::vector<AnswerJSON> CommandManager::CreateAnswer(const GameObject* panel) const {
    std::vector<const GameObject*> expanding;
    // When a function panel is itself exported, it counts as already being expanded, so a call
    // back to it is caught at the first level.
    if (panel && (panel == functionOne.get() || panel == functionTwo.get())) expanding.push_back(panel);
    return CreateAnswer(panel, expanding);
}

std::vector<AnswerJSON> CommandManager::CreateAnswer(const GameObject* list,
                                                     std::vector<const GameObject*>& expanding) const {
    std::vector<AnswerJSON> answers;
    // Numbering restarts at 1 in every nested list, so order is a place among siblings, unlike the
    // pre-order position.
    int order = 1;
    for (const ActionBlocksAnswer* block : GetBlocks(list)) {
        AnswerJSON answer;
        answer.order = order++;
        answer.SetActionId(block->commandAction);
        switch (block->commandAction) {
            case CommandActions::Loop:
                if (const auto* loop = block->GetComponent<LoopActionBlock>()) {
                    answer.count = loop->loopCount;
                    answer.child = CreateAnswer(loop->loopChildParent.get(), expanding);
                }
                break;
            case CommandActions::If:
                if (const auto* test = block->GetComponent<IfActionBlock>()) {
                    answer.condition = test->ifConditionEnum;
                    answer.child = CreateAnswer(test->ifChildParent.get(), expanding);
                }
                break;
            case CommandActions::FunctionOne:
            case CommandActions::FunctionTwo: {
                const GameObject* function = GetPanel(block->commandAction == CommandActions::FunctionOne
                                                          ? Panel::FunctionOne
                                                          : Panel::FunctionTwo);
                // A function panel never holds a call of itself; should a broken preset put one
                // there, the call is written without its list instead of recursing for ever.
                if (std::find(expanding.begin(), expanding.end(), function) != expanding.end()) {
                    Quorvane::LogableClass::QVLOG_Important("a function calls itself; its call is written empty",
                                                            Log::Category::General);
                    // Leaves only the switch, so the call is still appended below, with its order
                    // and action id.
                    break;
                }
                expanding.push_back(function);
                answer.child = CreateAnswer(function, expanding);
                // The vector holds the current chain of calls, not all functions seen. Removing
                // the entry lets a second call further on expand in full, while a chain such as
                // one, two, one is still cut.
                expanding.pop_back();
                break;
            }
            default: break;
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

EntireAnswerJSON CommandManager::GetAnswerJson(Panel panel) const {
    EntireAnswerJSON entire;
    entire.answer = CreateAnswer(GetPanel(panel));
    return entire;
}

std::string CommandManager::GetAnswerJSON(Panel panel) const { return GetAnswerJson(panel).ToJsonText(); }

// Builds the answer from the main panel as it stands now, so it must run before the blocks are
// cleared or changed.
void CommandManager::SaveCommandToList(const TrialScore& score) {
    ResultTrialJSON trial;
    trial.answer = CreateAnswer(mainPanel.get());
    trial.starCollected = score.starCollected;
    trial.collectablesCollected = score.collectablesCollected;
    trial.timeSpend = score.timeSpend;
    // Read before the push, so the first trial gets order 1.
    trial.order = static_cast<int>(resultTrials.trialsList.size()) + 1;
    resultTrials.trialsList.push_back(std::move(trial));
}

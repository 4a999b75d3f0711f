/*
 * Provides undo and redo by keeping whole snapshots of the program instead of single edits.
 * LateUpdate captures the three panels and the palette's remaining uses, and adds a state when it
 * differs from the one at at_. Undo and Redo move at_ and let Restore rebuild the panels from that
 * state. StartStage begins the list with the current program, and StopRecording empties it.
 */
#include "editor/CommandHistory.h"

#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandManager.h"
#include "editor/EditingGate.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTutorial.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/UISelectable.h"
#include "telemetry/LogableClass.h"

using engine::GameObject;
using Json = nlohmann::ordered_json;

namespace {

// Writes a list as JSON, calling itself for inner lists. A Loop of count 3 around one block
// becomes an entry with count 3 and a blocks array of one. BuildList reads the same keys, so the
// two must change together.
Json WriteList(const GameObject* list) {
    Json blocks = Json::array();
    for (const ActionBlocksAnswer* block : CommandManager::GetBlocks(list)) {
        Json entry = {{"type", static_cast<int>(block->commandAction)}, {"locked", block->GetIsLockedValue()}};
        if (const auto* loop = block->GetComponent<LoopActionBlock>()) {
            entry["count"] = loop->loopCount;
            entry["countLocked"] = loop->isLoopNumberLock;
        }
        if (const auto* test = block->GetComponent<IfActionBlock>()) {
            entry["condition"] = test->ifConditionEnum;
            entry["conditionLocked"] = test->isIfConditionLock;
            Json shown = Json::array();
            // A missing choice is written as not shown, which keeps the later ones at their index.
            for (const auto& choice : test->conditionsObject) shown.push_back(choice && choice->activeSelf());
            entry["shown"] = shown;
        }
        if (const GameObject* inner = CommandManager::GetChildList(block->gameObject()))
            entry["blocks"] = WriteList(inner);
        blocks.push_back(std::move(entry));
    }
    return blocks;
}

// Finds the first model with this command. On null, BuildList skips the entry together with its
// inner blocks.
GameObject* ModelOf(const CommandManager& manager, int type) {
    GameObject* models = manager.commandsAnswerContainer.get();
    if (!models) return nullptr;
    for (const auto& child : models->children())
        if (auto* answer = child->GetComponent<ActionBlocksAnswer>(); answer && static_cast<int>(answer->commandAction) == type)
            return child.get();
    return nullptr;
}

// Builds the blocks of a written list into list, as the stage's preset blocks are built.
void BuildList(const CommandManager& manager, GameObject* list, const Json& blocks) {
    if (!list) return;
    // Taken once, since the blocks of one list share a depth: at 0 they keep the model's width, at
    // 1 they get the first narrower one, and from 2 on the second.
    const int depth = CommandManager::ListDepth(list);
    for (const Json& entry : blocks) {
        GameObject* model = ModelOf(manager, entry.value("type", 0));
        if (!model) continue;
        GameObject* block = GameObject::Instantiate(model, list);
        block->name = model->name + "(Clone)";
        block->layer = CommandManager::kPlacedBlockLayer;
        EditorLayout::SetLocalPosition(block, {0, 0});
        auto* answer = block->GetComponent<ActionBlocksAnswer>();
        if (depth >= 2) {
            EditorLayout::SetWidth(block, CommandManager::kBlockWidthTwoLoopOrIf);
            answer->AdjustTubeLock(BlockParent::TwoLoopOrIf);
        } else if (depth == 1) {
            EditorLayout::SetWidth(block, CommandManager::kBlockWidthOneLoopOrIf);
            answer->AdjustTubeLock(BlockParent::OneLoopOrIf);
        }
        answer->UpdateIsLocked(entry.value("locked", false));
        if (auto* loop = block->GetComponent<LoopActionBlock>()) {
            loop->loopCount = entry.value("count", 1);
            if (engine::Label* label = loop->loopNumber.get()) label->text = LoopActionBlock::LoopCountText(loop->loopCount);
            loop->SetIsLocked(entry.value("countLocked", false));
            // The block already hangs in its list here, so the inner call measures its depth from
            // the real nesting.
            BuildList(manager, loop->loopChildParent.get(), entry.value("blocks", Json::array()));
        }
        if (auto* test = block->GetComponent<IfActionBlock>()) {
            const Json shown = entry.value("shown", Json::array());
            // Stops at the shorter of the two, so a written list of another length cannot index
            // out of range.
            for (size_t i = 0; i < test->conditionsObject.size() && i < shown.size(); ++i)
                SetActive(test->conditionsObject[i], shown[i].get<bool>());
            test->ifConditionEnum = entry.value("condition", 1);
            // Conditions count from 1 and pictures from 0: condition 3 shows picture 2. Out of
            // range, the model's own picture stays.
            const int picture = test->ifConditionEnum - 1;
            if (engine::Image* image = test->ifImage.get())
                if (picture >= 0 && picture < static_cast<int>(test->ifConditionImages.size()))
                    image->sprite = test->ifConditionImages[picture];
            test->isFirstConditionSet = true;
            test->ShowConditionWords();
            test->SetIsLocked(entry.value("conditionLocked", false));
            BuildList(manager, test->ifChildParent.get(), entry.value("blocks", Json::array()));
        }
    }
}

// A block is in a finger's (or the keyboard's) hand: the panels are not what they will be.
bool AnyBlockHeld(const CommandManager& manager) {
    if (manager.isAnyCommandDragging) return true;
    const GameObject* palette = manager.buttonsContainer.get();
    if (!palette) return false;
    for (const auto& child : palette->children()) {
        if (auto* entry = child->GetComponent<ActionBlocks>(); entry && entry->IsTaking()) return true;
        if (auto* held = child->GetComponent<ActionBlocksAnswer>(); held && held->IsTaken()) return true;
    }
    return false;
}

void SetInteractable(const engine::Ref<GameObject>& button, bool on) {
    if (GameObject* g = button.get())
        if (auto* selectable = g->GetComponent<engine::Selectable>()) selectable->interactable = on;
}

}  // namespace

void CommandHistory::Awake() { instance = this; }

void CommandHistory::OnDestroy() {
    // Clears the pointer only if it is still this object, so a newer history that has taken over
    // is kept.
    if (instance == this) instance = nullptr;
}

CommandHistory::State CommandHistory::Capture() const {
    State state;
    const CommandManager* manager = CommandManager::instance;
    if (!manager) return state;
    // Restore indexes these in the same order: main, function one, function two.
    state.panels = Json::array({WriteList(manager->mainPanel.get()), WriteList(manager->functionOne.get()),
                                WriteList(manager->functionTwo.get())});
    if (const GameObject* palette = manager->buttonsContainer.get())
        for (const auto& child : palette->children())
            if (const auto* entry = child->GetComponent<ActionBlocks>()) state.uses.push_back(entry->countLimit);
    return state;
}

bool CommandHistory::Open() const {
    const CommandManager* manager = CommandManager::instance;
    // While a block is in hand the panels are half changed, so recording, undo and redo all wait.
    return recording_ && manager && !EditorTutorial::IsOn() && EditingGate::IsEditingOpen() && !AnyBlockHeld(*manager);
}

void CommandHistory::StartStage() {
    // The starting program is state 0, so undo can go back to it but no further.
    states_.assign(1, Capture());
    at_ = 0;
    recording_ = true;
    UpdateButtons();
}

void CommandHistory::StopRecording() {
    states_.clear();
    at_ = 0;
    recording_ = false;
    UpdateButtons();
}

// Comparing after the frame's updates makes edits of one frame a single step.
void CommandHistory::LateUpdate() {
    if (Open()) Record();
    UpdateButtons();
}

void CommandHistory::Record() {
    State now = Capture();
    // An unchanged program adds nothing, so this can run each frame.
    if (!states_.empty() && states_[at_] == now) return;
    // A new edit after undoing drops the states that were undone.
    states_.resize(at_ + 1);
    // Example: with five states and at_ at 2, an edit keeps states 0 to 2, becomes state 3, and
    // at_ moves to 3.
    states_.push_back(std::move(now));
    // One more state than kMaxSteps is kept, because that many steps back need a state to start
    // from. The oldest goes first.
    if (states_.size() > kMaxSteps + 1) states_.erase(states_.begin());
    at_ = states_.size() - 1;
}

bool CommandHistory::CanUndo() const { return Open() && at_ > 0; }
bool CommandHistory::CanRedo() const { return Open() && at_ + 1 < states_.size(); }

bool CommandHistory::Undo() {
    if (!Open()) return false;
    Record();  // an edit of this frame is a step of its own
    if (at_ == 0) return false;
    // at_ moves before the rebuild, so the next Record compares the restored program with its own
    // state and adds no step.
    Restore(states_[--at_]);
    return true;
}

bool CommandHistory::Redo() {
    if (!Open()) return false;
    // An edit not yet recorded is added first. That drops the undone states, so there is then
    // nothing left to redo.
    Record();
    if (at_ + 1 >= states_.size()) return false;
    Restore(states_[++at_]);
    return true;
}

void CommandHistory::Restore(const State& state) {
    CommandManager* manager = CommandManager::instance;
    // A state captured without a manager has no three panels and is not restored, which would
    // empty the editor.
    if (!manager || state.panels.size() != 3) return;
    GameObject* panels[] = {manager->mainPanel.get(), manager->functionOne.get(), manager->functionTwo.get()};
    for (int i = 0; i < 3; ++i) {
        for (ActionBlocksAnswer* block : CommandManager::GetBlocks(panels[i])) GameObject::Destroy(block->gameObject());
        BuildList(*manager, panels[i], state.panels[i]);
    }
    if (GameObject* palette = manager->buttonsContainer.get()) {
        size_t i = 0;
        for (const auto& child : palette->children())
            if (auto* entry = child->GetComponent<ActionBlocks>(); entry && i < state.uses.size()) {
                // i moves on for palette entries with ActionBlocks alone, matching the order
                // Capture wrote. An unlimited count is passed to SetCountLimit as -1.
                const int uses = state.uses[i++];
                entry->SetCountLimit(uses == ActionBlocks::kUnlimitedCount ? -1 : uses);
            }
    }
    manager->lastHitCommands.reset();
    // Layout is fixed after the blocks of all three panels exist again.
    for (GameObject* panel : panels) {
        manager->FixLoopCommandOf(panel);
        manager->FixCommandsPositionOf(panel);
    }
    manager->SetStartButton();
    Quorvane::LogableClass::QVLOG_Minor("program put back to step " + std::to_string(at_), Log::Category::General);
}

void CommandHistory::UpdateButtons() {
    const bool open = Open();
    SetInteractable(undoButton, open && at_ > 0);
    SetInteractable(redoButton, open && at_ + 1 < states_.size());
}


/*
 * Changes the block tree for drops, clears, presets and panel switches, then lays out the panel
 * concerned, recounts it and refreshes its counter, colours and run button. A drag leaves its
 * target in lastHitCommands and setAsFirstSibling; stickToContainer turns these into a list, an
 * index and a nesting level and shapes the block to fit. Layout runs in a fixed order,
 * FixLoopCommand before FixCommandsPosition, because the heights of Loops and Ifs feed the
 * stacking of the top level. Undo recording stops when a stage is reset or emptied and starts
 * again at the end of ShowCommandsForLevelTask.
 */
#include "editor/CommandManager.h"

#include "collab/MultiplayerManager.h"
#include "model/GameDataCtx.h"
#include "model/MapDataInfo.h"
#include "core/PlayerController.h"
#include "config/GameDataConstant.h"
#include "editor/ActionBlocks.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandHistory.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTelemetry.h"
#include "editor/EditorTutorial.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/Animator.h"
#include "engine/JsonText.h"
#include "engine/Physics.h"
#include "engine/Singleton.h"
#include "engine/UIGraphics.h"
#include "engine/UILayout.h"
#include "engine/UIScrollRect.h"
#include "telemetry/LogableClass.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"
#include "tutorial/InGameTutorial.h"

#include <algorithm>
#include <string>

using engine::GameObject;
using engine::Ref;
using Quorvane::LogableClass;
using MBPanel = MicroBehaviourEnum::Panel;

namespace {

// Matches a part of the name, so an object still counts when its name carries a suffix such as
// "(Clone)". A null object never matches.
bool NameHas(const GameObject* g, const char* part) { return g && g->name.find(part) != std::string::npos; }

engine::Color ToColor(const RGBColor& c) { return engine::Color(c.r, c.g, c.b, 1.0f); }

void SetLabel(const Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* l = label.get()) l->text = text;
}

void SetLabelColor(const Ref<engine::Label>& label, const RGBColor& color) {
    if (engine::Label* l = label.get()) l->color = ToColor(color);
}

// Null in, null out, so callers can pass a parent or an insertion point without testing it first.
ActionBlocksAnswer* AnswerOf(const GameObject* g) { return g ? g->GetComponent<ActionBlocksAnswer>() : nullptr; }

// Levels past 2 share the narrowest width, and anything below 1 gets the root width.
float WidthOfLevel(int level) {
    if (level >= 2) return CommandManager::kBlockWidthTwoLoopOrIf;
    if (level == 1) return CommandManager::kBlockWidthOneLoopOrIf;
    return CommandManager::kBlockWidthRoot;
}

// The nesting level a block of this width stands at.
int LevelOfWidth(float width) {
    // The borders lie halfway between the level widths, so a small rounding error in a width does
    // not change its level. With 463, 430 and 410 they are 446.5 and 420: a width of 430 is below
    // the first and above the second, which gives level 1.
    if (width >= (CommandManager::kBlockWidthRoot + CommandManager::kBlockWidthOneLoopOrIf) / 2) return 0;
    if (width >= (CommandManager::kBlockWidthOneLoopOrIf + CommandManager::kBlockWidthTwoLoopOrIf) / 2) return 1;
    return 2;
}

// The size is the same for all blocks; callers vary the centre alone. A block without a collider
// is left as it is.
void SetTouchVolume(GameObject* block, engine::Vector3 centre) {
    if (auto* c = block->GetComponent<engine::Collider>()) {
        c->center = centre;
        c->size = CommandManager::kBlockTouchSize;
    }
}

// Whether a Loop or If stands anywhere inside the block.
bool HoldsLoopOrIf(const GameObject* block) {
    // Searches depth first and stops at the first Loop or If found. The block itself is not
    // counted, so an empty Loop gives false.
    const GameObject* list = CommandManager::GetChildList(block);
    for (const ActionBlocksAnswer* child : CommandManager::GetBlocks(list)) {
        if (IsLoopOrIf(child->commandAction)) return true;
        if (HoldsLoopOrIf(child->gameObject())) return true;
    }
    return false;
}

const nlohmann::ordered_json& ReadJsonArray(const nlohmann::ordered_json& entry, const char* key) {
    // Static because the function returns a reference: the fallback has to outlive the call. A
    // found array is a reference into entry, so it is valid for as long as entry is.
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::array();
    if (!entry.is_object()) return empty;
    auto it = entry.find(key);
    // A missing key and a value of another type both read as an empty array, so a malformed preset
    // entry places nothing inside its block.
    return it != entry.end() && it->is_array() ? *it : empty;
}

MicroBehaviourManager* MicroBehaviour() { return engine::Singleton<MicroBehaviourManager>::Instance(); }

}  // namespace

// ---- queries ----

CommandManager::PanelAnswers CommandManager::GetAllAnswers() const {
    return {GetAnswerJson(Panel::MainPanel), GetAnswerJson(Panel::FunctionOne), GetAnswerJson(Panel::FunctionTwo)};
}

CommandManager::PanelAnswers CommandManager::AnswersForRecords() const {
    // Writing out three programs walks all the blocks, so this is skipped when no record will
    // carry them.
    return MicroBehaviourManager::IsRecording() ? GetAllAnswers() : PanelAnswers{};
}

GameObject* CommandManager::GetCurrentPanel() const {
    // With no panel set, or with the set one destroyed, edits go to the main panel.
    if (GameObject* open = currentMainPanel.get()) return open;
    return mainPanel.get();
}

engine::ScrollRect* CommandManager::GetScrollRectOf(const GameObject* panel) const {
    // Panels are told apart by identity, not by name; an object that is none of the three has no
    // scroll view.
    if (!panel) return nullptr;
    if (panel == functionOne.get()) return functionOneScrollRect.get();
    if (panel == functionTwo.get()) return functionTwoScrollRect.get();
    if (panel == mainPanel.get()) return mainPanelScrollRect.get();
    return nullptr;
}

engine::ScrollRect* CommandManager::GetCurrentScrollRect() const { return GetScrollRectOf(GetCurrentPanel()); }

int CommandManager::ListDepth(const GameObject* list) {
    int depth = 0;
    // The climb begins at the list's parent, so the block that owns the list is counted too. A
    // panel's list gives 0, the list of a Loop in that panel gives 1, and the list of an If inside
    // that Loop gives 2.
    for (const GameObject* g = list ? list->parent() : nullptr; g; g = g->parent())
        if (GetChildList(g)) ++depth;
    return depth;
}

bool CommandManager::IsPanel(const GameObject* object) const {
    return object && (object == mainPanel.get() || object == functionOne.get() || object == functionTwo.get());
}

bool CommandManager::IsBlockList(const GameObject* list) const {
    if (!list) return false;
    return IsPanel(list) || BlockOfList(list) != nullptr;
}

// These three tests rest on scene object names, so renaming such an object in the scene changes
// where blocks can be dropped.
bool CommandManager::IsBottomEdge(const GameObject* object) { return NameHas(object, "BottomCollider"); }
bool CommandManager::IsPanelArea(const GameObject* object) { return NameHas(object, "CommandsParent"); }
bool CommandManager::IsTopZone(const GameObject* object) { return NameHas(object, "1stChildCollider"); }

bool CommandManager::IsBlockOfKind(const GameObject* object, CommandActions command) {
    const ActionBlocksAnswer* answer = AnswerOf(object);
    return answer && answer->commandAction == command;
}

GameObject* CommandManager::BlockOfList(const GameObject* list) {
    if (!list) return nullptr;
    // Climbs past objects that may stand between a block and its child container. Comparing with
    // the list itself keeps some other object deep inside a Loop from passing as that Loop's list.
    for (GameObject* g = list->parent(); g; g = g->parent())
        if (GetChildList(g) == list) return g;
    return nullptr;
}

bool CommandManager::IsInsertionPoint(const GameObject* object) const {
    if (!object) return false;
    // A bottom edge counts when its direct parent is a Loop or If, which is also where
    // BlockOfInsertionPoint and stickToContainer look for the container.
    if (IsBottomEdge(object)) return GetChildList(object->parent()) != nullptr;
    // Having an answer component is not enough: the palette's copies and a block held in the air
    // stand outside the lists and must not take a drop.
    return AnswerOf(object) && IsBlockList(object->parent());
}

GameObject* CommandManager::BlockOfInsertionPoint(GameObject* insertionPoint) {
    if (insertionPoint && IsBottomEdge(insertionPoint)) return insertionPoint->parent();
    return insertionPoint;
}

// ---- start of a stage ----

void CommandManager::EndAnyDrag() {
    GameObject* palette = buttonsContainer.get();
    if (!palette) return;
    // Works on a copy of the child list, held by weak references, because cancelling a drag moves
    // or removes children of the palette while the loops run.
    std::vector<Ref<GameObject>> children;
    for (const auto& child : palette->children()) children.emplace_back(child.get());
    bool ended = false;
    // The palette's copies first: a held placed block stands beside them.
    for (auto& child : children)
        if (auto* entry = child ? child->GetComponent<ActionBlocks>() : nullptr; entry && entry->IsTaking()) {
            entry->CancelDrag();
            ended = true;
        }
    for (auto& child : children)
        if (auto* held = child ? AnswerOf(child.get()) : nullptr; held && held->IsTaken()) {
            held->CancelDrag();
            ended = true;
        }
    // With no drag in progress the insertion marks and the panel layout are left untouched.
    if (!ended) return;
    // Has to come before lastHitCommands is reset, since that reference tells which block's line
    // is to be hidden.
    RemoveInsertLine();
    HideFirstBarLine();
    lastHitCommands.reset();
    isAnyCommandDragging = false;
}

void CommandManager::InitCommandManager() {
    // A stage starting over under the finger takes nothing along into the new program.
    EndAnyDrag();
    // Attempts belong to one play of a stage, so they are dropped before the new one begins.
    ResetResultTrials();
    // Recording stops before the panels change; otherwise half-built states of the set-up could be
    // kept as undo steps.
    if (CommandHistory* history = CommandHistory::instance) history->StopRecording();
    // Hides all palette entries; ShowCommandsForLevelTask later shows those that the stage offers,
    // so nothing is left over from the stage before.
    if (GameObject* palette = buttonsContainer.get())
        for (const auto& child : palette->children())
            if (child->GetComponent<ActionBlocks>()) child->SetActive(false);
    // The panel is set directly, without SwitchCurrentPanel, so a stage starts on the main panel
    // at once, with no fade or half-second delay. The views and tab looks below are set by hand to
    // agree with it.
    currentMainPanel = mainPanel;
    isFunctionOneOpen = isFunctionTwoOpen = false;
    SetActive(mainPanelView, true);
    SetActive(functionOnePanelView, false);
    SetActive(functionTwoPanelView, false);
    SetActive(functionTabsMainLook, true);
    SetActive(functionTabsFunctionLook, false);
    if (!GameDataCtx::isSinglePlayer) {
        for (auto& robot : playerControllers) {
            PlayerController* p = robot.get();
            if (!p) continue;
            // The collider a robot names for itself is preferred; the one found on its object is
            // the fallback.
            engine::Collider* volume = p->playerCollider.get();
            if (!volume) volume = p->GetComponent<engine::Collider>();
            if (volume) volume->SetEnabled(true);
        }
    } else {
        SetActive(readyButton, false);
    }
    // 1 is the top of a scroll view, so each panel starts at its first block.
    for (engine::ScrollRect* scroll : {mainPanelScrollRect.get(), functionOneScrollRect.get(), functionTwoScrollRect.get()})
        if (scroll) scroll->SetVerticalNormalizedPosition(1);
}

// ---- placing a dropped block ----

bool CommandManager::RefuseForNesting(GameObject* block, bool didComeFromContainer) {
    // The caller must have made sure that lastHitCommands is set, since it is used here without a
    // test. Returning true means the block has been dealt with, either put back or destroyed, and
    // the caller must not touch it again.
    GameObject* h = lastHitCommands.get();
    const char* refusal = nullptr;
    // A Loop or If that holds one may not go below the top level either: its inner one would
    // end up deeper than two levels.
    bool holdsNested = HoldsLoopOrIf(block);
    if (GetChildList(h)) {
        // Onto a Loop's or If's header: the block would stand first inside it.
        int level = ListDepth(h->parent()) + 1;
        if (level >= 2 || (holdsNested && level >= 1)) refusal = "only 2 loops allowed 1";
    } else {
        // Dropping on a bottom edge places the block after the container, so the list that counts
        // is the one the container stands in. For a plain block it is the list of that block.
        GameObject* list = IsBottomEdge(h) && h->parent() ? h->parent()->parent() : h->parent();
        int level = ListDepth(list);
        if (level >= 2 || (holdsNested && level >= 1)) refusal = "only 2 loops allowed 2";
    }
    if (!refusal) return false;

    LogableClass::QVLOG_Normal(refusal, Log::Category::General);
    auto* answer = AnswerOf(block);
    // Read before the block may be destroyed, because its use is given back afterwards.
    CommandActions command = answer->commandAction;
    // Logged while lastHitCommands still points at the refused place and the block still exists;
    // the record needs both.
    MicroBehaviorLogLoopInsideLoop(block);
    if (didComeFromContainer && IsBlockList(answer->lastParent.get())) {
        // A block moved within the panels goes back where it was, with what it holds: destroying
        // it would lose its contents and their palette counts.
        PutBackWhereItWas(block);
    } else {
        // A copy fresh from the palette has no place to return to, so it goes and the palette gets
        // its use back.
        GameObject::Destroy(block);
        FindAndAddCommandLimit(command);
    }
    // Also clears setAsFirstSibling, so that a refused drop does not send the next block to the
    // top.
    HideFirstBarLine();
    return true;
}

// Returns a block to the list and index noted in its answer component. The open panel stands in
// when that list no longer exists.
void CommandManager::PutBackWhereItWas(GameObject* block) {
    auto* answer = AnswerOf(block);
    GameObject* home = answer ? answer->lastParent.get() : nullptr;
    if (!home) home = GetCurrentPanel();
    if (!home) return;
    block->transform.SetParent(&home->transform, false);
    // Clamped after the block has joined the list, so there is at least one child and the upper
    // bound cannot be negative. If the block was at index 4 and the list now has 3 children, it
    // goes to index 2.
    int index = std::clamp(answer ? answer->lastChildIndex : 0, 0, home->transform.childCount() - 1);
    block->transform.SetSiblingIndex(index);
    ResetCommandToOldPosition(block);
}

// Places a released block in six steps whose order matters: the list is settled before the shape,
// the tutorial may still move the block before its position is logged, and layout comes last.
// lastIndex is used when a moved block touches no insertion point.
void CommandManager::stickToContainer(GameObject* block, bool didComeFromContainer, int lastIndex) {
    auto* answer = AnswerOf(block);
    GameObject* open = GetCurrentPanel();
    if (!answer || !open) return;

    // Only a point of the open panel, outside the dragged block, can take the block.
    GameObject* h = lastHitCommands.get();
    // A point left over from another panel would put the block where the child cannot see it, and
    // a point inside the dragged block would make the block its own ancestor.
    if (h && (!EditorLayout::IsSelfOrDescendant(h, open) || EditorLayout::IsSelfOrDescendant(h, block))) {
        h = nullptr;
        lastHitCommands.reset();
    }

    // 1. Nesting.
    if (IsLoopOrIf(answer->commandAction) && h && RefuseForNesting(block, didComeFromContainer)) return;

    // 2. The list, the position and the level.
    GameObject* list = open;
    int index = 0;
    int level = 0;
    float width = -1;  // unchanged
    if (!h) {
        // Touching nothing, a block moved within the panels returns to its former index in the
        // open panel, and a new one goes to the end.
        index = didComeFromContainer ? lastIndex : open->transform.childCount();
    } else if (GameObject* inner = GetChildList(h)) {
        // A header stands for the start of its own list, so the dropped block becomes the first
        // one inside. This case is tested before the plain-block case, which would place the block
        // after the Loop instead.
        list = inner;
        index = 0;
        level = std::min(ListDepth(list), 2);
        width = WidthOfLevel(level);
    } else if (IsBottomEdge(h) && h->parent() && h->parent()->parent()) {
        GameObject* container = h->parent();
        list = container->parent();
        // After the container, not in it: when the Loop is at index 2, the block goes to index 3
        // of the list around it.
        index = container->transform.GetSiblingIndex() + 1;
        // The new block takes the width of its neighbour, and the level is read back from that
        // width: next to a container 430 wide it gets level 1.
        width = EditorLayout::Width(container);
        level = LevelOfWidth(width);
    } else if (h->parent()) {
        list = h->parent();
        index = h->transform.GetSiblingIndex() + 1;
        // In a panel the width stays at -1, meaning unchanged; in a Loop or If it follows from the
        // depth, capped at 2.
        level = IsPanel(list) ? 0 : std::min(ListDepth(list), 2);
        if (!IsPanel(list)) width = WidthOfLevel(level);
    }
    block->transform.SetParent(&list->transform, false);
    // Counted after the block has joined, so an append stays in range: three children plus this
    // one make the last index 3, the same as the index chosen for the end.
    int last = list->transform.childCount() - 1;
    // setAsFirstSibling wins over whatever index was worked out above.
    block->transform.SetSiblingIndex(setAsFirstSibling ? 0 : std::clamp(index, 0, last));

    // 3. Its shape for that place.
    answer->AdjustTubeLock(static_cast<BlockParent>(level));
    // Anchored at the top left, because the layout functions place blocks by offsets that grow
    // downwards from the top of the list.
    EditorLayout::SetAnchorsAndPivot(block, {0, 1});
    if (width > 0) EditorLayout::SetWidth(block, width);
    // Drag tests look for placed blocks on this layer; on another one the block could not be found
    // as an insertion point.
    block->layer = kPlacedBlockLayer;
    SetTouchVolume(block, IsLoopOrIf(answer->commandAction) ? kContainerTouchCentre : kBlockTouchCentre);
    // A Loop that moved from the panel into another Loop takes its contents one level down, so
    // they need new widths as well. The block must already be in its new list, since the depth is
    // read from the tree.
    FitContentsToLevel(block);

    // 4. Tutorial.
    RunStickToContainerTutorialHooks(block);

    // 5. Telemetry.
    if (auto* mb = MicroBehaviour(); mb && MicroBehaviourManager::IsRecording()) {
        // Kept in a local because the log call receives pointers to the three programs.
        PanelAnswers answers = GetAllAnswers();
        mb->AddDragCommandLog(false, answer->commandAction,
                              static_cast<MBPanel>(GetCurrentPanelInMicroBehaviorEquivalent()),
                              GetCurrentPositionInPanel(block), &answers.main, &answers.functionOne,
                              &answers.functionTwo);
    }

    // 6. Layout.
    HideFirstBarLine();
    // Sizes Loops and Ifs first; the next call stacks the top-level blocks by those heights.
    FixLoopCommand();
    FixCommandsPosition();
}

void CommandManager::RunStickToContainerTutorialHooks(GameObject* block) {
    if (!EditorTutorial::IsOn()) return;
    // The tutorial is told the index where the block landed and may answer with another one; a
    // negative answer leaves the block in place.
    const TutorialEventOutcome out =
        EditorTutorial::Get()->OnEditorEvent(TutorialEvent::BlockPlaced, block->transform.GetSiblingIndex());
    if (out.moveTo >= 0) block->transform.SetSiblingIndex(out.moveTo);
}

void CommandManager::MicroBehaviorLogLoopInsideLoop(GameObject* block) {
    auto* answer = AnswerOf(block);
    auto* mb = MicroBehaviour();
    if (!answer || !mb) return;
    GameObject* h = lastHitCommands.get();
    // Counted from 1, with 0 meaning that no insertion point was touched. A bottom edge is
    // reported as its container, so a Loop at position 2 gives 3.
    int rejectedOrder = h ? GetCurrentPositionInPanel(BlockOfInsertionPoint(h)) + 1 : 0;
    PanelAnswers answers = GetAllAnswers();
    mb->AddDragCommandLog(false, answer->commandAction, MicroBehaviourEnum::RejectedReason::TooMuchLayers,
                          MBPanel::NotInPanel, 0, static_cast<MBPanel>(GetCurrentPanelInMicroBehaviorEquivalent()),
                          rejectedOrder, &answers.main, &answers.functionOne, &answers.functionTwo);
}

// ---- insertion marks ----

void CommandManager::ShowInsertLine(GameObject* insertionPoint, bool show) {
    if (!insertionPoint) return;
    if (IsBottomEdge(insertionPoint)) {
        // The line shown at a bottom edge belongs to the Loop or If, not to the edge object.
        GameObject* container = insertionPoint->parent();
        if (!container) return;
        if (auto* loop = container->GetComponent<LoopActionBlock>()) SetActive(loop->bottomLine, show);
        else if (auto* test = container->GetComponent<IfActionBlock>()) SetActive(test->bottomLine, show);
        return;
    }
    if (auto* answer = AnswerOf(insertionPoint)) SetActive(answer->line, show);
}

void CommandManager::InsertObjectInTheMiddle(GameObject* commandAnswerInContact) {
    // The old mark has to go before lastHitCommands is overwritten, or it would stay lit with
    // nothing pointing at it.
    RemoveInsertLine();
    ShowInsertLine(commandAnswerInContact, true);
    lastHitCommands = commandAnswerInContact;
}

// Hides the mark but keeps lastHitCommands, so a caller that is done with the point must replace
// or reset it.
void CommandManager::RemoveInsertLine() {
    ShowInsertLine(lastHitCommands.get(), false);
    FixLoopCommand();
    FixCommandsPosition();
}

// Moves the insertion point without lighting a line at the new place; InsertObjectInTheMiddle is
// the variant that shows one.
void CommandManager::UpdateLastHitCommands(GameObject* block) {
    RemoveInsertLine();
    lastHitCommands = block;
}

void CommandManager::ShowFirstBarLine() {
    GameObject* open = GetCurrentPanel();
    if (open && open == functionOne.get()) SetActive(functionOneBarLine, true);
    else if (open && open == functionTwo.get()) SetActive(functionTwoBarLine, true);
    else SetActive(firstBarLine, true);
    // The flag goes with the marker: while it is set, stickToContainer puts the block at index 0
    // whatever else it touches.
    setAsFirstSibling = true;
}

// Hides all three markers, not just the open panel's, because the panel may have been switched
// since one was shown.
void CommandManager::HideFirstBarLine() {
    SetActive(firstBarLine, false);
    SetActive(functionOneBarLine, false);
    SetActive(functionTwoBarLine, false);
    setAsFirstSibling = false;
}

// ---- blocks going back, thrown away, counted ----

void CommandManager::ResetCommandToOldPosition(GameObject* block) {
    auto* answer = AnswerOf(block);
    if (!answer) return;
    block->layer = kPlacedBlockLayer;
    EditorLayout::SetAnchorsAndPivot(block, {0, 1});
    // Read from the tree, so the block must be back in its list before this runs. At depth 0 the
    // width and tube lock are left alone; a caller that brings a block up from a deeper level has
    // to set them itself.
    int depth = ListDepth(block->parent());
    if (depth >= 2) {
        EditorLayout::SetWidth(block, kBlockWidthTwoLoopOrIf);
        answer->AdjustTubeLock(BlockParent::TwoLoopOrIf);
    } else if (depth == 1) {
        EditorLayout::SetWidth(block, kBlockWidthOneLoopOrIf);
        answer->AdjustTubeLock(BlockParent::OneLoopOrIf);
    }
    SetTouchVolume(block, kBlockTouchCentre);
    FitContentsToLevel(block);
    HideFirstBarLine();
    FixLoopCommand();
    FixCommandsPosition();
}

// Goes down the whole subtree but leaves the given block itself unchanged, since its callers have
// shaped that one.
void CommandManager::FitContentsToLevel(GameObject* block) {
    for (ActionBlocksAnswer* child : GetBlocks(GetChildList(block))) {
        GameObject* g = child->gameObject();
        int level = std::min(ListDepth(g->parent()), 2);
        EditorLayout::SetWidth(g, WidthOfLevel(level));
        child->AdjustTubeLock(static_cast<BlockParent>(level));
        FitContentsToLevel(g);
    }
}

// Works on the contents only: the use of the container itself is not given back here, so a caller
// that destroys it must do that. For a Loop with one unlocked and one locked block, one use
// returns to the palette and the locked block moves to the end of the open panel.
void CommandManager::CheckForLockedBlock(GameObject* container, bool doDestroyObject) {
    if (!container) return;
    // A copy of the list, because moving a rescued block out changes the children being walked.
    std::vector<Ref<ActionBlocksAnswer>> children;
    for (ActionBlocksAnswer* child : GetBlocks(GetChildList(container))) children.emplace_back(child);
    for (auto& ref : children) {
        ActionBlocksAnswer* child = ref.get();
        if (!child) continue;
        GameObject* g = child->gameObject();
        // A locked Loop or If is rescued whole, with what it holds; an unlocked one gives up
        // its locked blocks first.
        if (IsLoopOrIf(child->commandAction) && !child->GetIsLockedValue()) CheckForLockedBlock(g, false);
        if (!child->GetIsLockedValue()) {
            FindAndAddCommandLimit(child->commandAction);
        } else if (GameObject* open = GetCurrentPanel()) {
            g->transform.SetParent(&open->transform, false);
            g->transform.SetAsLastSibling();
            // At panel level this leaves width and tube lock as they were inside the Loop, which
            // is why both are set to the root's values right after.
            ResetCommandToOldPosition(g);
            EditorLayout::SetWidth(g, kBlockWidthRoot);
            child->AdjustTubeLock(BlockParent::RootParent);
        }
    }
    if (doDestroyObject) GameObject::Destroy(container);
}

void CommandManager::FindAndDeductCommandLimit(CommandActions command) {
    GameObject* palette = buttonsContainer.get();
    if (!palette) return;
    for (const auto& child : palette->children())
        if (auto* entry = child->GetComponent<ActionBlocks>(); entry && entry->commandAction == command)
            entry->DeductCountToLimit();
}

void CommandManager::FindAndAddCommandLimit(CommandActions command) {
    GameObject* palette = buttonsContainer.get();
    if (!palette) return;
    for (const auto& child : palette->children()) {
        // Copies made by dragging are passed over, so a use goes back to the palette's own entries
        // and not to a copy as well.
        if (NameHas(child.get(), "Clone")) continue;
        if (auto* entry = child->GetComponent<ActionBlocks>(); entry && entry->commandAction == command)
            entry->AddCountToLimit();
    }
}

// ---- layout, counters and limits ----

void CommandManager::FixLoopCommand() { FixLoopCommandOf(GetCurrentPanel()); }

// Batches may nest; the manager counts the living ones, and the work waits for the last of them to
// end.
CommandManager::LayoutBatch::LayoutBatch(CommandManager& manager) : manager_(&manager) { ++manager.layoutBatches_; }

CommandManager::LayoutBatch::~LayoutBatch() {
    CommandManager* manager = manager_.get();
    // The reference is empty when the manager was destroyed during the batch. Otherwise the count
    // drops first, so the layout calls below run at once instead of being deferred again.
    if (!manager || --manager->layoutBatches_ > 0) return;
    std::vector<engine::Ref<GameObject>> pending;
    // Taking the list out leaves an empty one for the next batch. A panel destroyed in the
    // meantime is skipped in the loop.
    pending.swap(manager->pendingLayout_);
    for (const auto& panel : pending)
        if (GameObject* p = panel.get()) {
            manager->FixLoopCommandOf(p);
            manager->FixCommandsPositionOf(p);
        }
    // Last, because the button depends on the counters that the layouts above have just refreshed.
    if (manager->startButtonPending_) {
        manager->startButtonPending_ = false;
        manager->SetStartButton();
    }
}

bool CommandManager::DeferLayout(GameObject* panel) {
    // A null panel is not deferred; the layout functions deal with it themselves.
    if (layoutBatches_ == 0 || !panel || EditorTutorial::IsOn()) return false;
    // A panel is noted once however many drops touch it: twenty drops in one panel end in one
    // layout.
    for (const auto& p : pendingLayout_)
        if (p.get() == panel) return true;
    pendingLayout_.emplace_back(panel);
    return true;
}

void CommandManager::FixLoopCommandOf(GameObject* panel) {
    if (DeferLayout(panel)) return;
    for (ActionBlocksAnswer* block : GetBlocks(panel))
        if (GetChildList(block->gameObject())) RecursiveFixLoopChildPosition(block->gameObject());
}

// Works from the inside out: a nested Loop must have its final height before its own container can
// add it up.
void CommandManager::RecursiveFixLoopChildPosition(GameObject* container) {
    GameObject* list = GetChildList(container);
    if (!list) return;
    float y = 0;
    for (ActionBlocksAnswer* child : GetBlocks(list)) {
        GameObject* g = child->gameObject();
        if (GetChildList(g)) RecursiveFixLoopChildPosition(g);
        EditorLayout::SetLocalPosition(g, {kNestedX, y});
        // A gap is counted after the last child too. Two children of height 100 bring y to -(200 +
        // 2 gaps), so the container becomes 200 + 2 gaps + padding high. An empty one is as high
        // as the padding.
        y -= EditorLayout::Height(g) + kNestedGap;
    }
    EditorLayout::SetHeight(container, -y + kContainerPadding);
}

void CommandManager::FixCommandsPosition() { FixCommandsPositionOf(GetCurrentPanel()); }

void CommandManager::FixCommandsPositionOf(GameObject* panel) {
    if (!panel || DeferLayout(panel)) return;
    // 1. Stack the top-level blocks.
    float y = 0;
    for (ActionBlocksAnswer* block : GetBlocks(panel)) {
        GameObject* g = block->gameObject();
        EditorLayout::SetLocalPosition(g, {kTopLevelX, y});
        // y runs downwards: below a first block of height 100, the second stands at -(100 + gap).
        // The end value, turned positive, becomes the panel's height.
        y -= EditorLayout::Height(g) + kTopLevelGap;
    }

    // 2-3. Count and write the counter.
    int count = RecountPanel(panel);
    auto text = [count](int limit) {
        // With 5 blocks this gives "5" when there is no limit and "5/8" when the limit is 8.
        return limit == -1 ? std::to_string(count) : std::to_string(count) + "/" + std::to_string(limit);
    };
    if (panel == mainPanel.get()) {
        SetLabel(commandsLimitText, text(GameDataCtx::commandsAvailable));
        SetLabel(moveCommandsLimitText, text(GameDataCtx::commandsAvailable));
    } else if (panel == functionOne.get()) {
        SetLabel(functionOneLimitText, text(GameDataCtx::functionOneLimit));
        SetLabel(moveFunctionOneLimitText, text(GameDataCtx::functionOneLimit));
    } else if (panel == functionTwo.get()) {
        SetLabel(functionTwoLimitText, text(GameDataCtx::functionTwoLimit));
        SetLabel(moveFunctionTwoLimitText, text(GameDataCtx::functionTwoLimit));
    }

    // 4. The run button.
    if (MultiplayerManager::instance) MultiplayerManager::instance->ChangeSingleButton(ProgramFitsLimits());

    // 5. Colours.
    SetCommandsCountTextColor();

    // 6. The panel's height, keeping where its scroll view stands.
    // A list shorter than its window stands at the window's top (the scroll view reads such a
    // list as scrolled to its bottom, so its position is not kept then).
    engine::ScrollRect* scroll = GetScrollRectOf(panel);
    // A lambda because it is asked twice, before and after the height changes, and the answers can
    // differ. The panel's parent serves as the window when the scroll view has no viewport.
    auto overflows = [scroll, panel] {
        const GameObject* window = scroll->viewport.get() ? scroll->viewport.get() : panel->parent();
        return EditorLayout::Height(panel) > EditorLayout::Height(window);
    };
    // Has to be read before the new height is set, as the normalized position depends on the
    // content's height.
    float position = scroll && overflows() ? scroll->verticalNormalizedPosition() : 1.0f;
    EditorLayout::SetHeight(panel, -y + kPanelBottomPadding);
    // A list that has just shrunk to fit its window goes to the top; one that overflows keeps its
    // position.
    if (scroll) scroll->SetVerticalNormalizedPosition(overflows() ? position : 1.0f);
}

void CommandManager::SetCommandsCountTextColor() {
    // Reaching the limit is still allowed: with a limit of 8, 8 blocks stay blue and the ninth
    // turns the counter red.
    bool mainOver = GameDataCtx::commandsAvailable != -1 && entireListCommandCount > GameDataCtx::commandsAvailable;
    const RGBColor& mainColor = mainOver ? GameDataConstant::redColor : GameDataConstant::blueColor;
    SetLabelColor(commandsLimitText, mainColor);
    SetLabelColor(moveCommandsLimitText, mainColor);

    auto functionColor = [](int limit, int counter) -> const RGBColor& {
        return limit == -1 || counter <= limit ? GameDataConstant::functionBrownColor : GameDataConstant::redColor;
    };
    const RGBColor& one = functionColor(GameDataCtx::functionOneLimit, functionOneCommandCount);
    SetLabelColor(functionOneLimitText, one);
    SetLabelColor(moveFunctionOneLimitText, one);
    const RGBColor& two = functionColor(GameDataCtx::functionTwoLimit, functionTwoCommandCount);
    SetLabelColor(functionTwoLimitText, two);
    SetLabelColor(moveFunctionTwoLimitText, two);
}

// ---- panels ----

namespace {

// The names must match states in the panel animator. Anything that is not a function panel, null
// included, gets the main panel's fade.
const char* FadeState(const CommandManager& manager, const GameObject* panel, bool fadeIn) {
    if (panel && panel == manager.functionOne.get())
        return fadeIn ? "CommandsReaderFunctionOne_FadeIn" : "CommandsReaderFunctionOne_FadeOut";
    if (panel && panel == manager.functionTwo.get())
        return fadeIn ? "CommandsReaderFunctionTwo_FadeIn" : "CommandsReaderFunctionTwo_FadeOut";
    return fadeIn ? "CommandsReaderMain_FadeIn" : "CommandsReaderMain_FadeOut";
}

}  // namespace

void CommandManager::SwitchCurrentPanel(GameObject* panel) {
    // Must run before currentMainPanel changes, because the fade-out is chosen by the panel that
    // is open now.
    HidePanel();
    // The new panel is the current one from here on, although its view appears after the delay;
    // edits made in between go to the new panel.
    currentMainPanel = panel;
    // A second tap within the half second cancels the first wait, so the fade-in plays once, for
    // the last panel chosen.
    panelSwitchTask.Stop();
    panelSwitchTask = StartCoroutine(ShowPanelAfterDelay());
}

engine::Task CommandManager::ShowPanelAfterDelay() {
    co_await engine::WaitForSeconds(kPanelSwitchDelay);
    ShowPanel();
}

void CommandManager::HidePanel() {
    if (engine::Animator* fader = commandsReaderAnimator.get()) fader->Play(FadeState(*this, GetCurrentPanel(), false));
}

void CommandManager::ShowPanel() {
    // Looks up the open panel itself, so a delayed call shows whichever panel is current at that
    // moment.
    GameObject* open = GetCurrentPanel();
    SetActive(mainPanelView, open == mainPanel.get());
    SetActive(functionOnePanelView, open && open == functionOne.get());
    SetActive(functionTwoPanelView, open && open == functionTwo.get());
    if (engine::Animator* fader = commandsReaderAnimator.get()) fader->Play(FadeState(*this, open, true));
    // The loops of a panel that was filled while hidden are laid out here too.
    FixLoopCommand();
    FixCommandsPosition();
}

void CommandManager::FunctionOneCommand() {
    if (auto* mb = MicroBehaviour()) mb->AddSwitchPanelLog(MBPanel::Function1);
    SwitchCurrentPanel(functionOne.get());
    SetActive(functionTabsMainLook, false);
    SetActive(functionTabsFunctionLook, true);
    // The flags change at once, ahead of the delayed view, and at most one of them is true; both
    // are false while the main panel is open.
    isFunctionOneOpen = true;
    isFunctionTwoOpen = false;
}

void CommandManager::FunctionTwoCommand() {
    if (auto* mb = MicroBehaviour()) mb->AddSwitchPanelLog(MBPanel::Function2);
    SwitchCurrentPanel(functionTwo.get());
    SetActive(functionTabsMainLook, false);
    SetActive(functionTabsFunctionLook, true);
    isFunctionOneOpen = false;
    isFunctionTwoOpen = true;
}

void CommandManager::ShowMainPanel() {
    if (EditorTutorial::IsOn()) EditorTutorial::Get()->OnEditorEvent(TutorialEvent::MainPanelShown);
    // No switch when the main panel is already open, which spares it a needless fade; the tabs and
    // flags are set either way.
    if (GetCurrentPanel() != mainPanel.get()) SwitchCurrentPanel(mainPanel.get());
    SetActive(functionTabsMainLook, true);
    SetActive(functionTabsFunctionLook, false);
    isFunctionOneOpen = false;
    isFunctionTwoOpen = false;
}

void CommandManager::CloseFunctionOnePanel() {
    if (auto* tracker = engine::Singleton<PLLogManager>::Instance())
        tracker->LogEvent("tap_game_function_close", "panel_type", EditorTelemetry::PanelTypeName(PanelType::FunctionOne));
    if (EditorTutorial::IsOn())
        EditorTutorial::Get()->OnEditorEvent(TutorialEvent::FunctionPanelClosed,
                                             static_cast<int>(CommandActions::FunctionOne));
    // Logged here and not in ShowMainPanel, so a direct call of ShowMainPanel leaves no
    // panel-switch record.
    if (auto* mb = MicroBehaviour()) mb->AddSwitchPanelLog(MBPanel::Main);
    ShowMainPanel();
}

void CommandManager::CloseFunctionTwoPanel() {
    if (auto* tracker = engine::Singleton<PLLogManager>::Instance())
        tracker->LogEvent("tap_game_function_close", "panel_type", EditorTelemetry::PanelTypeName(PanelType::FunctionTwo));
    if (auto* mb = MicroBehaviour()) mb->AddSwitchPanelLog(MBPanel::Main);
    ShowMainPanel();
}

// ---- emptying panels ----

void CommandManager::ClearAllCommands() {
    // Clearing during a run stops it first, as the stop button does, so that no run goes on
    // over the cleared program with the palette hidden.
    if (!areCommandsRunning) StopCommandPauseButton();
    // Clears the open panel alone; blocks in the other two stay.
    ClearList(GetCurrentPanel());
    areCommandsRunning = true;
    // The insertion point may be one of the blocks just removed.
    lastHitCommands.reset();
    HideFirstBarLine();
    FixLoopCommand();
    FixCommandsPosition();
    SetStartButton();
}

void CommandManager::ClearList(GameObject* list) {
    // Taken as a copy before anything is removed. Locked blocks rescued from a Loop join the end
    // of the open panel during the loop, and the copy keeps them from being visited again.
    std::vector<Ref<ActionBlocksAnswer>> blocks;
    for (ActionBlocksAnswer* block : GetBlocks(list)) blocks.emplace_back(block);
    for (auto& ref : blocks) {
        ActionBlocksAnswer* block = ref.get();
        if (!block) continue;
        GameObject* g = block->gameObject();
        if (block->GetIsLockedValue()) {
            // The stage's locked blocks stay where they are; what the child put inside them goes.
            ClearList(GetChildList(g));
            continue;
        }
        // Read before the block is destroyed, since the use is given back after that.
        CommandActions command = block->commandAction;
        // CheckForLockedBlock returns the uses of what the Loop or If held, and the line below
        // returns its own: a Loop with two unlocked blocks gives back three uses in all.
        if (IsLoopOrIf(command)) CheckForLockedBlock(g, true);
        else GameObject::Destroy(g);
        FindAndAddCommandLimit(command);
    }
}

// Recording stops before the first block goes, so that emptying the program is not kept as an edit
// the child could undo.
void CommandManager::RemoveAllCommandsFromMain() {
    if (CommandHistory* history = CommandHistory::instance) history->StopRecording();
    StartCoroutine(RemoveAllCommandsEnumator());
}

engine::Task CommandManager::RemoveAllCommandsEnumator() {
    // The task outlives this frame and the manager may not, so the reference is checked after the
    // wait before any member is used.
    Ref<CommandManager> self(this);
    EndAnyDrag();
    for (GameObject* panel : {mainPanel.get(), functionOne.get(), functionTwo.get()}) {
        // Locked blocks are removed like the rest, and no uses go back to the palette: this
        // empties the whole program, unlike ClearAllCommands.
        std::vector<Ref<GameObject>> blocks;
        for (ActionBlocksAnswer* block : GetBlocks(panel)) blocks.emplace_back(block->gameObject());
        for (auto& block : blocks) GameObject::Destroy(block.get());
    }
    // Set by hand because the layout after the wait recounts the open panel alone; the counters of
    // the other two would otherwise keep their old values.
    entireListCommandCount = functionOneCommandCount = functionTwoCommandCount = 0;
    lastHitCommands.reset();
    co_await engine::NextFrame{};
    if (!self) co_return;
    HideFirstBarLine();
    FixLoopCommand();
    FixCommandsPosition();
    SetStartButton();
}

// ---- the stage's preset program ----

void CommandManager::AddPresetCommands(const MapDataInfo& mapDataInfo) {
    // Top-level entries go to the open panel, which is the main one after InitCommandManager.
    // Entries for a function fill that function's own panel instead.
    GameObject* target = GetCurrentPanel();
    CreatePresetCommandInsideLoop(target, mapDataInfo.GetPresetCommands());
    FixLoopCommand();
    FixCommandsPosition();
}

// Calls PlacePresetEntry, which calls back here for the contents of Loops, Ifs and functions, so
// presets nest as deeply as their data does. Entries that are not objects are skipped.
void CommandManager::CreatePresetCommandInsideLoop(GameObject* parent, const nlohmann::ordered_json& entries) {
    if (!parent || !entries.is_array()) return;
    for (const auto& entry : entries)
        if (entry.is_object()) PlacePresetEntry(parent, entry);
}

// Copies the model block of the entry's type into parent, sets its level, lock and palette use,
// then fills in what is special to its kind.
void CommandManager::PlacePresetEntry(GameObject* parent, const nlohmann::ordered_json& entry) {
    int type = ReadJsonInt(entry, "type");
    GameObject* model = nullptr;
    if (GameObject* models = commandsAnswerContainer.get())
        for (const auto& child : models->children())
            if (auto* a = child->GetComponent<ActionBlocksAnswer>(); a && static_cast<int>(a->commandAction) == type) {
                model = child.get();
                break;
            }
    // An unknown type is logged and dropped together with the commands nested in it; the entries
    // after it are still placed.
    if (!model) {
        LogableClass::QVLOG_Important("no model block for preset type " + std::to_string(type), Log::Category::General);
        return;
    }

    // 1. The copy, at the origin of its list.
    GameObject* block = GameObject::Instantiate(model, parent);
    block->name = model->name + "(Clone)";
    block->layer = kPlacedBlockLayer;
    EditorLayout::SetLocalPosition(block, {0, 0});
    auto* answer = AnswerOf(block);

    // 2. Its level by where it stands.
    int depth = ListDepth(parent);
    if (depth >= 2) {
        EditorLayout::SetWidth(block, kBlockWidthTwoLoopOrIf);
        answer->AdjustTubeLock(BlockParent::TwoLoopOrIf);
    } else if (depth == 1) {
        EditorLayout::SetWidth(block, kBlockWidthOneLoopOrIf);
        answer->AdjustTubeLock(BlockParent::OneLoopOrIf);
    }

    // 3. Lock.
    if (engine::JsonFlag(entry, "isLocked")) answer->UpdateIsLocked(true);

    // A preset block takes a use of its kind as a placed one does: the palette shows what is
    // left, and a deleted preset block gives its use back.
    if (!IsFunctionCall(static_cast<CommandActions>(type))) FindAndDeductCommandLimit(static_cast<CommandActions>(type));

    const auto& commands = ReadJsonArray(entry, "commands");
    switch (type) {
        case static_cast<int>(CommandActions::Loop):
            if (auto* loop = block->GetComponent<LoopActionBlock>()) {
                loop->PresetLoopCount(ReadJsonInt(entry, "count"));
                loop->SetIsLocked(engine::JsonFlag(entry, "isCountLocked"));
                // The contents go into the new block's own list, which already stands in the tree,
                // so their depth and width come out right.
                if (!commands.empty()) CreatePresetCommandInsideLoop(loop->loopChildParent.get(), commands);
            }
            break;
        case static_cast<int>(CommandActions::If):
            if (auto* test = block->GetComponent<IfActionBlock>()) {
                test->SetIsLocked(engine::JsonFlag(entry, "isConditionLocked"));
                test->PresetCondition(ReadJsonArray(entry, "condition"));
                if (!commands.empty()) CreatePresetCommandInsideLoop(test->ifChildParent.get(), commands);
            }
            break;
        case static_cast<int>(CommandActions::FunctionOne):
        case static_cast<int>(CommandActions::FunctionTwo): {
            // In a function entry "count" is the block limit of the function's panel, whereas in a
            // Loop entry it is the number of repeats.
            bool one = type == static_cast<int>(CommandActions::FunctionOne);
            (one ? GameDataCtx::functionOneLimit : GameDataCtx::functionTwoLimit) =
                ActionBlocks::ReadStageLimit(ReadJsonInt(entry, "count"));
            // The call block shows in the program only with "inMain"; without it the function
            // panel is still filled and limited, and the child can place the call.
            if (!engine::JsonFlag(entry, "inMain")) GameObject::Destroy(block);
            GameObject* function = one ? functionOne.get() : functionTwo.get();
            CreatePresetCommandInsideLoop(function, commands);
            // The function panel is laid out and counted now, so that the run button knows
            // its limit before the panel is first opened.
            FixLoopCommandOf(function);
            FixCommandsPositionOf(function);
            FixLoopCommand();
            FixCommandsPosition();
            break;
        }
        default: break;
    }
}

// ---- the stage's palette ----

void CommandManager::ShowCommandsForLevel(const MapDataInfo& mapDataInfo) {
    // Passes the list and the flag by value: the task runs on after this call returns and keeps
    // its own copies, so it does not depend on mapDataInfo staying alive.
    StartCoroutine(ShowCommandsForLevelTask(mapDataInfo.GetCommandsAvailableList(), mapDataInfo.GetIsArModeOn()));
}

engine::Task CommandManager::ShowCommandsForLevelTask(std::vector<CommandsAvailable> commands, bool isArModeOn) {
    blockCameraDrag = !isArModeOn;
    // Converted before the counters are compared with it; -1 stands for no limit.
    GameDataCtx::commandsAvailable = ActionBlocks::ReadStageLimit(GameDataCtx::commandsAvailable);
    if (GameObject* palette = buttonsContainer.get()) {
        for (const CommandsAvailable& available : commands) {
            for (const auto& child : palette->children()) {
                auto* entry = child->GetComponent<ActionBlocks>();
                // Palette entries that the stage does not list are not touched here and stay
                // hidden, as InitCommandManager left them.
                if (!entry || static_cast<int>(entry->commandAction) != available.commandId) continue;
                child->SetActive(true);
                // A limited command shows its badge, even where an earlier stage of this scene
                // left it unlimited and so hid it.
                if (available.limit != -1 && !IsFunctionCall(entry->commandAction))
                    SetActive(entry->commandLimitObjet, true);
                entry->SetStageLimit(available.limit);
            }
        }
    }
    co_await engine::NextFrame{};
    if (onCameraDragBlocked) onCameraDragBlocked(blockCameraDrag);
    FixButtonCommandsLayoutGroup();
    SetStartButton();
    // The palette and the preset program are laid out: the stage's edits start here.
    if (CommandHistory* history = CommandHistory::instance) history->StartStage();
}

void CommandManager::FixButtonCommandsLayoutGroup() { StartCoroutine(FixButtonCommandsLayoutGroupTask()); }

engine::Task CommandManager::FixButtonCommandsLayoutGroupTask() {
    // After the waits the task uses this local reference and no member of the manager, and it ends
    // quietly if the grid has gone.
    Ref<engine::GridLayoutGroup> grid = buttonsLayoutGroup;
    co_await engine::NextFrame{};
    if (!grid) co_return;
    // The grid is switched on for a frame, rebuilt over the entries now shown and switched off
    // again, so it arranges the palette once per call.
    grid->SetEnabled(true);
    co_await engine::NextFrame{};
    if (!grid) co_return;
    grid->Rebuild();
    grid->SetEnabled(false);
}

// ---- choosers and the run button ----

void CommandManager::TempLoopContainerButton() {
    // If the block whose chooser was open has been destroyed, no chooser is left to close, and
    // hiding the backdrop is enough.
    GameObject* block = TempLoopIfBlock.get();
    if (!block) {
        SetActive(tempLoopContainer, false);
        return;
    }
    if (auto* loop = block->GetComponent<LoopActionBlock>()) loop->CloseLoopCounterPanel();
    else if (auto* test = block->GetComponent<IfActionBlock>()) test->CloseLoopCounterPanel();
}

// Looks at the three stored counters, so a function panel over its limit blocks the run even while
// the main panel is open. A panel must have been recounted since its last change for the answer to
// hold; 8 blocks with a limit of 8 still fit.
bool CommandManager::ProgramFitsLimits() const {
    auto within = [](int limit, int counter) { return limit == -1 || limit >= counter; };
    return within(GameDataCtx::commandsAvailable, entireListCommandCount) &&
           within(GameDataCtx::functionOneLimit, functionOneCommandCount) &&
           within(GameDataCtx::functionTwoLimit, functionTwoCommandCount);
}

void CommandManager::SetStartButton() {
    // During a batch the counters may lag behind the blocks, so the choice is noted and made when
    // the last batch ends. A tutorial does not wait, matching DeferLayout.
    if (layoutBatches_ > 0 && !EditorTutorial::IsOn()) {
        startButtonPending_ = true;
        return;
    }
    // The collaboration layer chooses the button and asks the limits itself.
    if (MultiplayerManager* collab = MultiplayerManager::instance) collab->SetCorrectStartButton();
}

/*
 * Turns a press on a palette block into a copy that follows the finger, and turns the release into
 * a placed block, an opened function panel or a discarded copy. OnPointerDown stores the copy in
 * createdObject, Update marks the drag while held_ is set, FixedUpdate times the hold and moves
 * the copy, and OnPointerUp passes to Release, which picks the outcome. CheckIsDraggable is asked
 * again at press, hold and release, because editing can close in between. AddByKey reaches the
 * same placing step without a pointer, using createdObject and lastHitCommands as a drop does.
 */
#include "editor/ActionBlocks.h"

#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandManager.h"
#include "editor/EditingGate.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTelemetry.h"
#include "editor/EditorTutorial.h"
#include "engine/Physics.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "engine/UIGeometry.h"
#include "shell/AudioManager.h"
#include "telemetry/LogableClass.h"
#include "telemetry/PLLogManager.h"
#include "tutorial/InGameTutorial.h"

using engine::GameObject;
using engine::Vector2;
using Reason = MicroBehaviourEnum::RejectedReason;
using MBPanel = MicroBehaviourEnum::Panel;
using Tip = MicroBehaviourEnum::Tutorial;

namespace {

// The copy follows the finger by its bottom-right corner; its touch volume is a thin strip
// along its top.
constexpr engine::Vector3 kDraggedTouchCentre{-230, 65, 0};
constexpr engine::Vector3 kDraggedTouchSize{425, 10, 250};

// The result can be null, so callers test it before they log.
MicroBehaviourManager* MicroBehaviour() { return engine::Singleton<MicroBehaviourManager>::Instance(); }

bool IsBlockOf(const GameObject* g, CommandActions command) { return CommandManager::IsBlockOfKind(g, command); }

// "Inside a loop block": the touched object is a Loop block, or a block standing in a Loop's list.
bool InsideLoopBlock(const GameObject* touched) {
    // Touching nothing counts as being outside a loop.
    if (!touched) return false;
    if (IsBlockOf(touched, CommandActions::Loop)) return true;
    // Looks one level up: a block in an If's list gives false here even when that If itself stands
    // in a Loop.
    return touched->GetComponent<ActionBlocksAnswer>() &&
           IsBlockOf(CommandManager::BlockOfList(touched->parent()), CommandActions::Loop);
}

// Without a manager the count is 0, which callers treat like an empty main panel.
int MainCount() { return CommandManager::instance ? CommandManager::instance->entireListCommandCount : 0; }

}  // namespace

// ---- may the block be taken ----

bool ActionBlocks::CheckIsDraggable() {
    CommandManager* manager = CommandManager::instance;
    // A countLimit of 0 means used up. Negative values pass this test, which is how an unlimited
    // block stays takeable.
    bool allowed = manager && countLimit != 0 && EditingGate::IsEditingOpen();
    // While a function panel is open, function calls cannot be taken, which keeps them from being
    // dropped into a function's own list.
    if (manager && (manager->isFunctionOneOpen || manager->isFunctionTwoOpen) && IsFunctionCall(commandAction))
        allowed = false;
    if (EditorTutorial::IsOn()) {
        // The tutorial is asked on the left of the &&, so MayTake runs even when the block has
        // already been refused.
        allowed = TutorialAllowsTaking() && allowed;
        // UsedUp comes before the tutorial's reason: with countLimit 0 the log says UsedUp even if
        // the tutorial would have refused the block too.
        rejectedReason = countLimit == 0 ? Reason::UsedUp : (allowed ? Reason::None : Reason::Tutorial_Get);
    } else {
        rejectedReason = countLimit == 0 ? Reason::UsedUp : Reason::None;
    }
    return allowed;
}

bool ActionBlocks::TutorialAllowsTaking() { return EditorTutorial::Get()->MayTake(commandAction, MainCount()); }

// Records the attempt to take a block. It reads rejectedReason, so CheckIsDraggable must have run
// just before; OnPointerDown and AddByKey both keep that order.
void ActionBlocks::MicroBehaviorLogGetCommand() {
    CommandManager* manager = CommandManager::instance;
    MicroBehaviourManager* mb = MicroBehaviour();
    if (!manager || !mb) return;
    CommandManager::PanelAnswers answers = manager->AnswersForRecords();
    // A refused attempt is logged with its reason and ends here, so the tutorial entries below are
    // written for a block that was not refused for these reasons.
    if (rejectedReason == Reason::UsedUp || rejectedReason == Reason::Tutorial_Get) {
        mb->AddDragCommandLog(true, commandAction, rejectedReason, MBPanel::NotInPanel, 0, MBPanel::NotInPanel, 0,
                              &answers.main, &answers.functionOne, &answers.functionTwo);
        return;
    }
    mb->AddDragCommandLog(true, commandAction, MBPanel::NotInPanel, 0, &answers.main, &answers.functionOne,
                          &answers.functionTwo);
    // The tutorial entries concern the Up block alone, in two stages and while the stage's own
    // state is 1. With an empty main panel the 1N entry is used, otherwise the 2N one.
    if (!EditorTutorial::IsOn() || commandAction != CommandActions::Up) return;
    InGameTutorial* t = EditorTutorial::Get();
    bool empty = MainCount() == 0;
    int question = EditorTutorial::StageId();
    if (question == 50 && t->levelOneStageOneTutorialState == 1)
        mb->AddTutorialLog(empty ? Tip::InGame_10101_1N_Get : Tip::InGame_10101_2N_Get, true);
    else if (question == 87 && t->levelOneStageThreeTutorialState == 1)
        mb->AddTutorialLog(empty ? Tip::InGame_10103_1N_Get : Tip::InGame_10103_2N_Get, true);
}

// ---- press ----

void ActionBlocks::OnPointerDown(engine::PointerEventData& e) {
    // Set before the check, so after a refused press Update still asks on later frames whether the
    // block may be dragged.
    held_ = true;
    // Clears a cancel left from an earlier press, which would otherwise swallow the release of
    // this one.
    releaseCancelled_ = false;
    pointerPosition_ = e.position;
    bool allowed = CheckIsDraggable();
    // Logged before the early return, so that refused presses are recorded as well.
    MicroBehaviorLogGetCommand();
    if (!allowed) return;
    CommandManager* manager = CommandManager::instance;

    // Tutorial hands and highlights go away once the learner takes a block.
    if (EditorTutorial::IsOn()) {
        InGameTutorial* t = EditorTutorial::Get();
        int q = EditorTutorial::StageId();
        int key = EditorTutorial::LevelKey();
        int s = t->tutorialState;
        if ((key == 1 && (q == 50 || q == 87)) || (key == 2 && (q == 155 || q == 157)))
            SetActive(t->levelOneTutorialHand, false);
        bool hideHighlight = q == 11 || q == 105 || ((q == 79 || q == 182) && s == 3) || (q == 206 && s == 7) ||
                             (key == 1 && (q == 42 || q == 105 || q == 119)) ||
                             (key == 2 && (q == 164 || q == 181 || q == 182)) ||
                             (key == 2 && q == 206 && t->levelTwoStageFiftyTwoTutorialState == 8);
        if (hideHighlight) SetActive(t->levelTwentyOneObject, false);
        if ((q == 11 && s == 2) || (q == 105 && s == 3)) SetActive(t->TempLoopForTutorial, true);
        if (IsFunctionCall(commandAction)) {
            // The tutorial may want the panel opened on the press itself. The method then returns
            // before a copy is made, so there is nothing to drag.
            const bool opens = t->OnEditorEvent(TutorialEvent::FunctionPressed, static_cast<int>(commandAction),
                                                {}).opensFunctionPanel;
            if (opens) {
                if (manager) manager->FunctionOneCommand();
                return;
            }
        }
    }

    // FixedUpdate compares the finger with this point to tell whether it has moved since the
    // press.
    mouseDownPos = {e.position.x, e.position.y, 0};

    // In the early states of this stage no copy is made. Release then finds createdObject empty
    // and can still treat the press as a tap.
    bool tutorialHoldsCopy = EditorTutorial::IsOn() && EditorTutorial::StageId() == 206 &&
                             EditorTutorial::LevelKey() == 2 &&
                             EditorTutorial::Get()->levelTwoStageFiftyTwoTutorialState <= 3;
    GameObject* prefab = dragBlockPrefab.get();
    GameObject* self = gameObject();
    if (!tutorialHoldsCopy && prefab && self->parent()) {
        GameObject* copy = GameObject::Instantiate(prefab, self->parent());
        copy->name = prefab->name + "(Clone)";
        copy->transform.localRotation = engine::Quaternion::identity();
        // With the pivot at the bottom-right corner, the copy's position means that corner. The
        // sums below and SetScreenPivot in FixedUpdate both rely on it.
        EditorLayout::SetAnchorsAndPivot(copy, {1, 0});
        // The copy lies over the palette block, from its left edge and centred on it, so the
        // block is lifted where the finger is; its grip corner (the pivot) goes to the finger
        // once the finger moves.
        const Vector2 at = EditorLayout::GetLocalPosition(self);
        const Vector2 entrySize = engine::UI::LocalSize(self);
        const Vector2 entryPivot = self->rect.pivot;
        const Vector2 copySize = engine::UI::LocalSize(copy);
        // Example: an entry at x 100 with pivot 0.5 and width 80 has its left edge at 60; a copy
        // 200 wide then gets its right edge, the pivot, at 260.
        const float left = at.x - entryPivot.x * entrySize.x;
        // Example: an entry at y 50 with pivot 0.5 has its middle at 50 whatever its height; a
        // copy 60 high then gets its bottom edge at 20.
        const float middle = at.y + (0.5f - entryPivot.y) * entrySize.y;
        EditorLayout::SetLocalPosition(copy, {left + copySize.x, middle - copySize.y / 2});
        if (auto* answer = copy->GetComponent<ActionBlocksAnswer>()) answer->dragging = true;
        if (auto* volume = copy->GetComponent<engine::Collider>()) {
            volume->center = kDraggedTouchCentre;
            volume->size = kDraggedTouchSize;
        }
        // From here on the handle stands for the block in hand: FixedUpdate moves it, Release
        // settles it and CancelDrag destroys it.
        createdObject = copy;
    }

    if (auto* audio = engine::Singleton<AudioManager>::Instance()) audio->PlayClickCommand();
    // Forgets the block touched by an earlier drag, so that Release does not take it as the target
    // of this one.
    if (manager) manager->lastHitCommands.reset();
}

// ---- drag ----

void ActionBlocks::OnDrag(engine::PointerEventData& e) { pointerPosition_ = e.position; }

void ActionBlocks::Update() {
    if (held_) OnHeld();
}

// Runs each frame of the hold. Once set, dragging stays true even if a later check fails; Release
// clears it and removes the copy in that case.
void ActionBlocks::OnHeld() {
    if (!CheckIsDraggable()) return;
    dragging = true;
    if (CommandManager::instance) CommandManager::instance->isAnyCommandDragging = true;
}

void ActionBlocks::FixedUpdate() {
    if (!dragging) return;
    // Adds up over the physics steps of one drag, so whoever ends the drag has to put it back to 0
    // or the next tap would look like a long hold.
    timeClicked += engine::Time::fixedDeltaTime();
    // For the length of a tap a function block stays where it is, since the press may turn out to
    // mean opening its panel. Other blocks skip this wait.
    if (IsFunctionCall(commandAction) && timeClicked <= kTapTime) {
        isCreateByClick = true;
        return;
    }
    isCreateByClick = false;
    GameObject* copy = createdObject.get();
    if (!copy) return;
    // The copy keeps its place over the palette block until the finger leaves the exact press
    // point; moving it earlier would make it jump on a still finger.
    if (pointerPosition_.x != mouseDownPos.x || pointerPosition_.y != mouseDownPos.y)
        EditorLayout::SetScreenPivot(copy, pointerPosition_);
}

// ---- release ----

void ActionBlocks::OnPointerUp(engine::PointerEventData& e) {
    held_ = false;
    pointerPosition_ = e.position;
    // A release without a pointer drag counts as a tap, and Release uses this to append ordinary
    // blocks.
    tapped_ = !e.dragging;
    // The release belonging to a cancelled drag is used up here, so it cannot place or open
    // anything.
    if (releaseCancelled_) {
        releaseCancelled_ = false;
        return;
    }
    Release();
}

void ActionBlocks::CancelDrag() {
    // Must read held_ before the next line clears it. With no finger down there is no release to
    // come, and so nothing to cancel.
    if (held_) releaseCancelled_ = true;
    held_ = false;
    DiscardCopy();
    dragging = false;
    timeClicked = 0;
    isCreateByClick = false;
}

// Resets the handle along with destroying the copy, so a second call finds nothing and does no
// harm.
void ActionBlocks::DiscardCopy() {
    if (GameObject* copy = createdObject.get()) GameObject::Destroy(copy);
    createdObject.reset();
}

// Places the copy in the panel. AddByKey and the tap branch of Release set lastHitCommands before
// calling this. The copy may be gone afterwards, because a drop nested too deep is refused and its
// copy destroyed.
void ActionBlocks::PutCreatedObjectInContainer() {
    CommandManager* manager = CommandManager::instance;
    GameObject* copy = createdObject.get();
    if (!manager || !copy) return;
    manager->stickToContainer(copy, false, 0);
    manager->RemoveInsertLine();
}

// Acts on the two function blocks; for other commands neither branch matches and nothing opens.
void ActionBlocks::OpenFunctionPanelByTap() {
    CommandManager* manager = CommandManager::instance;
    if (!manager) return;
    auto* tracker = engine::Singleton<PLLogManager>::Instance();
    if (commandAction == CommandActions::FunctionTwo) {
        if (tracker)
            tracker->LogEvent("tap_game_function_open", "panel_type",
                              EditorTelemetry::PanelTypeName(PanelType::FunctionTwo));
        manager->FunctionTwoCommand();
    } else if (commandAction == CommandActions::FunctionOne) {
        if (tracker)
            tracker->LogEvent("tap_game_function_open", "panel_type",
                              EditorTelemetry::PanelTypeName(PanelType::FunctionOne));
        manager->FunctionOneCommand();
    }
}

// Tells the tutorial about the tap and returns true if it was refused. The copy and the drag flags
// are then already cleared, so Release returns at once and the panel stays closed.
bool ActionBlocks::TutorialFunctionTap() {
    if (!EditorTutorial::IsOn()) return false;
    if (!EditorTutorial::Get()->OnEditorEvent(TutorialEvent::FunctionTapped, static_cast<int>(commandAction)).refused)
        return false;
    DiscardCopy();
    isCreateByClick = false;
    dragging = false;
    if (CommandManager::instance) CommandManager::instance->isAnyCommandDragging = false;
    return true;
}

void ActionBlocks::ShowTutorialStepAgainAfterThrow() {
    if (!EditorTutorial::IsOn()) return;
    InGameTutorial* t = EditorTutorial::Get();
    // The event is sent for each kind of block and goes first, so the stage and states read below
    // are those it leaves behind.
    t->OnEditorEvent(TutorialEvent::ReleasedOutside);
    int q = EditorTutorial::StageId();

    if (commandAction != CommandActions::Up) return;
    MicroBehaviourManager* mb = MicroBehaviour();
    if (!mb) return;
    bool empty = MainCount() == 0;
    if (q == 50 && t->levelOneStageOneTutorialState == 1)
        mb->AddTutorialLog(empty ? Tip::InGame_10101_1N_Throw : Tip::InGame_10101_2N_Throw, true);
    else if (q == 87 && t->levelOneStageThreeTutorialState == 1)
        mb->AddTutorialLog(empty ? Tip::InGame_10103_1N_Throw : Tip::InGame_10103_2N_Throw, true);
}

// Decides what the held block becomes, testing in this order: editing closed, over a panel, plain
// tap, quick function tap, thrown away. The order matters: a function block dropped over a panel
// within kTapTime is placed, because the panel test comes before the tap test.
void ActionBlocks::Release() {
    CommandManager* manager = CommandManager::instance;
    if (!manager) return;
    if (!CheckIsDraggable()) {
        // The editor closed while the block was held (a run, a panel or the tutorial's text came
        // up): nothing is placed, and the copy must not stay behind on the screen.
        if (createdObject || dragging) {
            DiscardCopy();
            dragging = false;
            timeClicked = 0;
            isCreateByClick = false;
            manager->isAnyCommandDragging = false;
        }
        return;
    }

    // A function block let go before the first physics step of its hold was held no longer
    // than a tap either: a quick click must open its panel too.
    if (IsFunctionCall(commandAction) && timeClicked <= kTapTime) isCreateByClick = true;

    GameObject* copy = createdObject.get();
    if (copy) {
        // 1. The copy is dropped.
        if (auto* tracker = engine::Singleton<PLLogManager>::Instance())
            tracker->LogEvent("tap_game_dragged_cmd", "cmd_type", EditorTelemetry::CmdTypeName(commandAction));

        // Null outside the tutorial, where RequiredDrop is not asked and the target is Anywhere.
        InGameTutorial* t = EditorTutorial::IsOn() ? EditorTutorial::Get() : nullptr;
        // Counted before the drop, so 0 means this block would be the first in the main panel.
        const int n = MainCount();
        if (t && n == 0 && t->WatchesFirstBlock()) t->TempLoopForTutorial = copy;

        auto* copyAnswer = copy->GetComponent<ActionBlocksAnswer>();
        // Ends the copy's dragged state before its fate is settled, so a placed block does not
        // keep the flag.
        if (copyAnswer) copyAnswer->dragging = false;

        // Either flag is enough to count as a drop on the panel.
        bool overPanel = copyAnswer && (copyAnswer->enterContainer || copyAnswer->firstChildContainer);
        if (overPanel) {
            // May be null: the copy can lie over the panel without having touched a block. The
            // tutorial targets below then count as missed.
            GameObject* touched = manager->lastHitCommands.get();
            // Where the tutorial wants the block: a miss of a script's own target is that
            // script's step, a miss of the other targets is refused.
            const TutorialDropTarget target = t ? t->RequiredDrop(n) : TutorialDropTarget::Anywhere;
            using Target = TutorialDropTarget;
            if (target == Target::OnLoop || target == Target::OnIf) {
                // Example: with target OnLoop, a drop on an If block or on no block is a miss, and
                // a drop on a Loop block goes on to be placed.
                bool missed = !IsBlockOf(touched, target == Target::OnLoop ? CommandActions::Loop : CommandActions::If);
                if (missed) {
                    DiscardCopy();
                    manager->HideFirstBarLine();
                    manager->RemoveInsertLine();
                    // A miss is answered by the script's own step. This branch returns early, past
                    // the shared ending, so it has to clear the drag flags itself.
                    t->OnEditorEvent(TutorialEvent::DropMissed);
                    dragging = false;
                    timeClicked = 0;
                    manager->isAnyCommandDragging = false;
                    return;
                }
            }
            bool refused = (target == Target::InsideLoop && !InsideLoopBlock(touched)) ||
                           (target == Target::OnIfRefused && !IsBlockOf(touched, CommandActions::If));
            // Unlike a miss, a refusal is logged and then runs on to the shared ending, where the
            // drag is closed and the tutorial's state updated.
            if (refused) {
                DiscardCopy();
                manager->RemoveInsertLine();
                manager->HideFirstBarLine();
                if (MicroBehaviourManager* mb = MicroBehaviour()) {
                    CommandManager::PanelAnswers answers = manager->AnswersForRecords();
                    // Positions are logged from 1: position 2 becomes 3, and 0 is left to mean
                    // that no block was touched.
                    int rejectedOrder = touched ? manager->GetCurrentPositionInPanel(touched) + 1 : 0;
                    mb->AddDragCommandLog(false, commandAction, Reason::Tutorial_Put,
                                          touched ? MBPanel::Main : MBPanel::NotInPanel, 0, MBPanel::NotInPanel,
                                          rejectedOrder, &answers.main, &answers.functionOne, &answers.functionTwo);
                }
            } else {
                // The use is taken first: a drop the panel refuses (too deep) gives it back.
                if (commandAction != CommandActions::FunctionOne) SetCountLimit(countLimit - 1);
                // FunctionOne is placed without using up a count; the other commands have given
                // one up by now.
                PutCreatedObjectInContainer();
            }
        } else if (tapped_ && !IsFunctionCall(commandAction) && !EditorTutorial::IsOn()) {
            // A tap on a palette block adds it at the end of the open panel, as a drop there would.
            manager->lastHitCommands.reset();
            SetCountLimit(countLimit - 1);
            PutCreatedObjectInContainer();
        } else if (isCreateByClick) {
            // A tap on a function block opens its panel; the copy goes.
            if (TutorialFunctionTap()) return;
            // Reached when the tutorial is off or did not refuse the tap. The copy is dropped
            // afterwards, because the tap opens a panel and places no block.
            OpenFunctionPanelByTap();
            DiscardCopy();
        } else {
            // Thrown away.
            if (MicroBehaviourManager* mb = MicroBehaviour()) {
                // Thrown blocks are logged with the panels as they stand, since this drop changes
                // none of them.
                CommandManager::PanelAnswers answers = manager->AnswersForRecords();
                mb->AddDragCommandLog(false, commandAction, MBPanel::NotInPanel, 0, &answers.main,
                                      &answers.functionOne, &answers.functionTwo);
            }
            DiscardCopy();
            manager->RemoveInsertLine();
            manager->HideFirstBarLine();
            ShowTutorialStepAgainAfterThrow();
        }
        // Lets go of the handle without destroying the object. A placed copy now belongs to the
        // panel, and a handle kept here would let a later DiscardCopy destroy it.
        createdObject.reset();
    } else if (isCreateByClick) {
        // 2. A tap without a copy (the tutorial held it back).
        if (TutorialFunctionTap()) return;
        // No copy has to be removed here; the rest of the ending is shared with the other
        // outcomes.
        OpenFunctionPanelByTap();
    }

    // 3. The drag ends.
    dragging = false;
    timeClicked = 0;
    manager->RemoveInsertLine();
    manager->isAnyCommandDragging = false;
    // Cleared after placing, because the drop above still reads the touched block.
    manager->lastHitCommands.reset();
    manager->SetStartButton();
    if (InGameTutorial* t = EditorTutorial::Get()) t->UpdateTutorialState();
    if (auto* audio = engine::Singleton<AudioManager>::Instance()) audio->PlayReleaseCommand();
}

// ---- the keyboard ----

GameObject* ActionBlocks::AddByKey(GameObject* insertionPoint, bool atStart) {
    // Adds the block without a pointer and returns it, or null if nothing was placed.
    // insertionPoint takes the role of the block a drag would have touched.
    CommandManager* manager = CommandManager::instance;
    GameObject* prefab = dragBlockPrefab.get();
    GameObject* self = gameObject();
    // Refused while this entry is being taken, since both ways share createdObject, and throughout
    // the tutorial, whose steps are driven by the pointer methods.
    if (!manager || !prefab || !self->parent() || IsTaking() || EditorTutorial::IsOn()) return nullptr;
    bool allowed = CheckIsDraggable();
    MicroBehaviorLogGetCommand();
    if (!allowed) return nullptr;

    GameObject* copy = GameObject::Instantiate(prefab, self->parent());
    copy->name = prefab->name + "(Clone)";
    // PutCreatedObjectInContainer takes its block from this handle, so it must be set first.
    createdObject = copy;
    if (auto* tracker = engine::Singleton<PLLogManager>::Instance())
        tracker->LogEvent("tap_game_dragged_cmd", "cmd_type", EditorTelemetry::CmdTypeName(commandAction));
    manager->lastHitCommands = insertionPoint;
    // A start position is marked by the first bar line, which has to be up while the block is
    // placed and is hidden again below.
    if (atStart) manager->ShowFirstBarLine();
    if (commandAction != CommandActions::FunctionOne) SetCountLimit(countLimit - 1);
    // A second handle, because createdObject is reset before the result is known. It gives null
    // once the object is destroyed.
    engine::Ref<GameObject> placed(copy);
    PutCreatedObjectInContainer();
    createdObject.reset();
    manager->HideFirstBarLine();
    manager->lastHitCommands.reset();
    manager->SetStartButton();
    if (auto* audio = engine::Singleton<AudioManager>::Instance()) audio->PlayReleaseCommand();
    // A drop refused for nesting destroyed the copy (and gave its use back).
    GameObject* block = placed.get();
    // Surviving is not enough: the block must also stand in a block list, otherwise the caller
    // gets null.
    return block && manager->IsBlockList(block->parent()) ? block : nullptr;
}

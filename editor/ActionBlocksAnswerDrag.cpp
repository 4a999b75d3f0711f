#include "editor/ActionBlocksAnswer.h"

#include "editor/CommandManager.h"
#include "editor/EditingGate.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTutorial.h"
#include "engine/Physics.h"
#include "engine/Singleton.h"
#include "engine/UIGeometry.h"
#include "engine/UIScrollRect.h"
#include "shell/AudioManager.h"
#include "telemetry/MicroBehaviourManager.h"
#include "tutorial/InGameTutorial.h"

#include <cmath>

using engine::GameObject;
using engine::Vector2;
using MBPanel = MicroBehaviourEnum::Panel;

namespace {

constexpr engine::Vector3 kDraggedTouchCentre{-230, 65, 0};
constexpr engine::Vector3 kDraggedTouchSize{425, 10, 250};

// A locked block only moves up and down, a little right of where it stood. The offsets are in
// world units of the interface camera's plane, which holds this many canvas units per unit.
constexpr float kCanvasUnitsPerWorldUnit = 100;
constexpr float kLockedOffsetInPanel = 0.15f;
constexpr float kLockedOffsetTwoLevels = 0.62f;
constexpr float kLockedOffsetOneLevel = 0.5f;

MicroBehaviourManager* MicroBehaviour() { return engine::Singleton<MicroBehaviourManager>::Instance(); }

void LogAcceptedDrag(bool isGetCommand, CommandActions command, MBPanel panel, int order) {
    CommandManager* manager = CommandManager::instance;
    MicroBehaviourManager* mb = MicroBehaviour();
    if (!manager || !mb) return;
    CommandManager::PanelAnswers answers = manager->AnswersForRecords();
    mb->AddDragCommandLog(isGetCommand, command, panel, order, &answers.main, &answers.functionOne,
                          &answers.functionTwo);
}

}  // namespace

// ---- may the block be moved ----

bool ActionBlocksAnswer::CheckIsDraggable() {
    bool allowed = CommandManager::instance && EditingGate::IsEditingOpen();
    if (EditorTutorial::IsOn()) allowed = TutorialAllowsMoving() && allowed;
    return allowed;
}

bool ActionBlocksAnswer::TutorialAllowsMoving() {
    InGameTutorial* t = EditorTutorial::Get();
    const bool ok = t->MayMove(commandAction, lastindex);
    // The reorder step of stage 97 watches the one block it lets move.
    if (ok && EditorTutorial::LevelKey() == 1 && EditorTutorial::StageId() == 97 &&
        t->levelOneStageThirteenTutorialState == 1)
        t->TempGameObjectToCheck = gameObject();
    return ok;
}

void ActionBlocksAnswer::AddMicroBehaviorOnMouseDown() {
    if (!EditorTutorial::IsOn()) return;
    if (EditorTutorial::StageId() == 86 && commandAction == CommandActions::Down &&
        EditorTutorial::Get()->levelOneStageTwoTutorialState <= 3)
        if (MicroBehaviourManager* mb = MicroBehaviour()) mb->AddTutorialLog(MicroBehaviourEnum::Tutorial::InGame_10102_1S_Get, true);
}

// ---- press ----

void ActionBlocksAnswer::OnPointerDown(engine::PointerEventData& e) {
    CommandManager* manager = CommandManager::instance;
    GameObject* self = gameObject();
    held_ = true;
    taken_ = false;
    pointerPosition_ = e.position;
    if (!manager) return;

    // 1-2. Where it stands, and the record of the taking (made whether or not it may move).
    lastindex = self->transform.GetSiblingIndex();
    LogAcceptedDrag(true, commandAction, static_cast<MBPanel>(manager->GetCurrentPanelInMicroBehaviorEquivalent()),
                    manager->GetCurrentPositionInPanel(self));
    AddMicroBehaviorOnMouseDown();

    // 3.
    if (!CheckIsDraggable()) return;

    // 4. Tutorial hands.
    if (EditorTutorial::IsOn()) {
        InGameTutorial* t = EditorTutorial::Get();
        int q = EditorTutorial::StageId();
        int key = EditorTutorial::LevelKey();
        if (q == 6 || (key == 1 && q == 86) || (key == 2 && q == 156) ||
            (key == 1 && q == 97 && t->levelOneStageThirteenTutorialState == 1))
            SetActive(t->levelOneTutorialHand, false);
    }

    // 5.
    enterContainer = true;
    firstChildContainer = false;
    blockClick = true;

    // 6. Held by its bottom-right corner, at full width, touching with a strip along its top.
    EditorLayout::SetAnchorsAndPivotKeepingPlace(self, {1, 0});
    EditorLayout::SetWidth(self, CommandManager::kBlockWidthRoot);
    if (auto* volume = GetComponent<engine::Collider>()) {
        volume->center = kDraggedTouchCentre;
        volume->size = kDraggedTouchSize;
    }

    // 7. Out of its list, drawn above the panels.
    GameObject* parent = self->parent();
    lastChildIndex = lastindex;
    lastParent = parent;
    manager->lastHitCommands.reset();
    if (GameObject* palette = manager->buttonsContainer.get()) EditorLayout::ReparentKeepingScreenPlace(self, palette);
    taken_ = true;

    // 8. The fixed horizontal place of a locked block, by how deep it stood.
    float offset = 0;
    const int depth = CommandManager::ListDepth(parent);
    if (manager->IsPanel(parent)) offset = kLockedOffsetInPanel;
    else if (depth >= 2) offset = kLockedOffsetTwoLevels;
    else if (depth == 1) offset = kLockedOffsetOneLevel;
    originalXPosInMainPanel = EditorLayout::ScreenPivot(self).x +
                              offset * kCanvasUnitsPerWorldUnit * engine::UI::ScaleFactor(self);

    // 9.
    FollowPointer(e.position);
    if (isLocked) AdjustTubeLock(BlockParent::RootParent);

    // 10.
    if (auto* audio = engine::Singleton<AudioManager>::Instance()) audio->PlayClickCommand();
}

void ActionBlocksAnswer::FollowPointer(Vector2 screen) {
    if (isLocked) screen.x = originalXPosInMainPanel;
    EditorLayout::SetScreenPivot(gameObject(), screen);
}

// ---- drag ----

void ActionBlocksAnswer::OnDrag(engine::PointerEventData& e) { pointerPosition_ = e.position; }

void ActionBlocksAnswer::Update() {
    if (!held_ || !blockClick || !CheckIsDraggable()) return;
    dragging = true;
    if (CommandManager::instance) CommandManager::instance->isAnyCommandDragging = true;
}

void ActionBlocksAnswer::FixedUpdate() {
    if (blockClick && dragging) FollowPointer(pointerPosition_);
}

// ---- release ----

void ActionBlocksAnswer::PutBack() {
    CommandManager* manager = CommandManager::instance;
    GameObject* self = gameObject();
    GameObject* home = lastParent.get();
    if (!manager || !home) return;
    self->transform.SetParent(&home->transform, false);
    self->transform.SetSiblingIndex(std::min(lastChildIndex, home->transform.childCount() - 1));
    manager->ResetCommandToOldPosition(self);
}

void ActionBlocksAnswer::CancelDrag() {
    dragging = false;
    blockClick = false;
    if (!taken_) return;
    taken_ = false;
    enterContainer = firstChildContainer = false;
    GameObject* self = gameObject();
    if (lastParent && CommandManager::instance) {
        PutBack();
    } else {
        // Nowhere to go back to: it must not stay on the screen.
        self->transform.SetParent(nullptr, false);
        GameObject::Destroy(self);
    }
}

void ActionBlocksAnswer::OnPointerUp(engine::PointerEventData& e) {
    CommandManager* manager = CommandManager::instance;
    held_ = false;
    pointerPosition_ = e.position;
    bool wasTaken = taken_;
    taken_ = false;
    // 1.
    dragging = false;
    blockClick = false;
    if (!manager) return;
    manager->isAnyCommandDragging = false;
    if (!wasTaken) return;  // the press did not take it: nothing to drop

    GameObject* self = gameObject();
    if (!CheckIsDraggable()) {
        // 2. The editor closed while the block was held: it goes back where it was rather than
        // staying outside every panel.
        PutBack();
        return;
    }

    if (!e.dragging) {
        // Let go where it was pressed (a tap, or held still): it stays where it was.
        PutBack();
    } else if (enterContainer || firstChildContainer) {
        // 3.
        manager->stickToContainer(self, true, lastindex);
    } else if (isLocked || (EditorTutorial::IsOn() && EditorTutorial::Get()->MovedBlockStaysInPanel())) {
        // 4. Locked, or the tutorial keeps it in the panel.
        PutBack();
    } else if (!IsLoopOrIf(commandAction)) {
        // 5. Thrown away.
        self->transform.SetParent(nullptr, false);
        manager->FindAndAddCommandLimit(commandAction);
        GameObject::Destroy(self);
        LogAcceptedDrag(false, commandAction, MBPanel::NotInPanel, 0);
    } else {
        // 6. A Loop or If thrown away keeps its locked blocks in the panel.
        CommandActions command = commandAction;
        manager->CheckForLockedBlock(self, true);
        manager->FindAndAddCommandLimit(command);
    }

    // 7.
    manager->RemoveInsertLine();
    manager->HideFirstBarLine();
    manager->lastHitCommands.reset();
    manager->SetStartButton();
    if (InGameTutorial* t = EditorTutorial::Get()) t->UpdateTutorialState();
    if (auto* audio = engine::Singleton<AudioManager>::Instance()) audio->PlayReleaseCommand();
}

// ---- panel areas ----

void ActionBlocksAnswer::OnTriggerEnter(engine::Collider& other) {
    CommandManager* manager = CommandManager::instance;
    GameObject* touched = other.gameObject();
    if (!dragging || !manager || !touched) return;
    if (other.layer() != CommandManager::kPanelAreaLayer && other.layer() != CommandManager::kPlacedBlockLayer)
        return;
    // What the dragged block carries along is never a place to drop it.
    if (EditorLayout::IsSelfOrDescendant(touched, gameObject())) return;

    if (CommandManager::IsPanelArea(touched)) {
        enterContainer = true;
    } else if (CommandManager::IsTopZone(touched)) {
        firstChildContainer = true;
        engine::ScrollRect* scroll = manager->GetCurrentScrollRect();
        float v = scroll ? scroll->verticalNormalizedPosition() : 1.0f;
        if (std::fabs(v - 1.0f) < 0.01f || std::fabs(v) < 0.01f) manager->ShowFirstBarLine();
        manager->RemoveInsertLine();
    } else if (manager->IsInsertionPoint(touched)) {
        manager->InsertObjectInTheMiddle(touched);
    }
}

void ActionBlocksAnswer::OnTriggerExit(engine::Collider& other) {
    CommandManager* manager = CommandManager::instance;
    GameObject* touched = other.gameObject();
    if (!dragging || !manager || !touched) return;
    if (other.layer() != CommandManager::kPanelAreaLayer && other.layer() != CommandManager::kPlacedBlockLayer)
        return;
    if (EditorLayout::IsSelfOrDescendant(touched, gameObject())) return;
    if (CommandManager::IsPanelArea(touched)) {
        enterContainer = false;
        manager->UpdateLastHitCommands(nullptr);
    } else if (CommandManager::IsTopZone(touched)) {
        firstChildContainer = false;
        manager->HideFirstBarLine();
    }
}

bool ActionBlocksAnswer::RemoveByKey() {
    CommandManager* manager = CommandManager::instance;
    if (!manager || isLocked || held_ || taken_ || EditorTutorial::IsOn() || !EditingGate::IsEditingOpen()) return false;
    GameObject* self = gameObject();
    if (!manager->IsBlockList(self->parent())) return false;
    CommandActions command = commandAction;
    if (!IsLoopOrIf(command)) {
        self->transform.SetParent(nullptr, false);
        manager->FindAndAddCommandLimit(command);
        GameObject::Destroy(self);
        LogAcceptedDrag(false, command, MBPanel::NotInPanel, 0);
    } else {
        manager->CheckForLockedBlock(self, true);
        manager->FindAndAddCommandLimit(command);
    }
    manager->lastHitCommands.reset();
    manager->FixLoopCommand();
    manager->FixCommandsPosition();
    manager->SetStartButton();
    if (auto* audio = engine::Singleton<AudioManager>::Instance()) audio->PlayReleaseCommand();
    return true;
}

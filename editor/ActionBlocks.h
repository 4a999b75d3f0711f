#pragma once

#include "model/CommandTypes.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "telemetry/MicroBehaviourManager.h"
#include "engine/UIGraphics.h"

// A block of the palette. It never moves itself: taking it makes a copy of dragBlockPrefab that
// is dropped into a panel. It keeps the remaining number of uses of its command.
class ActionBlocks : public engine::Component {
public:
    // The count an unlimited command keeps (and every block has before a stage sets it).
    static constexpr int kUnlimitedCount = 999;

    CommandActions commandAction = CommandActions::Forward;
    bool isLightUp = false;

    engine::Ref<engine::GameObject> dragBlockPrefab;   // the placed-block template a press copies
    engine::Ref<engine::GameObject> commandLimitObjet; // the badge with the remaining count
    engine::Ref<engine::Label> commandLimit;           // the number on the badge

    bool dragging = false;
    engine::Ref<engine::GameObject> createdObject;  // the copy being dragged
    float timeClicked = 0;                          // seconds held since the drag began
    bool isCreateByClick = false;                   // the press counts as a tap (function blocks)
    int countLimit = kUnlimitedCount;               // remaining uses
    // The stage's limit for this command (kUnlimitedCount when none): the count never rises above it.
    int stageLimit = kUnlimitedCount;
    engine::Vector3 mouseDownPos;

    // A limit as a stage definition gives it: -1 (no limit) or a count; any other negative
    // number is a fault of the definition and allows nothing (0).
    static int ReadStageLimit(int limit);
    // The stage's limit for this command (-1 = unlimited): the count starts there and never
    // rises above it. Function calls ignore it.
    void SetStageLimit(int limit);
    // The remaining uses (-1 = unlimited; below 0 is 0). Function calls ignore it. An unlimited
    // count hides the badge for good.
    void SetCountLimit(int count);
    // One use given back, up to the stage's limit; function calls keep their count.
    void AddCountToLimit();
    // One use taken, down to 0; only FunctionOne keeps its count.
    void DeductCountToLimit();

    void RemapReferences(const engine::CloneMap& map) override;

    // ---- taking the block: press, drag and release (ActionBlocksDrag.cpp) ----

    // A function block held no longer than this counts as a tap that opens its panel.
    static constexpr float kTapTime = 0.2f;

    // Why the last press was refused.
    MicroBehaviourEnum::RejectedReason rejectedReason = MicroBehaviourEnum::RejectedReason::None;

    // Whether a press may take the block now; sets rejectedReason.
    bool CheckIsDraggable();
    void MicroBehaviorLogGetCommand();
    // Hands the dragged copy to the command manager where the insertion line shows.
    void PutCreatedObjectInContainer();
    // Ends a take in progress without placing anything (the stage starts over under the
    // finger): the copy goes, and letting go afterwards does nothing.
    void CancelDrag();
    // The keyboard's way of adding the block: a copy goes where a drop onto insertionPoint (a
    // placed block, a Loop's or If's header or bottom edge; none: the end of the open panel)
    // would put it, or first in the open panel with atStart. Refused as a press would be (used
    // up, editor closed, a call inside a function panel) and while a tutorial runs. Returns the
    // placed block, or nullptr.
    engine::GameObject* AddByKey(engine::GameObject* insertionPoint, bool atStart);
    // The block is pressed, or its copy is out.
    bool IsTaking() const { return held_ || dragging || createdObject; }

    bool receivesPointer() const override { return true; }
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void Update() override;
    void FixedUpdate() override;

private:
    void WriteBadge();

    // ---- taking the block (ActionBlocksDrag.cpp) ----
    bool TutorialAllowsTaking();
    void OnHeld();
    void Release();
    void OpenFunctionPanelByTap();
    // The tap on a function block in the tutorial of question 206; true when it ends the release.
    bool TutorialFunctionTap();
    void ShowTutorialStepAgainAfterThrow();
    void DiscardCopy();
    bool held_ = false;               // the pointer is down on the block
    bool releaseCancelled_ = false;   // the take was ended under the finger: its release is ignored
    bool tapped_ = false;             // the last release came without the pointer having moved
    engine::Vector2 pointerPosition_;  // where the pointer is, in screen pixels
};

#pragma once

#include "model/CommandTypes.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/UIGraphics.h"

#include <string>

// A block placed in a panel (main panel, a function panel, or inside a Loop or If block).
// A Loop or If block carries a LoopActionBlock or IfActionBlock on the same object.
class ActionBlocksAnswer : public engine::Component {
public:
    // Lock tube width beside a locked block, by nesting level.
    static constexpr float kTubeWidthRoot = 140;
    static constexpr float kTubeWidthOneLoopOrIf = 173;
    static constexpr float kTubeWidthTwoLoopOrIf = 190;

    CommandActions commandAction = CommandActions::Forward;
    bool isLightUp = false;  // highlighted by the runner

    // Decorations: insertion line, running arrow, lock pictures, the lock tube beside a locked block.
    engine::Ref<engine::GameObject> line;
    engine::Ref<engine::GameObject> arrowHighlight;
    engine::Ref<engine::GameObject> lockImage;
    engine::Ref<engine::GameObject> chainLockImage;
    engine::Ref<engine::GameObject> tubeLock;
    engine::Ref<engine::GameObject> mishapMark;  // shown while the block is the one a run went wrong at

    // Appearance: sprite names of the button and the command picture, and where they are shown.
    std::string buttonSprite;
    std::string actionSprite;
    engine::Ref<engine::Image> actionImage;
    engine::Ref<engine::Label> actionText;

    bool isLocked = false;  // the stage locked the block: it only moves up and down

    // Where the block stood when it was pressed.
    int lastChildIndex = 0;
    engine::Ref<engine::GameObject> lastParent;
    int lastindex = 0;

    bool blockClick = false;
    float originalXPosInMainPanel = 0;
    bool dragging = false;
    bool enterContainer = false;       // over a panel's content area
    bool firstChildContainer = false;  // over the zone before the first block of a panel

    // Stores the lock and shows the lock tube's parent exactly when locked.
    void UpdateIsLocked(bool value);
    bool GetIsLockedValue() const { return isLocked; }
    // Sets the lock tube's width for the nesting level; its height stays.
    void AdjustTubeLock(BlockParent parent);

    // How deep the block stands now: the number of Loop and If blocks around it (at most TwoLoopOrIf).
    BlockParent GetBlockParent() const;

    void RemapReferences(const engine::CloneMap& map) override;

    // ---- moving the block: press, drag, release and the panel areas (ActionBlocksAnswerDrag.cpp) ----

    // Whether the block may be taken or moved now.
    bool CheckIsDraggable();
    void AddMicroBehaviorOnMouseDown();

    bool receivesPointer() const override { return true; }
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Update() override;
    void FixedUpdate() override;

    // Puts the block's pivot on the screen point; a locked block keeps its fixed x.
    void FollowPointer(engine::Vector2 screen);

    // The block is held out of its list.
    bool IsTaken() const { return taken_; }
    // The keyboard's delete: the block goes as if thrown away (a Loop or If keeps its locked
    // blocks in the panel). A locked block stays; so does every block while the editor is closed.
    bool RemoveByKey();
    // Ends a move in progress (the stage starts over under the finger): the block goes back
    // where it was, and letting go afterwards does nothing.
    void CancelDrag();

private:
    bool TutorialAllowsMoving();
    void PutBack();
    bool held_ = false;               // the pointer is down on the block
    bool taken_ = false;              // the press took the block out of its panel
    engine::Vector2 pointerPosition_;  // where the pointer is, in screen pixels
};

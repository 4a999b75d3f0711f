#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

#include "engine/UIGraphics.h"

#include <string>

struct TutorialLoopLocks;

// The loop part of a Loop block; it sits on the same object as the block's ActionBlocksAnswer.
// The blocks it repeats are the children of loopChildParent, in order.
class LoopActionBlock : public engine::Component {
public:
    engine::Ref<engine::GameObject> loopItems;        // the block's body
    engine::Ref<engine::GameObject> loopChildParent;  // holds the blocks inside
    int loopCount = 1;                                // a LoopTypeEnum value
    engine::Ref<engine::Label> loopNumber;            // the shown count

    engine::Ref<engine::GameObject> loopButtonsContainer;        // the loop-count list
    engine::Ref<engine::GameObject> loopButtonsContainerParent;  // the list's home inside the block
    engine::Ref<engine::GameObject> bottomLine;                  // the closing bar
    engine::Ref<engine::GameObject> loopNumberLock;              // the lock picture over the count
    bool isLoopNumberLock = false;
    // During a run: which pass the loop is on ("2/4"), on a badge shown only meanwhile.
    engine::Ref<engine::GameObject> loopPassBadge;
    engine::Ref<engine::Label> loopPass;

    // 1..5 and 999 stay, anything else becomes 1.
    static int GetLoopCountByTypeEnum(int value);

    // Stores the lock and shows the lock picture exactly when locked.
    void SetIsLocked(bool value);

    void RemapReferences(const engine::CloneMap& map) override;
    // A block removed while its list is open (the stage restarts under it) takes the list and
    // the backdrop with it, so that the editor does not stay closed.
    void OnDestroy() override;

    // ---- choosing the count (LoopActionBlockChooser.cpp) ----

    // The top padding of the list's grid (the scene lays the buttons out with it).
    static constexpr float kListTopOffset = 105;

    // Tutorial holds on closing the list.
    bool levelOneStageEighteenLock = true;
    bool levelTwoStageNineLock = true;
    // Both locks, for the tutorial's rules that read and set them.
    TutorialLoopLocks TutorialLocks();
    // The open list was moved to lie wholly on the screen.
    bool needToAdjustContainer = false;

    // "1" ... "5", "∞" for 999.
    static std::string LoopCountText(int count);
    // The stage's preset count, through the same path as a choice.
    void PresetLoopCount(int count);
    // A choice from the list's buttons.
    void SetLoopCount(int chosenLoopCount);
    // The tap on the count.
    void OpenLoopCounterPanel();
    void CloseLoopCounterPanel();

private:
    engine::Vector2 homePosition_;  // where the list stood in its block before it opened
};

/*
 * Answers whether blocks may be edited at this moment, reading the state of other singletons
 * afresh on each call and returning at the first one that forbids it. Without a CommandManager
 * editing is closed; the other singletons forbid nothing when absent.
 */
#include "editor/EditingGate.h"

#include "collab/MultiplayerManager.h"
#include "editor/CommandManager.h"
#include "progression/StageResult.h"
#include "tutorial/InGameTutorial.h"

bool EditingGate::IsTutorialOverlayShown() {
    InGameTutorial* tutorial = InGameTutorial::instance;
    if (!tutorial) return false;
    engine::Image* overlay = tutorial->overlayImage.get();
    return overlay && overlay->gameObject()->activeInHierarchy();
}

bool EditingGate::IsEditingOpen() {
    CommandManager* manager = CommandManager::instance;
    if (!manager) return false;
    // The flag is true when idle, so false closes editing.
    if (!manager->areCommandsRunning) return false;  // a program runs
    if (manager->loopContainerOpen || manager->ifContainerOpen) return false;
    if (StageResult::instance && StageResult::instance->leaveRoomOpen) return false;
    if (MultiplayerManager* collab = MultiplayerManager::instance) {
        if (collab->IsReconnectingPanelShown()) return false;
        if (collab->GetIsPauseOverlayOpen() || collab->GetIsObserverOpen()) return false;
    }
    return !IsTutorialOverlayShown();
}

#include "collab/MultiplayerManager.h"

#include "model/GameDataCtx.h"
#include "editor/CommandManager.h"
#include "engine/Singleton.h"
#include "engine/UISelectable.h"
#include "net/AccountManager.h"
#include "tutorial/InGameTutorial.h"

using engine::GameObject;
using engine::Ref;

void MultiplayerManager::Awake() { instance = this; }

void MultiplayerManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MultiplayerManager::SetInteractable(const Ref<GameObject>& button, bool interactable) {
    if (!button) return;
    if (auto* b = button->GetComponent<engine::Button>()) b->interactable = interactable;
}

void MultiplayerManager::RunCommands(bool isStop) {
    // Whether the press starts or stops a run is the runner's own state.
    if (CommandManager::instance) CommandManager::instance->RunCommands();
}

void MultiplayerManager::SetCorrectStartButton() {
    CommandManager* cm = CommandManager::instance;
    const bool hasCommands = cm && !CommandManager::GetBlocks(cm->mainPanel.get()).empty();
    // No way of enabling the single run button passes over the editor's limits.
    const bool fitsLimits = !cm || cm->ProgramFitsLimits();
    if (!hasCommands) {
        SetActive(runButtonSingle, false);
        SetActive(runButtonCollab, false);
    } else if (GameDataCtx::isSinglePlayer) {
        SetActive(runButtonSingle, true);
        bool enabled = true;
        if (InGameTutorial::IsTutorialOn() && InGameTutorial::instance)
            enabled = InGameTutorial::instance->RunButtonEnabled(true, CommandManager::CountCommands(cm->mainPanel.get()));
        SetInteractable(runButtonSingle, enabled && fitsLimits);
        ShowSingleButtonDimmed(!fitsLimits);
        SetActive(runButtonCollab, false);
    } else {
        SetActive(runButtonSingle, false);
        SetActive(runButtonCollab, true);
    }
    auto* account = engine::Singleton<AccountManager>::Instance();
    if (account && account->RoomId() != "null" && fitsLimits) SetInteractable(runButtonSingle, true);
}

void MultiplayerManager::ChangeSingleButton(bool isEnabled) {
    auto* account = engine::Singleton<AccountManager>::Instance();
    InGameTutorial* tutorial = InGameTutorial::instance;
    if (InGameTutorial::IsTutorialOn() && tutorial && account &&
        account->ChosenStageId() == kRunButtonTutorialStage && tutorial->GetTutorialState() <= 8) {
        SetInteractable(runButtonSingle, false);
        return;
    }
    SetInteractable(runButtonSingle, isEnabled);
    ShowSingleButtonDimmed(!isEnabled);
}

void MultiplayerManager::ShowSingleButtonDimmed(bool dimmed) {
    const float alpha = dimmed ? kDisabledRunButtonAlpha : 1.0f;
    if (singleRunButtonText) singleRunButtonText->color = engine::Color(1, 1, 1, alpha);
    if (singleRunButtonImage) singleRunButtonImage->color = engine::Color(1, 1, 1, alpha);
}

void MultiplayerManager::PutPlayerCases(bool putToWaitingRoom) { isPlayerCasesInWaitingRoom = putToWaitingRoom; }

void MultiplayerManager::OnClickTryAgainButton() {
    if (CommandManager::instance) CommandManager::instance->ShowCanvasObjects();
}

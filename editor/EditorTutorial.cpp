/*
 * Reads the tutorial's static members or the account singleton afresh on each call and keeps no
 * copy; a missing account gives stage 0 and level key -1.
 */
#include "editor/EditorTutorial.h"

#include "model/GameDataCtx.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "tutorial/InGameTutorial.h"

// Callers such as OpenConditionPanel use Get() without a null check once this is true.
bool EditorTutorial::IsOn() { return InGameTutorial::IsTutorialOn() && InGameTutorial::instance != nullptr; }

InGameTutorial* EditorTutorial::Get() { return InGameTutorial::instance; }

int EditorTutorial::StageId() {
    auto* account = engine::Singleton<AccountManager>::Instance();
    return account ? account->ChosenStageId() : 0;
}

int EditorTutorial::LevelKey() {
    auto* account = engine::Singleton<AccountManager>::Instance();
    return account ? account->ChosenLevelKey() : -1;
}

int EditorTutorial::State() { return InGameTutorial::instance ? InGameTutorial::instance->tutorialState : 0; }

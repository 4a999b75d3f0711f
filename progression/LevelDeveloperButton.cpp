/*
 * Shows one question's name and, on a tap, stores the question as the account's chosen stage, then
 * loads the game scene in developer mode.
 */
#include "progression/LevelDeveloperButton.h"

#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "progression/SelectionScreens.h"

void LevelDeveloperButton::SetButtonData(int id, const std::string& name) {
    questionId = id;
    if (questionName) questionName->text = name;
}

void LevelDeveloperButton::GoToGame() {
    // The id only decides about the log line: 150 passes silently, 151 is logged, and both are
    // played the same way.
    if (questionId > kLastSinglePlayerId)
        QVLOG_Normal("question " + std::to_string(questionId) +
                         " is a collaborative one; without a room it is played single-player",
                     Log::Category::GUI);
    GameDataCtx::isSinglePlayer = true;
    if (auto* account = engine::Singleton<AccountManager>::Instance()) {
        account->SetChosenStageId(questionId);
        account->SetChosenStageNum(0);
        account->SetPlayerNumber(0);
        account->SetRoomId("null");
    }
    SelectionScreens::ShowLoading();
    // LevelMapManager::GoToGame sets this back to false for ordinary play.
    GameDataCtx::isDeveloperMode = true;
    engine::SceneManager::LoadScene(SelectionScreens::GameScene);
}

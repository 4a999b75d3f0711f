#include "telemetry/MicroBehaviourManager.h"

#include "telemetry/LogableClass.h"

using Quorvane::LogableClass;

void MicroBehaviourManager::Awake() { ResetInProgressMicroBehaviourLog(); }

// Rows an interrupted run left in progress go back to "not yet sent". The rows live in the
// event-log database, which this build does not have yet: nothing is reset, and the log says so.
bool MicroBehaviourManager::ResetInProgressMicroBehaviourLog() {
    std::lock_guard<std::mutex> lock(lockObj);
    LogableClass::QVLOG_Normal("ResetInProgressMicroBehaviourLog : nothing reset, there is no event-log database",
                               LogCategory::System);
    return false;
}

void MicroBehaviourManager::AddViewSplashLog() { Record({LogType::ViewSplash}); }
void MicroBehaviourManager::AddClickLoginLog() { Record({LogType::ClickLogin}); }
void MicroBehaviourManager::AddClickLoginGoBtnLog() { Record({LogType::ClickLoginGoBtn}); }
void MicroBehaviourManager::AddClickLoginCrossBtnLog() { Record({LogType::ClickLoginCrossBtn}); }
void MicroBehaviourManager::AddViewLoginErrorLog() { Record({LogType::ViewLoginError}); }
void MicroBehaviourManager::AddClickLevelListLog() { Record({LogType::ClickLevelList}); }
void MicroBehaviourManager::AddClickPlayWithFriendsLog() { Record({LogType::ClickPlayWithFriends}); }
void MicroBehaviourManager::AddClickSettingLog() { Record({LogType::ClickSetting}); }
void MicroBehaviourManager::AddClickSettingMusicLog() { Record({LogType::ClickSettingMusic}); }
void MicroBehaviourManager::AddClickSettingSoundLog() { Record({LogType::ClickSettingSound}); }
void MicroBehaviourManager::AddClickSettingLogoutLog() { Record({LogType::ClickSettingLogout}); }
void MicroBehaviourManager::AddClickSettingCrossBtnLog() { Record({LogType::ClickSettingCrossBtn}); }
void MicroBehaviourManager::AddClickSettingLanguageLog() { Record({LogType::ClickSettingLanguage}); }

void MicroBehaviourManager::AddSelectLevelLog(bool, int, const std::string&) { Record({LogType::SelectLevel}); }
void MicroBehaviourManager::AddSelectStageLog(bool, int, const std::string&, int, const std::string&) {
    Record({LogType::SelectStage});
}
void MicroBehaviourManager::AddSelectQuestionLog(int, const std::string&, int, const std::string&, int,
                                                 const std::string&) {
    Record({LogType::SelectQuestion});
}
void MicroBehaviourManager::AddPlayQuestionLog(int, const std::string&, int, const std::string&, int,
                                               const std::string&) {
    Record({LogType::PlayQuestion});
}
void MicroBehaviourManager::AddCancelSelectQuestionLog(int, const std::string&, int, const std::string&, int,
                                                       const std::string&) {
    Record({LogType::CancelSelectQuestion});
}
void MicroBehaviourManager::AddViewResultPanelLog(int, const std::string&, int, const std::string&, int,
                                                  const std::string&) {
    Record({LogType::ViewResultPanel});
}
void MicroBehaviourManager::AddClickResultPanelDifficultyLog(int, const std::string&, int, const std::string&, int,
                                                             const std::string&) {
    Record({LogType::ResultPanelDifficulty});
}
void MicroBehaviourManager::AddClickResultPanelMainMenuLog(int, const std::string&, int, const std::string&, int,
                                                           const std::string&) {
    Record({LogType::ResultPanelMainMenuBtn});
}
void MicroBehaviourManager::AddClickResultPanelRestartBtnLog(int, const std::string&, int, const std::string&, int,
                                                             const std::string&) {
    Record({LogType::ResultPanelRestartBtn});
}
void MicroBehaviourManager::AddClickResultPanelNextBtnLog(int, const std::string&, int, const std::string&, int,
                                                          const std::string&) {
    Record({LogType::ResultPanelNextBtn});
}

void MicroBehaviourManager::AddTutorialLog(Enum::Tutorial, bool isNeedInGameDetailsLog) {
    Record({LogType::Tutorial, isNeedInGameDetailsLog});
}

void MicroBehaviourManager::AddDragCommandLog(bool, CommandActions, Enum::Panel, int, Answers, Answers, Answers) {
    Record({LogType::AcceptedDragCommand});
}
void MicroBehaviourManager::AddDragCommandLog(bool, CommandActions, Enum::RejectedReason, Enum::Panel, int,
                                              Enum::Panel, int, Answers, Answers, Answers) {
    Record({LogType::RejectedDragCommand});
}

void MicroBehaviourManager::AddLoopIfSpecialLog(Enum::SpecialTarget, Enum::Panel, int, Answers, Answers, Answers) {
    Record({LogType::LoopIfSpecialTarget});
}
void MicroBehaviourManager::AddLoopIfSpecialLog(LoopTypeEnum, Enum::Panel, int, Answers, Answers, Answers) {
    Record({LogType::LoopDetails});
}
void MicroBehaviourManager::AddLoopIfSpecialLog(IfTypeEnum, Enum::Panel, int, Answers, Answers, Answers) {
    Record({LogType::IfDetails});
}

void MicroBehaviourManager::AddSwitchPanelLog(Enum::Panel) { Record({LogType::SwitchPanel}); }
void MicroBehaviourManager::AddResetPanelLog(Answers, Answers, Answers) { Record({LogType::ResetPanel}); }
void MicroBehaviourManager::AddGeneralActionLog(Enum::InGameActionType) { Record({LogType::GeneralAction}); }
void MicroBehaviourManager::AddStartEndGameLog(Enum::StartEndStatus, Answers, Answers, Answers) {
    Record({LogType::StartEndGame});
}

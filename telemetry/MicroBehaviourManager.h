#pragma once

#include "model/AnswerJSON.h"
#include "model/CommandTypes.h"
#include "telemetry/MicroBehaviourEnum.h"
#include "telemetry/MicroBehaviourStore.h"

#include <nlohmann/json.hpp>
#include "engine/Component.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

// The single place every screen reports the learner's actions through, one per process (reached
// through engine::Singleton). Recording is off unless the setting RecordingKey is 1: a report
// then returns at once and nothing is stored or sent. With recording on (and a store installed by
// the server API side) each report becomes one JSON record in the table "micro_behaviour"; once
// 10 records wait, up to 30 are sent as {"contentList": [...]} to the event-log server and
// deleted when it answers "success": true, else put back for the next try.
// Answers are passed by pointer because a screen may have none to give.
class MicroBehaviourManager : public engine::Component {
public:
    using LogType = MicroBehaviourEnum::LogType;

    using Enum = MicroBehaviourEnum;
    using Answers = const EntireAnswerJSON*;

    static inline const std::string RecordingKey = "QV_MICRO_BEHAVIOUR_RECORDING";
    // A send check sends nothing below kMinBatch waiting records and at most kMaxBatch.
    static constexpr std::size_t kMinBatch = 10;
    static constexpr std::size_t kMaxBatch = 30;

    // Resets at start-up the reports an interrupted run left in progress.
    void Awake() override;
    // True when reports in progress were put back to "not yet sent"; false when there is no
    // store to reset them in yet (installing one resets them then).
    bool ResetInProgressMicroBehaviourLog();

    // The table, the account and the post; the server API side installs it once the databases
    // are ready. Installing one runs the start-up reset if it has not run yet.
    static void SetStore(std::shared_ptr<MicroBehaviourStore> store);
    static std::shared_ptr<MicroBehaviourStore> Store() { return store_; }
    // Whether reports are recorded: the setting is on and a store is installed.
    static bool IsRecording();

    // The record a report makes: {"userId":…, "content":{"timestamp":…, …}}.
    nlohmann::ordered_json MakeRecord(LogType type, bool isNeedInGameDetails, nlohmann::ordered_json members);
    // Takes the waiting records to the server when enough wait. True when a batch was posted.
    bool SendCheck();

    void AddViewSplashLog();
    void AddClickLoginLog();
    void AddClickLoginGoBtnLog();
    void AddClickLoginCrossBtnLog();
    void AddViewLoginErrorLog();
    void AddClickLevelListLog();
    void AddClickPlayWithFriendsLog();
    void AddClickSettingLog();
    void AddClickSettingMusicLog();
    void AddClickSettingSoundLog();
    void AddClickSettingLogoutLog();
    void AddClickSettingCrossBtnLog();
    void AddClickSettingLanguageLog();

    void AddSelectLevelLog(bool isManuallySelect, int levelId, const std::string& levelName);
    void AddSelectStageLog(bool isManuallySelect, int levelId, const std::string& levelName, int stageId,
                           const std::string& stageName);
    void AddSelectQuestionLog(int levelId, const std::string& levelName, int stageId, const std::string& stageName,
                              int questionId, const std::string& questionName);
    void AddPlayQuestionLog(int levelId, const std::string& levelName, int stageId, const std::string& stageName,
                            int questionId, const std::string& questionName);
    void AddCancelSelectQuestionLog(int levelId, const std::string& levelName, int stageId,
                                    const std::string& stageName, int questionId, const std::string& questionName);
    void AddViewResultPanelLog(int levelId, const std::string& levelName, int stageId, const std::string& stageName,
                               int questionId, const std::string& questionName);
    void AddClickResultPanelDifficultyLog(int levelId, const std::string& levelName, int stageId,
                                          const std::string& stageName, int questionId,
                                          const std::string& questionName);
    void AddClickResultPanelMainMenuLog(int levelId, const std::string& levelName, int stageId,
                                        const std::string& stageName, int questionId,
                                        const std::string& questionName);
    void AddClickResultPanelRestartBtnLog(int levelId, const std::string& levelName, int stageId,
                                          const std::string& stageName, int questionId,
                                          const std::string& questionName);
    void AddClickResultPanelNextBtnLog(int levelId, const std::string& levelName, int stageId,
                                       const std::string& stageName, int questionId, const std::string& questionName);

    void AddTutorialLog(Enum::Tutorial tutorialType, bool isNeedInGameDetailsLog);

    // An accepted drag.
    void AddDragCommandLog(bool isGetCommand, CommandActions commandAction, Enum::Panel acceptedPanel,
                           int acceptedCommandOrder, Answers mainAnswer, Answers functionOneAnswer,
                           Answers functionTwoAnswer);
    // A refused drag.
    void AddDragCommandLog(bool isGetCommand, CommandActions commandAction, Enum::RejectedReason rejectedReason,
                           Enum::Panel acceptedPanel, int acceptedCommandOrder, Enum::Panel rejectedPanel,
                           int rejectedCommandOrder, Answers mainAnswer, Answers functionOneAnswer,
                           Answers functionTwoAnswer);

    void AddLoopIfSpecialLog(Enum::SpecialTarget specialTarget, Enum::Panel panel, int commandOrder,
                             Answers mainAnswer, Answers functionOneAnswer, Answers functionTwoAnswer);
    void AddLoopIfSpecialLog(LoopTypeEnum setLoopDetails, Enum::Panel panel, int commandOrder, Answers mainAnswer,
                             Answers functionOneAnswer, Answers functionTwoAnswer);
    void AddLoopIfSpecialLog(IfTypeEnum setIfDetails, Enum::Panel panel, int commandOrder, Answers mainAnswer,
                             Answers functionOneAnswer, Answers functionTwoAnswer);

    void AddSwitchPanelLog(Enum::Panel switchToPanel);
    void AddResetPanelLog(Answers mainAnswer, Answers functionOneAnswer, Answers functionTwoAnswer);
    void AddGeneralActionLog(Enum::InGameActionType actionType);
    void AddStartEndGameLog(Enum::StartEndStatus startEndStatus, Answers mainAnswer, Answers functionOneAnswer,
                            Answers functionTwoAnswer);

private:
    void Record(LogType type, bool isNeedInGameDetails, nlohmann::ordered_json members);
    void SendFinished(const std::vector<int>& ids, bool success, const std::string& problem);

    std::mutex lockObj;  // serialises work on the micro-behaviour table
    bool resetDone_ = false;
    static inline std::shared_ptr<MicroBehaviourStore> store_;
};

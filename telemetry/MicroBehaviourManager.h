#pragma once

#include "model/AnswerJSON.h"
#include "model/CommandTypes.h"
#include "engine/Component.h"

#include <mutex>
#include <string>

// The kinds and codes of what the learner does, as the micro-behaviour reports name them.
struct MicroBehaviourEnum {
    enum class GeneralActionType : int { Default = 0, Click = 1 };
    enum class InGameActionType : int {
        GetCommand = 0,
        PutCommand = 1,
        OpenLoopIf = 2,
        SelectLoopIf = 3,
        SwitchToMain = 4,
        SwitchToF1 = 5,
        SwitchToF2 = 6,
        Reset = 7,
        Run = 8,
        Stop = 9,
        Pause = 10,
        Resume = 11,
        FastForward = 12,
        AR = 13,
    };
    enum class Panel : int { NotInPanel = 0, Main = 1, Function1 = 2, Function2 = 3 };
    enum class RejectedReason : int { None = 0, Tutorial_Get = 1, UsedUp = 2, Tutorial_Put = 3, TooMuchLayers = 4 };
    enum class SpecialTarget : int { OpenLoopList = 0, OpenIfList = 1, UnselectLoopIfList = 2 };
    enum class StartEndStatus : int { StartGame = 0, WinGame = 1, LeaveGame = 2 };
    enum class GACategory : int {
        Launch = 0,
        Login = 1,
        General = 2,
        LevelSelect = 3,
        ChapterSelect = 4,
        MissionSelect = 5,
        MissionBoard = 6,
        GameMap = 7,
        ResultPanel = 8,
        Tutorial = 9,
    };
    enum class Tutorial : int {
        StartUpTip01 = 0,
        StartUpTip02,
        StartUpTip03,
        StartUpTip04,
        StartUpTip05,
        StartUpTip06,
        FTU_Play,
        FTU_Join,
        FTU_Map,
        InGame_10101_Tip01,
        InGame_10101_1N_Get,
        InGame_10101_1N_Put,
        InGame_10101_1N_Throw,
        InGame_10101_2N_Get,
        InGame_10101_2N_Put,
        InGame_10101_2N_Throw,
        InGame_10101_Tip02,
        InGame_10101_Tip02_Run,
        InGame_10101_Tip02_Pause,
        InGame_10101_Tip02_FF,
        InGame_10101_Tip02_Run_Stop,
        InGame_10101_AR,
        InGame_10102_Tip01,
        InGame_10102_Tip01_Run,
        InGame_10102_Tip02,
        InGame_10102_Tip02_Stop,
        InGame_10102_Tip03,
        InGame_10102_1S_Get,
        InGame_10102_1S_Throw,
        InGame_10102_1S_Put,
        InGame_10102_Tip04,
        InGame_10102_Pause,
        InGame_10102_FF,
        InGame_10102_AR,
        InGame_10103_Tip01,
        InGame_10103_1N_Get,
        InGame_10103_1N_Put,
        InGame_10103_1N_Throw,
        InGame_10103_2N_Get,
        InGame_10103_2N_Put,
        InGame_10103_2N_Throw,
        InGame_10103_Tip02,
        InGame_10103_Tip02_RS,
        InGame_10103_Tip03,
        InGame_10103_Pause,
        InGame_10103_FF,
        InGame_10103_AR,  // 46
    };
};

// The single place every screen reports the learner's actions through. Recording is switched off
// in this build: each report gathers its arguments and returns; nothing is stored or sent.
// Answers are passed by pointer because a screen may have none to give.
class MicroBehaviourManager : public engine::Component {
public:
    // One value per kind of report.
    enum class LogType : int {
        ViewSplash = 0,
        ClickLogin = 1,
        ClickLoginGoBtn = 2,
        ClickLoginCrossBtn = 3,
        ViewLoginError = 4,
        ClickPlayWithFriends = 5,
        ClickSetting = 6,
        ClickSettingMusic = 7,
        ClickSettingSound = 8,
        ClickSettingLanguage = 9,
        ClickSettingLogout = 10,
        ClickSettingCrossBtn = 11,
        ClickLevelList = 12,
        SelectLevel = 13,
        SelectStage = 14,
        SelectQuestion = 15,
        PlayQuestion = 16,
        CancelSelectQuestion = 17,
        AcceptedDragCommand = 18,
        RejectedDragCommand = 19,
        LoopIfSpecialTarget = 20,
        LoopDetails = 21,
        IfDetails = 22,
        SwitchPanel = 23,
        ResetPanel = 24,
        GeneralAction = 25,
        StartEndGame = 26,
        ViewResultPanel = 27,
        ResultPanelDifficulty = 28,
        ResultPanelMainMenuBtn = 29,
        ResultPanelRestartBtn = 30,
        ResultPanelNextBtn = 31,
        Tutorial = 32,
    };

    using Enum = MicroBehaviourEnum;
    using Answers = const EntireAnswerJSON*;

    // The event gathered by a report before it would be recorded.
    struct Report {
        LogType type = LogType::ViewSplash;
        bool isNeedInGameDetails = false;
    };

    // Resets at start-up the reports an interrupted run left in progress.
    void Awake() override;
    // True when reports in progress were put back to "not yet sent"; false when there was
    // nothing to reset them in (no event-log database in this build).
    bool ResetInProgressMicroBehaviourLog();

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
    // The recording step. Switched off: the report is dropped here.
    void Record(const Report& report) {}

    std::mutex lockObj;  // serialises work on the micro-behaviour table
};

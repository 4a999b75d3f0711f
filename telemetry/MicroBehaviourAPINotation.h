#pragma once

#include "model/AnswerJSON.h"
#include "model/CommandTypes.h"
#include "telemetry/MicroBehaviourEnum.h"

#include <string>
#include <vector>

// The short codes of micro-behaviour records. Every text lookup falls back to the member's own
// name for a value outside its table; GetRejectedReasonInt falls back to -1 and
// GetCategoryMappingStr to "General".
class MicroBehaviourAPINotation {
public:
    using Enum = MicroBehaviourEnum;

    static std::string GetGeneralActionTypeStr(Enum::GeneralActionType type);
    static std::string GetInGameActionTypeStr(Enum::InGameActionType type);
    static std::string GetCommandActionStr(CommandActions command);
    static std::string GetLoopIfDetailsStr(LoopTypeEnum loop);
    static std::string GetLoopIfDetailsStr(IfTypeEnum condition);
    // "LP_L3" / "IF_Cs" for the opening of a block, "LP_end" / "IF_end" for its close.
    static std::string GetLoopIfFullNameStr(bool isEndPoint, LoopTypeEnum loop);
    static std::string GetLoopIfFullNameStr(bool isEndPoint, IfTypeEnum condition);
    static std::string GetPanelStr(Enum::Panel panel);
    static int GetRejectedReasonInt(Enum::RejectedReason reason);
    static std::string GetSpecialTargetStr(Enum::SpecialTarget target);
    static std::string GetStartEndStatusStr(Enum::StartEndStatus status);
    static std::string GetTutorialStr(Enum::Tutorial step);
    static std::string GetCategoryMappingStr(Enum::LogType type);

    // "l1", "l1-c2", "l1-c2-m3".
    static std::string GetLevelName(const std::string& levelName);
    static std::string GetStageName(const std::string& levelName, const std::string& stageName);
    static std::string GetQuestionName(const std::string& levelName, const std::string& stageName,
                                       const std::string& questionName);

    static std::string GetSelectLevelActionText(const std::string& levelName);
    static std::string GetSelectStageActionText(const std::string& levelName, const std::string& stageName);
    // The question's events: "04_l1-c2-m3_play" and so on.
    static std::string GetSelectQuestionActionText(const std::string& questionNotation);
    static std::string GetPlayQuestionActionText(const std::string& questionNotation);
    static std::string GetCancelSelectQuestionActionText(const std::string& questionNotation);
    static std::string GetViewQuestionMapActionText(const std::string& questionNotation);
    static std::string GetViewResultPanelActionText(const std::string& questionNotation);
    static std::string GetResultPanelDifficultyActionText(const std::string& questionNotation);
    static std::string GetResultPanelMainMenuBtnActionText(const std::string& questionNotation);
    static std::string GetResultPanelRestartBtnActionText(const std::string& questionNotation);
    static std::string GetResultPanelNextBtnActionText(const std::string& questionNotation);

    // A panel's program as a command list: "F,LP_L3,TL,C,LP_end,J"; empty without an answer.
    static std::string GetCommandListStr(const EntireAnswerJSON* answer);
    static std::string GetCommandListStr(const std::vector<AnswerJSON>& blocks);

    // Member names, for the fallbacks.
    static std::string MemberName(Enum::Tutorial step);
    static std::string MemberName(Enum::LogType type);
};

/*
 * Turns enum values, command trees and level names into the short texts used in micro-behaviour
 * records. Enum codes come from constant tables indexed by the enum's numeric value, or from a
 * switch, and the table lookups end in the decimal number for a value that has no entry. Names of
 * levels, stages and questions are made by filling a "{1}" slot, with each longer notation built
 * on the shorter one. A program is written by walking its blocks depth first, with an opening and
 * a closing code round the content of a loop or condition. No mutable state is kept between calls,
 * so they can come in any order.
 */
#include "telemetry/MicroBehaviourAPINotation.h"

#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace {
using Enum = MicroBehaviourEnum;

// The text of value v in a table indexed from 0, or fallback.
template <std::size_t N>
std::string Lookup(const std::array<std::string_view, N>& table, int v, std::string fallback) {
    // The valid range is 0 to N - 1: in a table of 2 entries, 1 gives the second text and 2 gives
    // the fallback. An entry that is itself "" is returned as "", not replaced by the fallback;
    // GetCommandActionStr relies on that to see that a code is absent.
    if (v >= 0 && static_cast<std::size_t>(v) < N) return std::string(table[static_cast<std::size_t>(v)]);
    return fallback;
}

// The position of a name is the numeric value of its Enum::Tutorial member, so a name put in the
// middle shifts all those after it. The spelling matters too, because GetTutorialStr takes it
// apart: a name has to begin with "StartUpTip", "FTU_" or "InGame_<number>_". With fewer than 47
// names the array would still compile and end in empty entries.
constexpr std::array<std::string_view, 47> kTutorialNames = {
    "StartUpTip01", "StartUpTip02", "StartUpTip03", "StartUpTip04", "StartUpTip05", "StartUpTip06",
    "FTU_Play", "FTU_Join", "FTU_Map", "InGame_10101_Tip01", "InGame_10101_1N_Get", "InGame_10101_1N_Put",
    "InGame_10101_1N_Throw", "InGame_10101_2N_Get", "InGame_10101_2N_Put", "InGame_10101_2N_Throw",
    "InGame_10101_Tip02", "InGame_10101_Tip02_Run", "InGame_10101_Tip02_Pause", "InGame_10101_Tip02_FF",
    "InGame_10101_Tip02_Run_Stop", "InGame_10101_AR", "InGame_10102_Tip01", "InGame_10102_Tip01_Run",
    "InGame_10102_Tip02", "InGame_10102_Tip02_Stop", "InGame_10102_Tip03", "InGame_10102_1S_Get",
    "InGame_10102_1S_Throw", "InGame_10102_1S_Put", "InGame_10102_Tip04", "InGame_10102_Pause", "InGame_10102_FF",
    "InGame_10102_AR", "InGame_10103_Tip01", "InGame_10103_1N_Get", "InGame_10103_1N_Put", "InGame_10103_1N_Throw",
    "InGame_10103_2N_Get", "InGame_10103_2N_Put", "InGame_10103_2N_Throw", "InGame_10103_Tip02",
    "InGame_10103_Tip02_RS", "InGame_10103_Tip03", "InGame_10103_Pause", "InGame_10103_FF", "InGame_10103_AR"};

// Indexed by the numeric value of Enum::LogType, so the order here has to follow the enum; the
// array size must be raised together with the list.
constexpr std::array<std::string_view, 33> kLogTypeNames = {
    "ViewSplash", "ClickLogin", "ClickLoginGoBtn", "ClickLoginCrossBtn", "ViewLoginError", "ClickPlayWithFriends",
    "ClickSetting", "ClickSettingMusic", "ClickSettingSound", "ClickSettingLanguage", "ClickSettingLogout",
    "ClickSettingCrossBtn", "ClickLevelList", "SelectLevel", "SelectStage", "SelectQuestion", "PlayQuestion",
    "CancelSelectQuestion", "AcceptedDragCommand", "RejectedDragCommand", "LoopIfSpecialTarget", "LoopDetails",
    "IfDetails", "SwitchPanel", "ResetPanel", "GeneralAction", "StartEndGame", "ViewResultPanel",
    "ResultPanelDifficulty", "ResultPanelMainMenuBtn", "ResultPanelRestartBtn", "ResultPanelNextBtn", "Tutorial"};

// Replaces the first "{1}" only and does not scan the inserted value again, so a value that
// contains "{1}" itself stays as it is. Fill("l{1}", "1") gives "l1"; a pattern without the slot
// comes back unchanged.
std::string Fill(std::string_view pattern, const std::string& value) {
    std::string out(pattern);
    auto at = out.find("{1}");
    // The 3 is the length of "{1}".
    if (at != std::string::npos) out.replace(at, 3, value);
    return out;
}

std::string Lower(std::string text) {
    // std::tolower is defined only for unsigned char values and EOF, so a negative char has to be
    // converted first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Puts a comma after each code, so that nested calls can append without knowing what comes before
// or after them; GetCommandListStr drops the last one. The blocks F, a loop of three holding TL
// and C, then J grow to "F,LP_L3,TL,C,LP_end,J,". The recursion is as deep as the blocks are
// nested.
void AppendList(std::string& out, const std::vector<AnswerJSON>& blocks) {
    for (const auto& block : blocks) {
        const CommandActions command = block.GetCommandActions();
        // Only these two commands have their child blocks written; for other commands child is not
        // looked at.
        if (command == CommandActions::Loop || command == CommandActions::If) {
            const bool loop = command == CommandActions::Loop;
            out += loop ? MicroBehaviourAPINotation::GetLoopIfFullNameStr(false, block.GetLoopTypeEnum())
                        : MicroBehaviourAPINotation::GetLoopIfFullNameStr(false, block.GetIfTypeEnum());
            out += ',';
            AppendList(out, block.child);
            // The closing code is written even when child is empty, so an empty loop of three
            // gives "LP_L3,LP_end" and openings and closings stay paired.
            out += loop ? MicroBehaviourAPINotation::GetLoopIfFullNameStr(true, block.GetLoopTypeEnum())
                        : MicroBehaviourAPINotation::GetLoopIfFullNameStr(true, block.GetIfTypeEnum());
            out += ',';
        } else {
            out += MicroBehaviourAPINotation::GetCommandActionStr(command);
            out += ',';
        }
    }
}
}  // namespace

std::string MicroBehaviourAPINotation::MemberName(Enum::Tutorial step) {
    return Lookup(kTutorialNames, static_cast<int>(step), std::to_string(static_cast<int>(step)));
}

std::string MicroBehaviourAPINotation::MemberName(Enum::LogType type) {
    return Lookup(kLogTypeNames, static_cast<int>(type), std::to_string(static_cast<int>(type)));
}

std::string MicroBehaviourAPINotation::GetGeneralActionTypeStr(Enum::GeneralActionType type) {
    static constexpr std::array<std::string_view, 2> table = {"Default", "Click"};
    return Lookup(table, static_cast<int>(type), std::to_string(static_cast<int>(type)));
}

std::string MicroBehaviourAPINotation::GetInGameActionTypeStr(Enum::InGameActionType type) {
    static constexpr std::array<std::string_view, 14> table = {"Get",   "Put",  "Open",  "Select", "SwitchM",
                                                               "SwitchF1", "SwitchF2", "Reset", "Run", "Stop",
                                                               "Pause", "Resume", "Fast", "AR"};
    return Lookup(table, static_cast<int>(type), std::to_string(static_cast<int>(type)));
}

// Tries the short code first, then the name, then the number. Value 5 gives "TL", 12 has no code
// and gives "Stop", 0 has neither and gives "0", and 20 lies outside both tables and gives "20".
std::string MicroBehaviourAPINotation::GetCommandActionStr(CommandActions command) {
    // Indexed by the value; "" marks values without a code.
    static constexpr std::array<std::string_view, 16> codes = {"", "N", "S", "W", "E", "TL", "TR", "F",
                                                               "C", "J", "LP", "IF", "", "", "F1", "F2"};
    // Has to stay in step with codes, since both are indexed by the same value.
    static constexpr std::array<std::string_view, 16> names = {
        "",        "Up",   "Down", "Left", "Right", "RotateLeft", "RotateRight",   "Forward",
        "Collect", "Jump", "Loop", "If",   "Stop",  "TotalCommands", "FunctionOne", "FunctionTwo"};
    const int v = static_cast<int>(command);
    std::string code = Lookup(codes, v, "");
    if (!code.empty()) return code;
    std::string name = Lookup(names, v, "");
    return name.empty() ? std::to_string(v) : name;
}

std::string MicroBehaviourAPINotation::GetLoopIfDetailsStr(LoopTypeEnum loop) {
    // There is no default, so that compilers which check enum switches can report a new member
    // left out here. A value without a case falls through to the number below.
    switch (loop) {
        case LoopTypeEnum::LoopCountOne: return "L1";
        case LoopTypeEnum::LoopCountTwo: return "L2";
        case LoopTypeEnum::LoopCountThree: return "L3";
        case LoopTypeEnum::LoopCountFour: return "L4";
        case LoopTypeEnum::LoopCountFive: return "L5";
        case LoopTypeEnum::LoopCountInfinity: return "Linf";
    }
    return std::to_string(static_cast<int>(loop));
}

std::string MicroBehaviourAPINotation::GetLoopIfDetailsStr(IfTypeEnum condition) {
    switch (condition) {
        case IfTypeEnum::GoodCrystal: return "Cs";
        case IfTypeEnum::CanGoLeft: return "Cl";
        case IfTypeEnum::CanGoRight: return "Cr";
        case IfTypeEnum::CantGoForward: return "Cc";
    }
    return std::to_string(static_cast<int>(condition));
}

std::string MicroBehaviourAPINotation::GetLoopIfFullNameStr(bool isEndPoint, LoopTypeEnum loop) {
    // For an end point the loop argument plays no part: every loop closes with "LP_end", whatever
    // its count.
    return std::string("LP_") + (isEndPoint ? "end" : GetLoopIfDetailsStr(loop));
}

std::string MicroBehaviourAPINotation::GetLoopIfFullNameStr(bool isEndPoint, IfTypeEnum condition) {
    return std::string("IF_") + (isEndPoint ? "end" : GetLoopIfDetailsStr(condition));
}

std::string MicroBehaviourAPINotation::GetPanelStr(Enum::Panel panel) {
    static constexpr std::array<std::string_view, 4> codes = {"N", "M", "F1", "F2"};
    return Lookup(codes, static_cast<int>(panel), std::to_string(static_cast<int>(panel)));
}

int MicroBehaviourAPINotation::GetRejectedReasonInt(Enum::RejectedReason reason) {
    const int v = static_cast<int>(reason);
    // Reasons 0 to 4 go out as their own number and others, such as 5, as -1. A new reason above 4
    // needs this bound raised.
    return v >= 0 && v <= 4 ? v : -1;
}

std::string MicroBehaviourAPINotation::GetSpecialTargetStr(Enum::SpecialTarget target) {
    static constexpr std::array<std::string_view, 3> codes = {"LPT", "IFC", "N"};
    return Lookup(codes, static_cast<int>(target), std::to_string(static_cast<int>(target)));
}

std::string MicroBehaviourAPINotation::GetStartEndStatusStr(Enum::StartEndStatus status) {
    static constexpr std::array<std::string_view, 3> codes = {"Start", "Win", "Leave"};
    return Lookup(codes, static_cast<int>(status), std::to_string(static_cast<int>(status)));
}

// "tuto_00_tip01", "tuto_01_10101_play", "tuto_10101_1N_get": in-game steps keep the counted
// part ("1N", "2N", "1S") as it is and put the rest in lower case.
std::string MicroBehaviourAPINotation::GetTutorialStr(Enum::Tutorial step) {
    const int v = static_cast<int>(step);
    // The range is checked here rather than through Lookup, because a number used as fallback must
    // not reach the prefix parsing below.
    if (v < 0 || v >= static_cast<int>(kTutorialNames.size())) return std::to_string(v);
    const std::string name(kTutorialNames[static_cast<std::size_t>(v)]);
    // "StartUpTip" has 10 characters, so "StartUpTip01" leaves "01" and gives "tuto_00_tip01".
    if (name.rfind("StartUpTip", 0) == 0) return "tuto_00_tip" + name.substr(10);
    // The steps with this prefix get the fixed number 10101: "FTU_Play" gives
    // "tuto_01_10101_play".
    if (name.rfind("FTU_", 0) == 0) return "tuto_01_10101_" + Lower(name.substr(4));
    // InGame_<number>_<rest>
    const std::string rest = name.substr(7);
    // Each in-game name in the table has a second "_" after its number, so cut is found; the
    // arithmetic on it below depends on that.
    const auto cut = rest.find('_');
    const std::string number = rest.substr(0, cut);
    std::string out = "tuto_" + number;
    std::size_t start = cut + 1;
    // Walks the parts between underscores. For "InGame_10101_1N_Get", rest is "10101_1N_Get" and
    // start is 6: "1N" is kept, "Get" becomes "get", and the result is "tuto_10101_1N_get". The
    // last part sets end to rest.size(), so start moves past it and the loop stops.
    while (start <= rest.size()) {
        auto end = rest.find('_', start);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(start, end - start);
        // Both the digit and the letter are tested, so two-letter parts such as "FF", "AR" or "RS"
        // are still put in lower case.
        const bool counted = part.size() == 2 && std::isdigit(static_cast<unsigned char>(part[0])) &&
                             (part[1] == 'N' || part[1] == 'S');
        out += "_" + (counted ? part : Lower(part));
        start = end + 1;
    }
    return out;
}

std::string MicroBehaviourAPINotation::GetCategoryMappingStr(Enum::LogType type) {
    using T = Enum::LogType;
    switch (type) {
        case T::ViewSplash: return "Launch";
        case T::ClickLogin:
        case T::ClickLoginGoBtn:
        case T::ClickLoginCrossBtn:
        case T::ViewLoginError: return "Login";
        case T::SelectLevel: return "LevelSelect";
        case T::SelectStage: return "ChapterSelect";
        case T::SelectQuestion: return "MissionSelect";
        case T::PlayQuestion:
        case T::CancelSelectQuestion: return "MissionBoard";
        case T::ViewResultPanel:
        case T::ResultPanelDifficulty:
        case T::ResultPanelMainMenuBtn:
        case T::ResultPanelRestartBtn:
        case T::ResultPanelNextBtn: return "ResultPanel";
        case T::Tutorial: return "Tutorial";
        // Takes in the setting clicks, the level list and the in-game events as well as unknown
        // values, so a new log type is "General" until it gets a case.
        default: return "General";
    }
}

std::string MicroBehaviourAPINotation::GetLevelName(const std::string& levelName) { return Fill("l{1}", levelName); }

std::string MicroBehaviourAPINotation::GetStageName(const std::string& levelName, const std::string& stageName) {
    // With level "1" and stage "2" this gives "l1-c2"; GetQuestionName adds "-m3" for question
    // "3".
    return GetLevelName(levelName) + "-" + Fill("c{1}", stageName);
}

std::string MicroBehaviourAPINotation::GetQuestionName(const std::string& levelName, const std::string& stageName,
                                                       const std::string& questionName) {
    return GetStageName(levelName, stageName) + "-" + Fill("m{1}", questionName);
}

std::string MicroBehaviourAPINotation::GetSelectLevelActionText(const std::string& levelName) {
    return Fill("02_level{1}", levelName);
}
std::string MicroBehaviourAPINotation::GetSelectStageActionText(const std::string& levelName,
                                                                const std::string& stageName) {
    return Fill("03_{1}", GetStageName(levelName, stageName));
}
// The question texts take the finished notation from GetQuestionName, not a bare name: "l1-c2-m3"
// gives "04_l1-c2-m3_play".
std::string MicroBehaviourAPINotation::GetSelectQuestionActionText(const std::string& q) { return Fill("04_{1}_play", q); }
std::string MicroBehaviourAPINotation::GetPlayQuestionActionText(const std::string& q) { return Fill("05_{1}_join", q); }
std::string MicroBehaviourAPINotation::GetCancelSelectQuestionActionText(const std::string& q) {
    return Fill("05_{1}_close", q);
}
std::string MicroBehaviourAPINotation::GetViewQuestionMapActionText(const std::string& q) { return Fill("06_{1}_map", q); }
std::string MicroBehaviourAPINotation::GetViewResultPanelActionText(const std::string& q) {
    return Fill("07_{1}_result", q);
}
std::string MicroBehaviourAPINotation::GetResultPanelDifficultyActionText(const std::string& q) {
    return Fill("07_{1}_result_bar", q);
}
std::string MicroBehaviourAPINotation::GetResultPanelMainMenuBtnActionText(const std::string& q) {
    return Fill("07_{1}_result_back", q);
}
std::string MicroBehaviourAPINotation::GetResultPanelRestartBtnActionText(const std::string& q) {
    return Fill("07_{1}_result_re", q);
}
std::string MicroBehaviourAPINotation::GetResultPanelNextBtnActionText(const std::string& q) {
    return Fill("07_{1}_result_next", q);
}

std::string MicroBehaviourAPINotation::GetCommandListStr(const EntireAnswerJSON* answer) {
    return answer ? GetCommandListStr(answer->answer) : std::string();
}

std::string MicroBehaviourAPINotation::GetCommandListStr(const std::vector<AnswerJSON>& blocks) {
    std::string out;
    AppendList(out, blocks);
    // Removes the comma AppendList leaves at the end. The test is needed because pop_back on an
    // empty string is undefined, and a program without blocks gives one.
    if (!out.empty()) out.pop_back();
    return out;
}

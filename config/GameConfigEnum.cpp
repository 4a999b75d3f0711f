/*
 * Holds the member names of three enumerations and finds a member's number by its position, so
 * each list has to keep the order of its enum in the header.
 */
#include "config/GameConfigEnum.h"

const std::vector<std::string>& GameConfigEnum::GetMemberNames(std::string_view enumName) {
    static const std::vector<std::string> gameMode{"ZUDA", "Kestrin", "LearningCenter"};
    static const std::vector<std::string> analyticsType{"None", "Firebase"};
    static const std::vector<std::string> androidAppPlatform{"GooglePlay", "SJ_QQ", "Amazon"};
    static const std::vector<std::string> none;
    if (enumName == "GameMode") return gameMode;
    if (enumName == "AnalyticsType") return analyticsType;
    if (enumName == "AndroidAppPlatform") return androidAppPlatform;
    return none;
}

// "SJ_QQ" in "AndroidAppPlatform" stands at index 1 and gives 1. An unknown enumeration has an
// empty list, so it also ends in none.
std::optional<int> GameConfigEnum::GetMemberValue(std::string_view enumName, std::string_view memberName) {
    const auto& names = GetMemberNames(enumName);
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == memberName) return static_cast<int>(i);
    }
    return std::nullopt;
}

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The enumerations a configuration set is made of. Every one counts from 0 without gaps,
// so a member's position in GetMemberNames is its value.
struct GameConfigEnum {
    enum class GameMode { ZUDA = 0, Kestrin = 1, LearningCenter = 2 };
    enum class AnalyticsType { None = 0, Firebase = 1 };
    enum class AndroidAppPlatform { GooglePlay = 0, SJ_QQ = 1, Amazon = 2 };

    // Member names in value order of the enumeration named enumName ("GameMode", "AnalyticsType",
    // "AndroidAppPlatform"); empty for any other name.
    static const std::vector<std::string>& GetMemberNames(std::string_view enumName);
    // The value of the member memberName of enumName, or none when there is no such member.
    static std::optional<int> GetMemberValue(std::string_view enumName, std::string_view memberName);
};

struct GameConfigBaseEnum {
    // How the configuration form shows a field of a set.
    enum class GameConfigType { GameConfigSetName = 0, String = 1, Enum = 2, CustomString = 3 };
};

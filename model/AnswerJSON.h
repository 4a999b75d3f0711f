#pragma once

#include "model/CommandTypes.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One block of a written program. Loop and If carry their blocks in "child"; a function call
// carries the whole list of its function panel, written out again at every call.
struct AnswerJSON {
    int id = 0;         // always 0
    int order = 0;      // 1-based position within its own list
    int actionId = 0;   // a CommandActions value
    int count = 0;      // Loop: its loop count; other blocks 0
    int condition = 0;  // If: its IfTypeEnum value; other blocks 0
    std::vector<AnswerJSON> child;

    CommandActions GetCommandActions() const { return static_cast<CommandActions>(actionId); }
    void SetActionId(CommandActions command) { actionId = static_cast<int>(command); }
    // count when it is a loop count (1..5, 999), otherwise a single pass.
    LoopTypeEnum GetLoopTypeEnum() const { return ToLoopTypeEnum(count); }
    // condition when it is 1..4, otherwise CanGoLeft.
    IfTypeEnum GetIfTypeEnum() const {
        return IsIfTypeValue(condition) ? static_cast<IfTypeEnum>(condition) : IfTypeEnum::CanGoLeft;
    }

    bool operator==(const AnswerJSON&) const = default;
};

// One panel's program.
struct EntireAnswerJSON {
    std::vector<AnswerJSON> answer;

    std::string ToJsonText() const;
    // Empty unless the text is a JSON object.
    static std::optional<EntireAnswerJSON> FromJsonText(std::string_view text);

    bool operator==(const EntireAnswerJSON&) const = default;
};

// Reading is lenient, as everything the game reads from outside: a missing key or a value of the
// wrong kind reads as 0 or an empty list. Nesting deeper than kMaxAnswerDepth lists is dropped
// (a program never nests more than a few levels; this keeps a hostile text from exhausting the stack).
constexpr int kMaxAnswerDepth = 32;

void to_json(nlohmann::ordered_json& j, const AnswerJSON& v);
void from_json(const nlohmann::ordered_json& j, AnswerJSON& v);
void to_json(nlohmann::ordered_json& j, const EntireAnswerJSON& v);
void from_json(const nlohmann::ordered_json& j, EntireAnswerJSON& v);

// The array written for a list of blocks ([] when empty).
nlohmann::ordered_json AnswerListToJson(const std::vector<AnswerJSON>& list);
// The list under key of an object; empty when the object, the key or the array is missing.
std::vector<AnswerJSON> ReadAnswerList(const nlohmann::ordered_json& object, std::string_view key);
// The whole number under key of an object: integers as they are (clamped to int), floats
// truncated, anything else 0.
int ReadJsonInt(const nlohmann::ordered_json& object, std::string_view key);
// Arrays and objects nested deeper than this are left out of a parsed object: the parser copies
// the earlier members of an object when a later one is added, and a copy recurses as deeply as
// the member nests, so a hostile text exhausted the stack before any reader saw it. The limit
// keeps every level the answer forms read (kMaxAnswerDepth lists, two JSON levels each).
constexpr int kMaxJsonDepth = 2 * kMaxAnswerDepth + 4;

// The object parsed from text, or empty when the text is not a JSON object. Deeper than
// kMaxJsonDepth levels, arrays and objects are dropped (with their key or their array entry).
std::optional<nlohmann::ordered_json> ParseJsonObject(std::string_view text);

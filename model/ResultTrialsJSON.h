#pragma once

#include "model/AnswerJSON.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One attempt at a stage.
struct ResultTrialJSON {
    std::vector<AnswerJSON> answer;  // the main panel when the attempt was recorded
    int starCollected = 0;           // stars earned; 0 unless the stage was won in this attempt
    int collectablesCollected = 0;   // good crystals collected in this attempt
    int timeSpend = 0;               // milliseconds since the play of the stage began
    int order = 0;                   // 1-based number of the attempt within the play

    bool operator==(const ResultTrialJSON&) const = default;
};

// Every attempt of the current play, in order.
struct ResultTrialsJSON {
    std::vector<ResultTrialJSON> trialsList;

    // The most stars any attempt earned; 0 without attempts.
    int GetMaxStarCollected() const;
    void Clear() { trialsList.clear(); }

    std::string ToJsonText() const;
    // Empty unless the text is a JSON object.
    static std::optional<ResultTrialsJSON> FromJsonText(std::string_view text);

    bool operator==(const ResultTrialsJSON&) const = default;
};

void to_json(nlohmann::ordered_json& j, const ResultTrialJSON& v);
void from_json(const nlohmann::ordered_json& j, ResultTrialJSON& v);
void to_json(nlohmann::ordered_json& j, const ResultTrialsJSON& v);
void from_json(const nlohmann::ordered_json& j, ResultTrialsJSON& v);

#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The record of one whole play of a question: every attempt, how it ended and how hard the
// child found it. It is sent to the server when the play ends (and, in the learning-centre
// edition, kept in the local table "entire_trial_log" while it cannot be sent).
struct EntireTrial {
    static inline const std::string StatusComplete = "complete";
    static inline const std::string StatusIncomplete = "incomplete";

    int id = -1;                // row id in the local table; -1 until stored
    int user_id = 0;            // the account's user id
    int question_id = 0;        // the question played
    std::string status;         // "complete" if the stage was won, else "incomplete"
    std::string trials_json;    // the JSON text of the play's ResultTrialsJSON
    std::string difficulty;     // "easy", "normal", "hard" or "unknown"
    int64_t timestamp = 0;      // milliseconds since 1970-01-01 00:00 UTC when the record was made
    int is_sent_to_server = 0;  // 0 when made; 1 once the server has it

    // A fresh record (not stored, not sent) stamped with the current time.
    static EntireTrial Make(int userId, int questionId, bool isGameCompleted, std::string trialsJson,
                            std::string difficulty);
    static const std::string& StatusFor(bool isGameCompleted) {
        return isGameCompleted ? StatusComplete : StatusIncomplete;
    }
    // Milliseconds since 1970-01-01 00:00 UTC, now.
    static int64_t NowMilliseconds();

    std::string ToJsonText() const;
    // Empty unless the text is a JSON object; missing members keep their defaults.
    static std::optional<EntireTrial> FromJsonText(std::string_view text);

    bool operator==(const EntireTrial&) const = default;
};

void to_json(nlohmann::ordered_json& j, const EntireTrial& v);
void from_json(const nlohmann::ordered_json& j, EntireTrial& v);

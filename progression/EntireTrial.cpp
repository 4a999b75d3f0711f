/*
 * Builds a trial record and carries it to JSON and back under the same key names. Reading forgives
 * missing or mistyped fields one by one, but FromJsonText gives nothing for a text that is not a
 * JSON object. The content of trials_json stays a plain text here and is not parsed.
 */
#include "progression/EntireTrial.h"

#include <chrono>
#include "engine/JsonText.h"

using nlohmann::ordered_json;

namespace {

// A value of the wrong JSON type is treated like a missing one, so a mistyped field does not
// throw.
template <class T>
T Read(const ordered_json& j, const char* key, T fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->get<std::string>() : fallback;
    } else {
        return it->is_number_integer() ? it->get<T>() : fallback;
    }
}

}  // namespace

EntireTrial EntireTrial::Make(int userId, int questionId, bool isGameCompleted, std::string trialsJson,
                              std::string difficulty) {
    EntireTrial trial;
    trial.user_id = userId;
    trial.question_id = questionId;
    trial.status = StatusFor(isGameCompleted);
    trial.trials_json = std::move(trialsJson);
    trial.difficulty = std::move(difficulty);
    // The time is that of the call to Make; id and is_sent_to_server keep their defaults.
    trial.timestamp = NowMilliseconds();
    return trial;
}

int64_t EntireTrial::NowMilliseconds() {
    using namespace std::chrono;
    // This is wall-clock time, so it can step backwards when the device clock is changed.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void to_json(ordered_json& j, const EntireTrial& v) {
    j = ordered_json::object();
    j["id"] = v.id;
    j["user_id"] = v.user_id;
    j["question_id"] = v.question_id;
    j["status"] = v.status;
    j["trials_json"] = v.trials_json;
    j["difficulty"] = v.difficulty;
    j["timestamp"] = v.timestamp;
    j["is_sent_to_server"] = v.is_sent_to_server;
}

void from_json(const ordered_json& j, EntireTrial& v) {
    // The reset keeps old values of v from surviving when j is not an object.
    v = EntireTrial{};
    if (!j.is_object()) return;
    v.id = Read<int>(j, "id", -1);
    v.user_id = Read<int>(j, "user_id", 0);
    v.question_id = Read<int>(j, "question_id", 0);
    v.status = Read<std::string>(j, "status", "");
    v.trials_json = Read<std::string>(j, "trials_json", "");
    v.difficulty = Read<std::string>(j, "difficulty", "");
    v.timestamp = Read<int64_t>(j, "timestamp", 0);
    v.is_sent_to_server = Read<int>(j, "is_sent_to_server", 0);
}

std::string EntireTrial::ToJsonText() const { return ordered_json(*this).dump(); }

std::optional<EntireTrial> EntireTrial::FromJsonText(std::string_view text) {
    ordered_json document = engine::ParseJsonText<ordered_json>(text);
    // An array or a bare number parses but is refused here, while {} passes and gives a record
    // with id -1.
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    return document.get<EntireTrial>();
}

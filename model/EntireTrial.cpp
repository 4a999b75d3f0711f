/*
 * Converts the record of a play to and from JSON text. Make fills a record whose id stays -1 and
 * whose sent flag stays 0. ToJsonText and FromJsonText go through the to_json and from_json
 * overloads, which nlohmann::json finds by argument type, so both must use the same member names.
 */
#include "model/EntireTrial.h"

#include "engine/JsonText.h"

#include <chrono>

using nlohmann::ordered_json;

EntireTrial EntireTrial::Make(int userId, int questionId, bool isGameCompleted, std::string trialsJson,
                              std::string difficulty) {
    EntireTrial trial;
    trial.user_id = userId;
    trial.question_id = questionId;
    trial.status = StatusFor(isGameCompleted);
    trial.trials_json = std::move(trialsJson);
    trial.difficulty = std::move(difficulty);
    trial.timestamp = NowMilliseconds();
    return trial;
}

int64_t EntireTrial::NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void to_json(ordered_json& j, const EntireTrial& v) {
    j = ordered_json::object();
    j["id"] = v.id;
    j["user_id"] = v.user_id;
    j["question_id"] = v.question_id;
    j["status"] = v.status;
    // This is already JSON text and is stored as one string, so its quotes are escaped in the
    // output and a reader has to parse it a second time.
    j["trials_json"] = v.trials_json;
    j["difficulty"] = v.difficulty;
    j["timestamp"] = v.timestamp;
    j["is_sent_to_server"] = v.is_sent_to_server;
}

void from_json(const ordered_json& j, EntireTrial& v) {
    // Resetting first means that input which is no object leaves a default record, not fields from
    // an earlier use of v.
    v = EntireTrial{};
    if (!j.is_object()) return;
    v.id = engine::JsonMemberOr<int>(j, "id", -1);
    v.user_id = engine::JsonMemberOr<int>(j, "user_id", 0);
    v.question_id = engine::JsonMemberOr<int>(j, "question_id", 0);
    v.status = engine::JsonMemberOr<std::string>(j, "status", "");
    v.trials_json = engine::JsonMemberOr<std::string>(j, "trials_json", "");
    v.difficulty = engine::JsonMemberOr<std::string>(j, "difficulty", "");
    v.timestamp = engine::JsonMemberOr<int64_t>(j, "timestamp", 0);
    v.is_sent_to_server = engine::JsonMemberOr<int>(j, "is_sent_to_server", 0);
}

std::string EntireTrial::ToJsonText() const { return ordered_json(*this).dump(); }

std::optional<EntireTrial> EntireTrial::FromJsonText(std::string_view text) {
    ordered_json document = engine::ParseJsonText<ordered_json>(text);
    // Checked here because from_json would turn a non-object into a default record, which a caller
    // could not tell from a real one.
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    return document.get<EntireTrial>();
}

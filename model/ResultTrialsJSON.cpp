/*
 * Converts the attempts of a play to and from JSON and finds the best star count among them. The
 * list converters call the ones for a single attempt through nlohmann::json, so a member added to
 * an attempt has to go into both of its overloads.
 */
#include "model/ResultTrialsJSON.h"

#include <algorithm>

using nlohmann::ordered_json;

int ResultTrialsJSON::GetMaxStarCollected() const {
    // Starting at 0 gives the result for an empty list.
    int best = 0;
    for (const auto& trial : trialsList) best = std::max(best, trial.starCollected);
    return best;
}

void to_json(ordered_json& j, const ResultTrialJSON& v) {
    j = ordered_json::object();
    j["answer"] = AnswerListToJson(v.answer);
    j["starCollected"] = v.starCollected;
    j["collectablesCollected"] = v.collectablesCollected;
    j["timeSpend"] = v.timeSpend;
    j["order"] = v.order;
}

void from_json(const ordered_json& j, ResultTrialJSON& v) {
    v.answer = ReadAnswerList(j, "answer");
    v.starCollected = ReadJsonInt(j, "starCollected");
    v.collectablesCollected = ReadJsonInt(j, "collectablesCollected");
    v.timeSpend = ReadJsonInt(j, "timeSpend");
    v.order = ReadJsonInt(j, "order");
}

void to_json(ordered_json& j, const ResultTrialsJSON& v) {
    ordered_json list = ordered_json::array();
    for (const auto& trial : v.trialsList) list.push_back(trial);
    j = ordered_json::object();
    j["trialsList"] = std::move(list);
}

void from_json(const ordered_json& j, ResultTrialsJSON& v) {
    // Cleared before the checks, so input without a usable "trialsList" leaves no attempts from
    // earlier use.
    v.trialsList.clear();
    if (!j.is_object()) return;
    auto it = j.find("trialsList");
    if (it == j.end() || !it->is_array()) return;
    // No entry is filtered out, so the list keeps the length and order of the array.
    for (const auto& entry : *it) v.trialsList.push_back(entry.get<ResultTrialJSON>());
}

std::string ResultTrialsJSON::ToJsonText() const { return ordered_json(*this).dump(); }

std::optional<ResultTrialsJSON> ResultTrialsJSON::FromJsonText(std::string_view text) {
    auto document = ParseJsonObject(text);
    if (!document) return std::nullopt;
    return document->get<ResultTrialsJSON>();
}

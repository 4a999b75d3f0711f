/*
 * Writes and reads the shared program as a list of players, using the block conversions and
 * lenient readers of AnswerJSON for each player's moves.
 */
#include "model/CollaborationAnswerJson.h"

using nlohmann::ordered_json;

void to_json(ordered_json& j, const CollaborationPlayerCommands& v) {
    j = ordered_json::object();
    j["amsID"] = v.amsID;
    j["answers"] = AnswerListToJson(v.answers);
}

void from_json(const ordered_json& j, CollaborationPlayerCommands& v) {
    v.amsID = ReadJsonInt(j, "amsID");
    v.answers = ReadAnswerList(j, "answers");
}

void to_json(ordered_json& j, const CollaborationAnswerJson& v) {
    ordered_json list = ordered_json::array();
    for (const auto& player : v.playerCommands) list.push_back(player);
    j = ordered_json::object();
    j["playerCommands"] = std::move(list);
}

void from_json(const ordered_json& j, CollaborationAnswerJson& v) {
    // Cleared before the checks, so a reused object keeps no earlier players when the key is
    // missing or holds no array.
    v.playerCommands.clear();
    if (!j.is_object()) return;
    auto it = j.find("playerCommands");
    if (it == j.end() || !it->is_array()) return;
    // An entry that is no object still adds a player, with amsID 0 and no answers, so positions in
    // the list match the array.
    for (const auto& entry : *it) v.playerCommands.push_back(entry.get<CollaborationPlayerCommands>());
}

std::string CollaborationAnswerJson::ToJsonText() const { return ordered_json(*this).dump(); }

std::optional<CollaborationAnswerJson> CollaborationAnswerJson::FromJsonText(std::string_view text) {
    auto document = ParseJsonObject(text);
    if (!document) return std::nullopt;
    return document->get<CollaborationAnswerJson>();
}

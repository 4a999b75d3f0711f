#include "collab/GameSocket.h"

#include "model/AnswerJSON.h"
#include "engine/JsonText.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "telemetry/LogableClass.h"
#include "telemetry/MaskedSecret.h"

using nlohmann::ordered_json;
using Quorvane::LogableClass;

void to_json(ordered_json& j, const UsersInRoomJson& v) {
    j = ordered_json{{"amsID", v.amsID}, {"name", v.name}, {"gender", v.gender}, {"online", v.online}, {"role", v.role}};
}
void from_json(const ordered_json& j, UsersInRoomJson& v) {
    v.amsID = ReadJsonInt(j, "amsID");
    v.name = engine::JsonMemberOr(j, "name", std::string());
    v.gender = engine::JsonMemberOr(j, "gender", std::string());
    v.online = engine::JsonMemberOr(j, "online", std::string());
    v.role = engine::JsonMemberOr(j, "role", std::string());
}
void to_json(ordered_json& j, const RoomInfoJson& v) { j = ordered_json{{"map", v.map}, {"level", v.level}}; }
void from_json(const ordered_json& j, RoomInfoJson& v) {
    v.map = engine::JsonMemberOr(j, "map", std::string());
    v.level = engine::JsonMemberOr(j, "level", std::string());
}
void to_json(ordered_json& j, const RoomDetailsJson& v) {
    j = ordered_json{{"roomID", v.roomID},         {"roomInfo", v.roomInfo},     {"roomStatus", v.roomStatus},
                     {"roomNum", v.roomNum},       {"playerList", v.playerList}, {"questionID", v.questionID},
                     {"missionNum", v.missionNum}};
}
void from_json(const ordered_json& j, RoomDetailsJson& v) {
    v = RoomDetailsJson{};
    v.roomID = engine::JsonMemberOr(j, "roomID", std::string());
    if (j.is_object() && j.contains("roomInfo")) v.roomInfo = j["roomInfo"].get<RoomInfoJson>();
    v.roomStatus = engine::JsonMemberOr(j, "roomStatus", std::string());
    v.roomNum = ReadJsonInt(j, "roomNum");
    if (j.is_object() && j.contains("playerList") && j["playerList"].is_array())
        for (const auto& member : j["playerList"]) v.playerList.push_back(member.get<UsersInRoomJson>());
    v.questionID = ReadJsonInt(j, "questionID");
    v.missionNum = ReadJsonInt(j, "missionNum");
}

void GameSocket::Emit(const std::string& event, ordered_json arguments, int tokenArgument) {
    LogableClass::QVLOG_Important("not sent, no connection to the collaboration server: " + event, LogCategory::Network);
    if (tokenArgument >= 0 && static_cast<size_t>(tokenArgument) < arguments.size() &&
        arguments[tokenArgument].is_string())
        arguments[tokenArgument] = MaskedSecret(arguments[tokenArgument].get<std::string>());
    sentEvents.push_back({event, std::move(arguments)});
    while (sentEvents.size() > kMaxSentRecords) sentEvents.pop_front();
}

void GameSocket::ArrangeMoves() {
    auto* account = engine::Singleton<AccountManager>::Instance();
    Emit("cancel_cmd", ordered_json::array({account ? account->ChosenStageId() : 0}));
}

void GameSocket::CompleteSimulationSuccess() { Emit("mission_complete"); }

void GameSocket::CompleteSimulationFail() { Emit("mission_fail"); }

int GameSocket::GetUserInRoomCount() const {
    if (!savedStartGameJson) return 0;
    int players = 0;
    for (const auto& member : savedStartGameJson->playerList)
        if (member.role.find("player") != std::string::npos) ++players;
    return players;
}

void GameSocket::LeaveRoom() {
    savedStartGameJson.reset();
    auto* account = engine::Singleton<AccountManager>::Instance();
    Emit("leave_room", ordered_json::array({account ? account->RoomId() : std::string("null")}));
}

void GameSocket::UpdateWebPortalQuestion(const std::string& groupUniqueId) {
    auto* account = engine::Singleton<AccountManager>::Instance();
    Emit("web_portal_update_question", ordered_json::array({account ? account->Token() : std::string(), groupUniqueId}),
         0);
}

void GameSocket::SendCommandToServer(int questionId, int timeSpentMilliseconds, const std::string& answerJson) {
    Emit("submit_cmd", ordered_json::array({questionId, timeSpentMilliseconds, answerJson}));
}

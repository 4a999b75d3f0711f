/*
 * Feeds recorded room messages into the game's socket and account objects, so a collaborative
 * stage can be played without a connection. SaveStartedRoom prepares the state from which the game
 * scene is built; StartSharedRun needs that scene open and passes the run to its CommandManager.
 * Both return an empty string on success.
 */
#include "app/play/RoomStart.h"

#include "collab/GameSocket.h"
#include "editor/CommandManager.h"
#include "engine/JsonText.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"

namespace roomstart {

std::string SaveStartedRoom(const std::string& startGameText, int ownAmsId) {
    nlohmann::ordered_json node = engine::ParseJsonText<nlohmann::ordered_json>(startGameText);
    if (node.is_discarded() || !node.is_object()) return "the room is not a JSON object";
    std::string why;
    std::optional<RoomDetailsJson> read = RoomDetailsJson::Read(node, &why);
    if (!read) return "the room is not a started game: " + why;
    RoomDetailsJson room = std::move(*read);
    // Points into room.playerList, so room may be moved away only after the last use of own.
    const UsersInRoomJson* own = nullptr;
    for (const UsersInRoomJson& member : room.playerList)
        if (member.amsID == ownAmsId) own = &member;
    if (!own) return "the room has no member with the account id " + std::to_string(ownAmsId);

    // All checks come before the first setter, so a refused record leaves account and socket
    // unchanged.
    auto* socket = engine::Singleton<GameSocket>::Instance();
    auto* account = engine::Singleton<AccountManager>::Instance();
    if (!socket || !account) return "the game has no socket or account";
    account->SetAmsId(ownAmsId);
    account->SetDisplayName(own->name);
    account->SetUserGender(own->gender.find('F') != std::string::npos ? 1 : 0);
    account->SetRoomId(room.roomID.empty() ? std::string("null") : room.roomID);
    account->SetCollaborationMissionNum(room.missionNum);
    account->SetDisconnectedStatus(2);
    // Replaces the list from any earlier room instead of adding to it.
    socket->savedUserJsonList.clear();
    for (const UsersInRoomJson& member : room.playerList)
        socket->savedUserJsonList.push_back(UserJSON{member.amsID, member.name, false, 0});
    // A room with one member runs as single player; two or more make it collaborative.
    GameDataCtx::isSinglePlayer = room.playerList.size() < 2;
    GameDataCtx::isShowTutorial = false;
    GameDataCtx::isDeveloperMode = false;
    socket->savedStartGameJson = std::move(room);
    return {};
}

std::string StartSharedRun(const std::string& simulationText) {
    nlohmann::ordered_json node = engine::ParseJsonText<nlohmann::ordered_json>(simulationText);
    if (node.is_discarded() || !node.is_object()) return "the shared run is not a JSON object";
    CommandManager* cm = CommandManager::instance;
    auto* socket = engine::Singleton<GameSocket>::Instance();
    if (!cm || !socket) return "the game scene is not open";
    socket->simulateUserJsonObject = node;
    cm->ReadyToRunCommands(node);
    return {};
}

}  // namespace roomstart

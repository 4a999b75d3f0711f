#pragma once

// A collaborative game as GameSocket keeps it: the start-game record of a room, its member list,
// and the account of the player on this device.

#include "collab/GameSocket.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"

#include <string>
#include <vector>

namespace collab_test {

struct Member {
    int id;
    std::string name;
    bool girl = false;
    bool online = true;
    bool observer = false;
};

inline UsersInRoomJson ToRecord(const Member& m) {
    return UsersInRoomJson{m.id, m.name, m.girl ? "F" : "M", m.online ? "true" : "false",
                           m.observer ? "observer" : "player"};
}

// Saves the room as "start_game" and "users_in_room" would have left it, and makes ownId the
// account on this device; the game is collaborative from here on.
inline GameSocket* SaveRoom(const std::vector<Member>& members, int ownId, int roomNum = 7,
                            const std::string& roomStatus = "IN_GAME") {
    auto* socket = engine::Singleton<GameSocket>::Instance();
    auto* account = engine::Singleton<AccountManager>::Instance();
    RoomDetailsJson room;
    room.roomID = "group-1";
    room.roomNum = roomNum;
    room.roomStatus = roomStatus;
    room.questionID = 9100;
    room.missionNum = 3;
    socket->savedUserJsonList.clear();
    for (const Member& m : members) {
        room.playerList.push_back(ToRecord(m));
        socket->savedUserJsonList.push_back(UserJSON{m.id, m.name, false, 0});
    }
    socket->savedStartGameJson = room;
    account->SetAmsId(ownId);
    account->SetRoomId(room.roomID);
    for (const Member& m : members)
        if (m.id == ownId) account->SetDisplayName(m.name);
    GameDataCtx::isSinglePlayer = false;
    return socket;
}

}  // namespace collab_test

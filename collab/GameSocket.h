#pragma once

#include "engine/Component.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <string>
#include <vector>

// A member of a started collaborative game.
struct UsersInRoomJson {
    int amsID = 0;
    std::string name;
    std::string gender;  // contains "F" for a girl
    std::string online;  // contains "true" when online
    std::string role;    // contains "player" or "observer"
};

struct RoomInfoJson {
    std::string map;
    std::string level;
};

// The started game of a room ("start_game").
struct RoomDetailsJson {
    std::string roomID;
    RoomInfoJson roomInfo;
    std::string roomStatus;
    int roomNum = 0;
    std::vector<UsersInRoomJson> playerList;
    int questionID = 0;
    int missionNum = 0;
};

// Room records the game scene reads.
struct UserJSON {  // a member of the room ("users_in_room")
    int id = 0;
    std::string name;
    bool isHost = false;
    int playerNum = 0;
};
struct UserReadyList {  // "user_ready": account ids of the players who have sent their moves
    std::vector<int> playerList;
};
struct OnlinePlayerList {  // "list_online_players": account ids of the players online
    std::vector<int> playerList;
};

void to_json(nlohmann::ordered_json& j, const UsersInRoomJson& v);
void from_json(const nlohmann::ordered_json& j, UsersInRoomJson& v);
void to_json(nlohmann::ordered_json& j, const RoomInfoJson& v);
void from_json(const nlohmann::ordered_json& j, RoomInfoJson& v);
void to_json(nlohmann::ordered_json& j, const RoomDetailsJson& v);
void from_json(const nlohmann::ordered_json& j, RoomDetailsJson& v);

// The app's one connection to the collaboration server, and the room state kept between scenes.
// The connection itself is not there yet: no event leaves the game. The last kMaxSentRecords
// events the game asked to send are kept in sentEvents, oldest first, tokens masked.
class GameSocket : public engine::Component {
public:
    struct SentEvent {
        std::string name;
        nlohmann::ordered_json arguments = nlohmann::ordered_json::array();  // positional
    };

    // The started game; present from "start_game" until the game is left, ended or the player removed.
    std::optional<RoomDetailsJson> savedStartGameJson;
    // Room state the game scene reads.
    std::vector<UserJSON> savedUserJsonList;  // members as last reported
    UserReadyList userReadyList;              // last "user_ready"
    OnlinePlayerList onlinePlayerList;        // last "list_online_players"
    bool isGamePaused = false;                // the teacher has paused the room
    nlohmann::ordered_json simulateUserJsonObject;  // payload of the last "simulation_start"
    bool GetIsGamePaused() const { return isGamePaused; }

    static constexpr size_t kMaxSentRecords = 32;
    std::deque<SentEvent> sentEvents;

    // "cancel_cmd": the player withdraws a sent program or goes back to editing after a failed round.
    void ArrangeMoves();
    // "mission_complete": the team has won the shared run.
    void CompleteSimulationSuccess();
    // "mission_fail": every robot has finished its moves and the stage is not won.
    void CompleteSimulationFail();
    // Members of the started game whose role contains "player" (observers excluded); 0 without a game.
    int GetUserInRoomCount() const;
    const std::optional<RoomDetailsJson>& GetRoomDetailsJson() const { return savedStartGameJson; }
    void ResetSavedGameJson() { savedStartGameJson.reset(); }
    // "leave_room" with the RoomId; the saved game is forgotten first.
    void LeaveRoom();
    // "web_portal_update_question": the teacher's portal learns which question the group plays next.
    void UpdateWebPortalQuestion(const std::string& groupUniqueId);
    // "submit_cmd": the player's program for the shared run.
    void SendCommandToServer(int questionId, int timeSpentMilliseconds, const std::string& answerJson);

private:
    // tokenArgument: the position of an argument that is a token, masked in the record.
    void Emit(const std::string& event, nlohmann::ordered_json arguments = nlohmann::ordered_json::array(),
              int tokenArgument = -1);
};

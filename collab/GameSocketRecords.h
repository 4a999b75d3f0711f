#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The records carried by the collaboration socket's events.
//
// Each record has a Read that takes an event's payload as the server sent it: a member that is
// missing reads as 0, false, "" or an empty list; a member that is there with the wrong type (or
// a list longer than kMaxPayloadListEntries) makes the whole read fail, and `why` says which
// member, so the event is dropped with a log line rather than half applied.

inline constexpr std::size_t kMaxPayloadListEntries = 1000;

// A member of a room as the room lists it ("users_in_room", "new_user_arrived", "update_host").
struct UserJSON {
    int id = 0;
    std::string name;
    bool isHost = false;
    int playerNum = 0;

    UserJSON() = default;
    UserJSON(int id_, std::string name_, bool isHost_, int playerNum_)
        : id(id_), name(std::move(name_)), isHost(isHost_), playerNum(playerNum_) {}
    static std::optional<UserJSON> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
};

// The members of a room ("users_in_room").
struct JoinRoomJSON {
    int total = 0;
    int question_id = 0;
    std::vector<UserJSON> userList;
    static std::optional<JoinRoomJSON> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
};

struct QuestionDetails {
    std::string mapName;
    std::string levelName;
    std::string totalPlayer;  // a decimal integer, as text
    std::string thumbnail;
    static std::optional<QuestionDetails> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
};

// An invitation or the state of a room the player belongs to ("ask_for_join_room",
// "check_reconnect_status").
struct AskToJoinRoom {
    std::string groupId;
    std::string teacherDisplayName;
    QuestionDetails questionDetails;
    std::vector<std::string> mission;
    std::string status;
    static std::optional<AskToJoinRoom> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
};

// A member of a started collaborative game.
struct UsersInRoomJson {
    int amsID = 0;
    std::string name;
    std::string gender;  // contains "F" for a girl
    std::string online;  // contains "true" when online
    std::string role;    // contains "player" or "observer"
    static std::optional<UsersInRoomJson> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
};

struct RoomInfoJson {
    std::string map;
    std::string level;
    static std::optional<RoomInfoJson> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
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
    static std::optional<RoomDetailsJson> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
};

// Account ids of the players who have sent their program ("user_ready").
struct UserReadyList {
    std::vector<int> playerList;
    static std::optional<UserReadyList> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
};

// Account ids of the players online ("list_online_players").
struct OnlinePlayerList {
    std::vector<int> playerList;
    static std::optional<OnlinePlayerList> Read(const nlohmann::ordered_json& j, std::string* why = nullptr);
};

// Declared for the protocol; no event carries them.
struct PlayerReadyStatus {
    bool playerReady = false;
    std::string displayName;
};
struct UserIsSubmittedJSON {
    int userId = 0;
    bool isSubmitted = false;
};

void to_json(nlohmann::ordered_json& j, const UserJSON& v);
void to_json(nlohmann::ordered_json& j, const QuestionDetails& v);
void to_json(nlohmann::ordered_json& j, const AskToJoinRoom& v);
void to_json(nlohmann::ordered_json& j, const UsersInRoomJson& v);
void to_json(nlohmann::ordered_json& j, const RoomInfoJson& v);
void to_json(nlohmann::ordered_json& j, const RoomDetailsJson& v);

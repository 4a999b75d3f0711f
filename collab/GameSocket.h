#pragma once

#include "collab/GameSocketRecords.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SocketIoClient;
}
class CommandManager;
class MultiplayerManager;
class TeacherInvitation;

// The app's one real-time connection to the collaboration server of the selected environment,
// the events sent and received on it, and the room state kept between scenes. Process-wide
// (reached through Singleton), it survives scene loads.
//
// Every received event goes through HandleEvent on the main thread (the socket client delivers
// them in the frame loop); a payload of the wrong shape is dropped with a log line.
class GameSocket : public Quorvane::LogableMonoBahaviour {
public:
    using Json = nlohmann::ordered_json;

    // Seconds between the login task's checks whether the socket is open, and how long it tries.
    static constexpr float kLoginCheckInterval = 0.5f;
    static constexpr float kLoginTimeLimit = 30.0f;
    // Seconds after a "PLAYING_ANIMATION" room status before the room's status is asked again.
    static constexpr float kGroupStatusDelay = 3.0f;
    // The last invitation, in the persistent data folder. Its name never comes from the server.
    static constexpr const char* kRoomDataFile = "roomData.txt";
    static constexpr std::size_t kMaxSentRecords = 32;

    struct SentEvent {
        std::string name;
        Json arguments = Json::array();  // positional; tokens masked
    };

    // The connection; created once, dropped only by DisconnectRoom.
    std::unique_ptr<platform::SocketIoClient> Manager;
    // "connection" has been announced; never reset.
    bool isRegistered = false;
    // Screens of the current scene (any may be absent).
    engine::Ref<TeacherInvitation> teacherInvitation;
    engine::Ref<CommandManager> commandManager;
    engine::Ref<MultiplayerManager> multiplayerManager;
    int totalUserInRoom = 0;
    int questionId = 0;
    std::vector<UserJSON> savedUserJsonList;
    std::vector<PlayerReadyStatus> allPlayerReadyStatus;
    AskToJoinRoom roomDetails;
    // The started game; present from "start_game" until the game is left, ended or the player removed.
    std::optional<RoomDetailsJson> savedStartGameJson;
    UserReadyList userReadyList;
    OnlinePlayerList onlinePlayerList;
    bool isWaitingForAnimation = false;
    bool isGamePaused = false;
    Json simulateUserJsonObject;
    // The last kMaxSentRecords events the game emitted (or could not emit), oldest first.
    std::deque<SentEvent> sentEvents;

    GameSocket();
    ~GameSocket() override;

    void Awake() override;  // logging out of the account logs out of the socket too
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Connection and login.
    // Creates the connection to GameConfig.SocketURL when there is none, with every handler,
    // and opens it. Without an address nothing is made and the log says so.
    void InitManagerSocket();
    bool IsManagerOpen();
    // Waits for the socket to open (checking every kLoginCheckInterval, for at most
    // kLoginTimeLimit), then logs in. A second call while one is waiting does nothing.
    void StartSocketAndLogin();
    bool IsLoginPending() const { return loginPending_; }
    void LoginUser();
    void LogoutUser();
    // Disconnects and drops the connection; the next use makes a new one.
    void DisconnectRoom();

    // Sent events.
    void EnterRoom();                 // "join_room", unless RoomId is "null"
    void ReconnectToSocket();         // "user_reconnect_to_socket"
    void UpdateWebPortalQuestion(const std::string& groupUniqueId);
    void ReconnectToGame();           // "user_reconnect_to_game", unless RoomId is "null"
    void LeaveRoom();                 // "leave_room"; forgets the members and the started game first
    void StartGame();                 // "start_game" with ChosenLevelKey
    void SendCommandToServer(int questionId, int timeSpentMilliseconds, const std::string& answerJson);
    void SendCommandsToServer(int questionId, int stars, int collectables, int timeSpentMilliseconds,
                              const std::string& answerJson);
    void CompleteSimulationSuccess();  // "mission_complete"
    void CompleteSimulationFail();     // "mission_fail"
    void ArrangeMoves();               // "cancel_cmd"
    void GetGroupStatus();             // "get_group_status"
    void SimulationEnd() {}

    // Enters the started game (savedStartGameJson) in the game scene.
    void SaveGameDetailsAndGoIntoGame();
    // Fills roomDetails from an invitation and the invitation panels from it.
    void SetRoomDetails(const Json& payload, bool showPanel);
    void ResetSavedGameJson() { savedStartGameJson.reset(); }
    static bool CheckIsInGameScene();
    // Members of the started game whose role contains "player" (observers excluded); 0 without a game.
    int GetUserInRoomCount() const;

    // Received events: args are the event's arguments (the payload is args[0]).
    void HandleEvent(const std::string& event, const Json& args);
    void OnClientReconnect();
    void OnClientDisconnect(const std::string& reason);

    const std::vector<PlayerReadyStatus>& GetAllPlayerReadyStatus() const { return allPlayerReadyStatus; }
    int GetTotalUserInRoom() const { return totalUserInRoom; }
    int GetQuestionId() const { return questionId; }
    const std::vector<UserJSON>& GetSavedUserJsonList() const { return savedUserJsonList; }
    const AskToJoinRoom& GetRoomDetails() const { return roomDetails; }
    const std::optional<RoomDetailsJson>& GetRoomDetailsJson() const { return savedStartGameJson; }
    std::vector<UsersInRoomJson> GetUsersInRoomJson() const;
    const UserReadyList& GetUserReadyList() const { return userReadyList; }
    const OnlinePlayerList& GetUserOnlineList() const { return onlinePlayerList; }
    bool GetIsGamePaused() const { return isGamePaused; }
    const Json& GetSimulateAllUserJson() const { return simulateUserJsonObject; }

private:
    // tokenArgument: the position of an argument that is a token, masked in the record.
    void Emit(const std::string& event, Json arguments = Json::array(), int tokenArgument = -1);
    void FindSceneManagers(const std::string& sceneName);
    void RegisterHandlers();
    engine::Task CheckSocketOpenAndLogin();
    engine::Task AskGroupStatusLater();

    void OnLoginCallback(const Json& payload);
    void OnUsersInRoom(const Json& payload);
    void OnNewUserArrived(const Json& payload);
    void OnUserLeftRoom(const Json& payload);
    void OnUpdateHost(const Json& payload);
    void OnStartGame(const Json& payload);
    void OnUserReady(const Json& payload);
    void OnSimulationStart(const Json& payload);
    void OnEndGame();
    void OnAskForJoinRoom(const Json& payload);
    void OnCheckReconnectStatus(const Json& payload);
    void OnListOnlinePlayers(const Json& payload);
    void OnPauseRoom(bool paused);
    void OnKickOut();
    void OnGameStatus();
    void OnInGameStatus(const Json& payload);
    void LeaveGame();
    void Drop(const std::string& event, const std::string& why);

    // A connection dropped inside one of its own handlers; freed on the next Update.
    std::unique_ptr<platform::SocketIoClient> retired_;

    int sceneListener_ = -1;
    engine::TaskHandle groupStatusTask_;
    int playedRound_ = 0;  // the round of the last shared run played in this game scene (0: none)
    bool loginPending_ = false;
    bool warnedNoAddress_ = false;
};

/*
 * Keeps the connection to the collaboration server and turns its events into room and game state.
 * Outgoing calls pass through Emit, which creates the client if needed and records what was sent.
 * Incoming events pass through HandleEvent to a handler that checks the payload, updates the saved
 * state and then tells the screen concerned. Those screens are looked up again at each scene load,
 * so handlers test them for null. savedStartGameJson holds the running game: start_game fills it,
 * and leaving, ending or being removed clears it.
 */
#include "collab/GameSocket.h"

#include "collab/MultiplayerManager.h"
#include "collab/TeacherInvitation.h"
#include "config/GameConfig.h"
#include "config/GameManager.h"
#include "editor/CommandManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/JsonText.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "platform/Files.h"
#include "platform/SocketIoClient.h"
#include "telemetry/MaskedSecret.h"

#include <algorithm>
#include <charconv>
#include <utility>

using engine::GameObject;
using engine::Ref;
using nlohmann::ordered_json;

namespace {

constexpr auto kNet = Log::Category::Network;

AccountManager* Account() { return engine::Singleton<AccountManager>::Instance(); }

// The text "null" means no room, both here and in the callers that test for it. A missing account
// gives the same answer.
std::string RoomIdOrNull() {
    AccountManager* account = Account();
    return account ? account->RoomId() : std::string("null");
}

int ChosenStageId() {
    AccountManager* account = Account();
    return account ? account->ChosenStageId() : 0;
}

// A whole decimal number filling the text (an optional leading minus sign).
std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters: "12" gives 12, while "12a" stops at the "a" and
    // gives nothing. Empty text, a leading plus sign and numbers too large for an int are refused
    // as well.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

GameSocket::GameSocket() = default;
GameSocket::~GameSocket() = default;

// ---- lifetime ----

void GameSocket::Awake() {
    Ref<GameSocket> self(this);
    // The account manager reaches the socket through this static function. The Ref test covers a
    // call after this object is gone, and OnDestroy clears the function.
    AccountManager::logoutCollaborationSocket = [self] {
        if (self) self->LogoutUser();
    };
}

void GameSocket::OnDestroy() { AccountManager::logoutCollaborationSocket = nullptr; }

void GameSocket::OnEnable() {
    // A negative id means no listener is registered, so enabling again without a disable in
    // between does not add a second one.
    if (sceneListener_ < 0) {
        Ref<GameSocket> self(this);
        sceneListener_ = engine::SceneManager::AddSceneLoadedListener([self](const engine::Scene& scene) {
            if (self) self->FindSceneManagers(scene.name);
        });
    }
    FindSceneManagers(engine::SceneManager::GetActiveScene().name);  // the scene it was made in
    InitManagerSocket();
}

void GameSocket::OnDisable() {
    if (sceneListener_ >= 0) engine::SceneManager::RemoveSceneLoadedListener(sceneListener_);
    sceneListener_ = -1;
}

void GameSocket::Update() {
    // Frees the client that DisconnectRoom set aside. By the next Update the handler that may have
    // asked for the disconnect has returned.
    retired_.reset();
    if (Manager && Manager->IsOpen() && !isRegistered) {
        // Set before the event goes out, so that later frames do not announce the connection
        // again.
        isRegistered = true;
        Emit("connection");
    }
}

void GameSocket::FindSceneManagers(const std::string& sceneName) {
    commandManager = Ref<CommandManager>(CommandManager::instance);
    // Cleared first, so in scenes other than the two named here the handlers find no multiplayer
    // screen and skip it.
    multiplayerManager = Ref<MultiplayerManager>();
    if (sceneName == "GameLevel" || sceneName == "GameScene")
        multiplayerManager = Ref<MultiplayerManager>(MultiplayerManager::instance);
    teacherInvitation = Ref<TeacherInvitation>(GameObject::FindObjectOfType<TeacherInvitation>(true));
}

// ---- connection and login ----

void GameSocket::InitManagerSocket() {
    // Can be called at any time: an existing client is kept. OnEnable, IsManagerOpen and Emit all
    // come through here, so after DisconnectRoom the next of them builds a new client.
    if (Manager) return;
    const std::string url = GameConfig::SocketURL();
    if (url.empty()) {
        // Without an address each Emit returns here, so the flag limits the warning to one.
        if (!warnedNoAddress_)
            QVLOG_Important("no collaboration server address is configured; collaboration is unavailable", kNet);
        warnedNoAddress_ = true;
        return;
    }
    platform::SocketIoOptions options;
    options.url = url;
    // The connection is opened by hand at the end, after the handlers are in place, so that no
    // early event is missed.
    options.autoConnect = false;
    Manager = std::make_unique<platform::SocketIoClient>(options);
    Manager->SetLogSink([](const std::string& line, bool isWarning) {
        if (isWarning) QVLOG_Important(line, kNet);
        else QVLOG_Minor(line, kNet);
    });
    RegisterHandlers();
    QVLOG_Normal("connecting to the collaboration server", kNet);
    Manager->Open();
}

void GameSocket::RegisterHandlers() {
    Ref<GameSocket> self(this);
    static constexpr const char* kEvents[] = {
        "login_callback", "room_full",     "users_in_room",          "new_user_arrived",      "user_left_room",
        "update_host",    "start_game",    "user_ready",             "simulation_start",      "end_game",
        "ask_for_join_room", "check_reconnect_status", "user_reconnect_to_game", "list_online_players",
        "pause_room",     "unpause_room",  "kick_out",               "game_status",           "in_game_status"};
    // All events share one handler that passes the name on. A new event needs an entry here and a
    // branch in HandleEvent: without the first it is not subscribed to, without the second it is
    // just logged as not handled.
    for (const char* event : kEvents) {
        std::string name(event);
        Manager->On(name, [self, name](const Json& args, const platform::SocketIoClient::Ack&) {
            if (self) self->HandleEvent(name, args);
        });
    }
    Manager->OnReconnect([self](int) {
        if (self) self->OnClientReconnect();
    });
    Manager->OnDisconnect([self](const std::string& reason) {
        if (self) self->OnClientDisconnect(reason);
    });
}

bool GameSocket::IsManagerOpen() {
    InitManagerSocket();
    return Manager && Manager->IsOpen();
}

void GameSocket::StartSocketAndLogin() {
    QVLOG_Normal("StartSocketAndLogin", kNet);
    // One waiting login at a time; a second coroutine would log in twice once the socket opens.
    // CheckSocketOpenAndLogin clears the flag on each of its ways out.
    if (loginPending_) {
        QVLOG_Normal("a socket login is already waiting for the socket to open", kNet);
        return;
    }
    loginPending_ = true;
    StartCoroutine(CheckSocketOpenAndLogin());
}

engine::Task GameSocket::CheckSocketOpenAndLogin() {
    float waited = 0;
    while (!IsManagerOpen()) {
        // IsManagerOpen has just tried to create the client, so having none means no address is
        // configured and waiting would not help.
        if (!Manager) {
            loginPending_ = false;
            QVLOG_Important("no collaboration server to log in to", kNet);
            co_return;
        }
        // The time is the sum of the waits, tested after the socket: with a limit of 10 and an
        // interval of 2, say, the socket is checked six times with five waits between.
        if (waited >= kLoginTimeLimit) {
            loginPending_ = false;
            QVLOG_Important("the collaboration socket did not open within " +
                                std::to_string(static_cast<int>(kLoginTimeLimit)) + " s; socket login given up",
                            kNet);
            co_return;
        }
        co_await engine::WaitForSeconds(kLoginCheckInterval);
        waited += kLoginCheckInterval;
    }
    loginPending_ = false;
    QVLOG_Normal("Socket is opened. Start socket login.", kNet);
    LoginUser();
}

// The token is the first argument, and the final 0 tells Emit which argument to mask in its
// record. OnClientReconnect calls this again for the new connection.
void GameSocket::LoginUser() {
    AccountManager* account = Account();
    Emit("login",
         Json::array({account ? account->Token() : std::string(), engine::Application::deviceModel(),
                      GameManager::GetOSAndVersionString()}),
         0);
}

void GameSocket::LogoutUser() {
    AccountManager* account = Account();
    Emit("logout", Json::array({account ? account->Token() : std::string()}), 0);
}

void GameSocket::DisconnectRoom() {
    if (!Manager) return;
    QVLOG_Normal("disconnecting from the collaboration server", kNet);
    Manager->Close();
    retired_ = std::move(Manager);  // this may run inside one of its handlers
}

// Sends an event and keeps a record of it. tokenArgument is the position of the login token in the
// arguments; a negative or too large position, or one that holds no text, masks nothing. The
// arguments must therefore keep their order when a caller is changed.
void GameSocket::Emit(const std::string& event, Json arguments, int tokenArgument) {
    // The masking is done on a copy, so the server gets the real token while sentEvents holds the
    // masked one.
    Json recorded = arguments;
    if (tokenArgument >= 0 && static_cast<std::size_t>(tokenArgument) < recorded.size() &&
        recorded[static_cast<std::size_t>(tokenArgument)].is_string())
        recorded[static_cast<std::size_t>(tokenArgument)] =
            MaskedSecret(recorded[static_cast<std::size_t>(tokenArgument)].get<std::string>());
    // Recorded before the connection is looked at, so events that could not be sent are listed
    // too. Beyond kMaxSentRecords the oldest records go first.
    sentEvents.push_back({event, std::move(recorded)});
    while (sentEvents.size() > kMaxSentRecords) sentEvents.pop_front();

    InitManagerSocket();
    // An event without a client is dropped, not queued for later.
    if (!Manager) {
        QVLOG_Important("not sent, no connection to the collaboration server: " + event, kNet);
        return;
    }
    QVLOG_Minor("emit " + event, kNet);
    Manager->Emit(event, std::move(arguments));
}

// ---- sent events ----

void GameSocket::EnterRoom() {
    const std::string room = RoomIdOrNull();
    if (room == "null") return;
    Emit("join_room", Json::array({room}));
}

void GameSocket::ReconnectToSocket() {
    AccountManager* account = Account();
    Emit("user_reconnect_to_socket", Json::array({account ? account->Token() : std::string(), RoomIdOrNull()}), 0);
}

void GameSocket::UpdateWebPortalQuestion(const std::string& groupUniqueId) {
    AccountManager* account = Account();
    Emit("web_portal_update_question", Json::array({account ? account->Token() : std::string(), groupUniqueId}), 0);
}

void GameSocket::ReconnectToGame() {
    const std::string room = RoomIdOrNull();
    if (room == "null") return;
    Emit("user_reconnect_to_game", Json::array({room}));
}

void GameSocket::LeaveRoom() {
    // Forgetting the saved game as well means GetUserInRoomCount answers 0 and the next start_game
    // is not taken for a repeat.
    savedUserJsonList.clear();
    savedStartGameJson.reset();
    Emit("leave_room", Json::array({RoomIdOrNull()}));
}

void GameSocket::StartGame() {
    AccountManager* account = Account();
    Emit("start_game", Json::array({account ? account->ChosenLevelKey() : 0}));
}

void GameSocket::SendCommandToServer(int question, int timeSpentMilliseconds, const std::string& answerJson) {
    // Shares its event name with SendCommandsToServer but has a shorter argument list, without
    // token, stars, collectables or room. It carries no token, so no masking position is given.
    Emit("submit_cmd", Json::array({question, timeSpentMilliseconds, answerJson}));
}

void GameSocket::SendCommandsToServer(int question, int stars, int collectables, int timeSpentMilliseconds,
                                      const std::string& answerJson) {
    AccountManager* account = Account();
    // The arguments are told apart by position alone: token first, room last.
    Emit("submit_cmd",
         Json::array({account ? account->Token() : std::string(), question, stars, collectables, timeSpentMilliseconds,
                      answerJson, RoomIdOrNull()}),
         0);
}

void GameSocket::CompleteSimulationSuccess() { Emit("mission_complete"); }

void GameSocket::CompleteSimulationFail() { Emit("mission_fail"); }

void GameSocket::ArrangeMoves() { Emit("cancel_cmd", Json::array({ChosenStageId()})); }

void GameSocket::GetGroupStatus() { Emit("get_group_status"); }

// ---- room state ----

bool GameSocket::CheckIsInGameScene() { return engine::SceneManager::GetActiveScene().name == "GameScene"; }

// Counts the members whose role contains "player", so the roles "player", "player" and "observer"
// give 2. Before a game has started, and after it has ended, the answer is 0.
int GameSocket::GetUserInRoomCount() const {
    if (!savedStartGameJson) return 0;
    int players = 0;
    for (const auto& member : savedStartGameJson->playerList)
        if (Contains(member.role, "player")) ++players;
    return players;
}

std::vector<UsersInRoomJson> GameSocket::GetUsersInRoomJson() const {
    return savedStartGameJson ? savedStartGameJson->playerList : std::vector<UsersInRoomJson>{};
}

// Copies the saved game into the account and GameDataCtx, then loads the game scene. The scene
// load comes last so that the new scene finds these values already set.
void GameSocket::SaveGameDetailsAndGoIntoGame() {
    if (!savedStartGameJson) {
        QVLOG_Important("saved start game is null, cannot continue", kNet);
        return;
    }
    const RoomDetailsJson& game = *savedStartGameJson;
    if (AccountManager* account = Account()) {
        account->SetRoomId(game.roomID);
        account->SetChosenStageId(game.questionID);
        account->SetCollaborationMissionNum(game.missionNum);
        account->SetDisconnectedStatus(2);
        // Up to three members give level key 1 and four or more give 2; an empty list also gives
        // 1.
        if (game.playerList.size() > 1) account->SetChosenLevelKey(game.playerList.size() < 4 ? 1 : 2);
        else account->SetChosenLevelKey(1);
    }
    GameDataCtx::isDeveloperMode = false;
    GameDataCtx::isShowTutorial = false;
    // Also decides how connection changes are treated: OnClientReconnect and OnClientDisconnect
    // leave the room and the panels alone in a single-player game.
    GameDataCtx::isSinglePlayer = game.playerList.size() <= 1;
    playedRound_ = 0;  // a new game scene has played no run yet
    engine::SceneManager::LoadScene("GameScene");
}

// Stores an invitation and fills the invitation panels. The room details and room id are kept even
// when the number of players cannot be read; in that case just the panels stay as they were.
// showPanel is passed on to the panels.
void GameSocket::SetRoomDetails(const Json& payload, bool showPanel) {
    std::string why;
    std::optional<AskToJoinRoom> room = AskToJoinRoom::Read(payload, &why);
    if (!room) return Drop("invitation", why);
    roomDetails = *room;
    if (AccountManager* account = Account()) account->SetRoomId(roomDetails.groupId);
    const QuestionDetails& question = roomDetails.questionDetails;
    std::optional<int> players = ParseDecimal(question.totalPlayer);
    if (!players) {
        QVLOG_Important("the invitation's number of players is not a whole number; panels left as they were", kNet);
        return;
    }
    if (TeacherInvitation* panels = teacherInvitation.get())
        panels->SetInviteDetails(roomDetails.teacherDisplayName, question.mapName, question.levelName,
                                 roomDetails.groupId, *players, question.thumbnail, roomDetails.mission, showPanel);
}

// ---- received events ----

void GameSocket::Drop(const std::string& event, const std::string& why) {
    QVLOG_Important("dropped \"" + event + "\": " + why, kNet);
}

void GameSocket::HandleEvent(const std::string& event, const Json& args) {
    // The arguments arrive as an array, and the handlers get its first element. Events that carry
    // no data are dealt with before this is tested, since the test would discard them.
    const bool hasPayload = args.is_array() && !args.empty();
    // Events that need no payload.
    if (event == "end_game") return OnEndGame();
    if (event == "pause_room") return OnPauseRoom(true);
    if (event == "unpause_room") return OnPauseRoom(false);
    if (event == "kick_out") return OnKickOut();
    if (event == "game_status") return OnGameStatus();
    if (!hasPayload) {
        QVLOG_Minor("\"" + event + "\" without a payload ignored", kNet);
        return;
    }
    const Json& payload = args[0];
    if (event == "login_callback") return OnLoginCallback(payload);
    if (event == "room_full") return QVLOG_Normal("room_full", kNet);
    if (event == "users_in_room") return OnUsersInRoom(payload);
    if (event == "new_user_arrived") return OnNewUserArrived(payload);
    if (event == "user_left_room") return OnUserLeftRoom(payload);
    if (event == "update_host") return OnUpdateHost(payload);
    if (event == "start_game") return OnStartGame(payload);
    if (event == "user_ready") return OnUserReady(payload);
    if (event == "simulation_start") return OnSimulationStart(payload);
    if (event == "ask_for_join_room") return OnAskForJoinRoom(payload);
    if (event == "check_reconnect_status") return OnCheckReconnectStatus(payload);
    if (event == "list_online_players") return OnListOnlinePlayers(payload);
    if (event == "in_game_status") return OnInGameStatus(payload);
    if (event == "user_reconnect_to_game") {
        if (CheckIsInGameScene())
            QVLOG_Normal("user reconnected to the game: " + (payload.is_string() ? payload.get<std::string>() : payload.dump()),
                         kNet);
        return;
    }
    QVLOG_Minor("\"" + event + "\" not handled", kNet);
}

void GameSocket::OnLoginCallback(const Json& payload) {
    std::optional<int> id;
    // The id may come as the text "42" or the number 42. The number is turned into text so that
    // both take the same range check, and one too large for an int is dropped instead of being
    // cut.
    if (payload.is_string()) id = ParseDecimal(payload.get_ref<const std::string&>());
    else if (payload.is_number_integer()) id = ParseDecimal(payload.dump());
    if (!id) return Drop("login_callback", "the user id is not a whole number");
    if (AccountManager* account = Account()) account->SetUserId(*id);
    QVLOG_Normal("socket login done", kNet);
}

void GameSocket::OnUsersInRoom(const Json& payload) {
    std::string why;
    std::optional<JoinRoomJSON> room = JoinRoomJSON::Read(payload, &why);
    if (!room) return Drop("users_in_room", why);
    // The list is replaced once the payload has been read, so a malformed message leaves the
    // earlier members in place.
    savedUserJsonList.clear();
    totalUserInRoom = room->total;
    questionId = room->question_id;
    AccountManager* account = Account();
    if (account) {
        // A total of 2 gives level key 1, and any other total gives 2.
        account->SetChosenLevelKey(room->total == 2 ? 1 : 2);
        account->SetChosenStageId(room->question_id);
        account->SetChosenStageNum(room->question_id);
    }
    // The own entry is found by the socket server's user id ("login_callback"); names can be
    // empty or occur inside each other.
    const int ownId = account ? account->UserId() : 0;
    for (const UserJSON& user : room->userList) {
        // An own id of 0 counts as not known, and the player number is then left as it was.
        if (account && ownId != 0 && user.id == ownId) account->SetPlayerNumber(user.playerNum);
        savedUserJsonList.push_back(user);
    }
    if (TeacherInvitation* panels = teacherInvitation.get()) panels->SetUsersInRoom();
}

void GameSocket::OnNewUserArrived(const Json& payload) {
    std::string why;
    std::optional<UserJSON> user = UserJSON::Read(payload, &why);
    if (!user) return Drop("new_user_arrived", why);
    // Added without a search for the same id, so a member announced twice is listed twice.
    // OnUserLeftRoom takes out one entry at a time.
    savedUserJsonList.push_back(*user);
    QVLOG_Normal("new user arrived; members: " + std::to_string(savedUserJsonList.size()), kNet);
}

void GameSocket::OnUserLeftRoom(const Json& payload) {
    // The leaving user, as an object or as JSON text of one.
    Json user = payload;
    if (payload.is_string()) user = engine::ParseJsonText<Json>(payload.get_ref<const std::string&>());
    std::string why;
    std::optional<UserJSON> left = UserJSON::Read(user, &why);
    if (!left) return Drop("user_left_room", why.empty() ? "not a user" : why);
    // In the game scene the running game's player list changes, while savedUserJsonList, which
    // serves the invitation panels, is left alone. Elsewhere it is the other way round.
    if (CheckIsInGameScene()) {
        QVLOG_Normal("user left the room: " + left->name, kNet);
        // A player taken out of a running game (kicked) no longer counts among the team whose
        // robots must all reach their flags; its robot stays where it stands.
        if (savedStartGameJson) {
            auto& list = savedStartGameJson->playerList;
            list.erase(std::remove_if(list.begin(), list.end(), [&](const UsersInRoomJson& m) { return m.amsID == left->id; }),
                       list.end());
        }
        return;
    }
    const std::string scene = engine::SceneManager::GetActiveScene().name;
    if (scene != "LevelMap" && scene != "StageMap") return;
    // Searches from the end and removes one entry. base() of a reverse iterator points one element
    // further on, hence std::next: for ids 5, 8, 5 and a leaving 5, the last element goes and 5, 8
    // remain.
    auto last = std::find_if(savedUserJsonList.rbegin(), savedUserJsonList.rend(),
                             [&](const UserJSON& member) { return member.id == left->id; });
    if (last != savedUserJsonList.rend()) savedUserJsonList.erase(std::next(last).base());
    if (TeacherInvitation* panels = teacherInvitation.get()) panels->SetUsersInRoom();
}

void GameSocket::OnUpdateHost(const Json& payload) {
    std::string why;
    std::optional<UserJSON> host = UserJSON::Read(payload, &why);
    if (!host) return Drop("update_host", why);
    for (UserJSON& member : savedUserJsonList)
        if (member.id == host->id) member.isHost = true;
}

void GameSocket::OnStartGame(const Json& payload) {
    std::string why;
    std::optional<RoomDetailsJson> game = RoomDetailsJson::Read(payload, &why);
    if (!game) return Drop("start_game", why);
    // A game scene entered without the details (the player went back into a running game after
    // the app was restarted) takes them and is set up again; a true repeat is ignored.
    if (CheckIsInGameScene() && ChosenStageId() == game->questionID && savedStartGameJson) {
        QVLOG_Normal("start_game for the question already running ignored", kNet);
        return;
    }
    // Stored before the next call, which takes the game from savedStartGameJson and not from a
    // parameter.
    savedStartGameJson = std::move(*game);
    SaveGameDetailsAndGoIntoGame();
}

void GameSocket::OnUserReady(const Json& payload) {
    std::string why;
    std::optional<UserReadyList> ready = UserReadyList::Read(payload, &why);
    if (!ready) return Drop("user_ready", why);
    // Stored before the screen is told, because the call to the screen carries no list.
    userReadyList = std::move(*ready);
    if (CheckIsInGameScene())
        if (MultiplayerManager* screen = multiplayerManager.get()) screen->SetPlayerReadyStatus();
}

void GameSocket::OnSimulationStart(const Json& payload) {
    if (!payload.is_object() && !payload.is_string() && !payload.is_array())
        return Drop("simulation_start", "the programs are neither an object nor a text");
    // The server marks each run with its round and sends it again to a game that comes back
    // after the run began; a game that has played that round already leaves it.
    const int round = payload.is_object() && payload.contains("round") && payload["round"].is_number_integer()
                          ? payload["round"].get<int>()
                          : 0;
    if (round > 0 && round == playedRound_ && CheckIsInGameScene()) {
        QVLOG_Normal("simulation_start of round " + std::to_string(round) + " played already; left", kNet);
        return;
    }
    // Kept before the scene is tested, so the programs are stored even when they cannot run now.
    simulateUserJsonObject = payload;
    CommandManager* commands = commandManager.get();
    if (!CheckIsInGameScene() || !commands) {
        QVLOG_Normal("simulation_start kept; no game scene to run it in", kNet);
        return;
    }
    QVLOG_Normal("the shared run starts", kNet);
    // Marked when the run really starts. A payload that was merely kept does not count as played,
    // so the same round sent again can still run.
    playedRound_ = round;
    commands->ReadyToRunCommands(payload);
}

// The common way out of a game for OnEndGame, OnKickOut and OnInGameStatus. Each clears
// savedStartGameJson first; outside the game scene there is nothing more to do.
void GameSocket::LeaveGame() {
    if (!CheckIsInGameScene()) return;
    if (MultiplayerManager* screen = multiplayerManager.get()) screen->EndGame();
}

void GameSocket::OnEndGame() {
    if (AccountManager* account = Account()) account->SetDisconnectedStatus(1);
    // Were the game kept, a new start_game for the same question arriving while the game scene is
    // still up would be ignored as a repeat.
    savedStartGameJson.reset();
    LeaveGame();
}

void GameSocket::OnKickOut() {
    QVLOG_Normal("removed from the room by the teacher", kNet);
    savedStartGameJson.reset();
    LeaveGame();
}

void GameSocket::OnAskForJoinRoom(const Json& payload) {
    std::string why;
    // Checked before the file is written, so a malformed invitation does not replace a good one.
    // The text stored is the payload itself, not the fields read from it.
    if (!AskToJoinRoom::Read(payload, &why)) return Drop("ask_for_join_room", why);
    if (AccountManager* account = Account()) account->SetDisconnectedStatus(1);
    // The file's place is fixed; the payload only fills it.
    const auto file = engine::Application::persistentDataPath() / kRoomDataFile;
    std::string error;
    // A failed write is just logged; the invitation is still shown.
    if (!platform::Files::WriteAtomic(file, payload.dump(), &error))
        QVLOG_Important("the invitation could not be kept in " + std::string(kRoomDataFile) + ": " + error, kNet);
    SetRoomDetails(payload, true);
}

void GameSocket::OnCheckReconnectStatus(const Json& payload) {
    // Inside the game scene this status is ignored, since it steers the invitation panels.
    if (CheckIsInGameScene()) return;
    std::string why;
    std::optional<AskToJoinRoom> room = AskToJoinRoom::Read(payload, &why);
    if (!room) return Drop("check_reconnect_status", why);
    if (AccountManager* account = Account()) account->SetDisconnectedStatus(1);
    roomDetails = *room;
    TeacherInvitation* panels = teacherInvitation.get();
    // The waiting animation is taken away for every status and put back below for
    // PLAYING_ANIMATION alone.
    if (panels) panels->ShowWaitingAnimation(false);
    const std::string& status = roomDetails.status;
    if (status == "WAITING" || status == "WAITING_ROOM") {
        SetRoomDetails(payload, true);
    } else if (status == "IN_GAME") {
        SetRoomDetails(payload, false);
        EnterRoom();
        // Looked up again, as the pointer was taken before the two calls above.
        if ((panels = teacherInvitation.get())) panels->ShowReconnectChoice();
    } else if (status == "PLAYING_ANIMATION") {
        // Remembers the wait, so that a later ROUND_ENDED shows the round's end; without a wait
        // before it, that status shows nothing.
        isWaitingForAnimation = true;
        QVLOG_Normal("currently playing animation, wait for a while", kNet);
        // One question at a time, however often the room says so.
        if (!groupStatusTask_.running()) groupStatusTask_ = StartCoroutine(AskGroupStatusLater());
        if (panels) panels->ShowWaitingAnimation(true);
    } else if (status == "ROUND_ENDED") {
        if (isWaitingForAnimation) {
            QVLOG_Normal("round ended", kNet);
            if (panels) panels->ShowRoundEnd();
        }
        isWaitingForAnimation = false;
    }
}

engine::Task GameSocket::AskGroupStatusLater() {
    // The delay spaces out the questions: each PLAYING_ANIMATION that arrives with no question
    // pending starts one more.
    co_await engine::WaitForSeconds(kGroupStatusDelay);
    GetGroupStatus();
}

void GameSocket::OnListOnlinePlayers(const Json& payload) {
    std::string why;
    std::optional<OnlinePlayerList> online = OnlinePlayerList::Read(payload, &why);
    if (!online) return Drop("list_online_players", why);
    // As with the ready list, the list is stored first and the screen is then told without being
    // handed it.
    onlinePlayerList = std::move(*online);
    if (CheckIsInGameScene())
        if (MultiplayerManager* screen = multiplayerManager.get()) screen->SetPlayerConnectionStatus();
}

void GameSocket::OnPauseRoom(bool paused) {
    // Kept in any scene, while the overlay is opened or closed in the game scene alone.
    isGamePaused = paused;
    if (CheckIsInGameScene())
        if (MultiplayerManager* screen = multiplayerManager.get()) screen->OpenPauseOverlay(paused);
}

void GameSocket::OnGameStatus() {
    CommandManager* commands = commandManager.get();
    // Sends the present state of the main panel's program; with no command manager an empty list,
    // "[]", goes out in its place.
    Emit("init_webgl", Json::array({ChosenStageId(), commands ? commands->GetAnswerJSON(Panel::MainPanel) : "[]"}));
}

void GameSocket::OnInGameStatus(const Json& payload) {
    if (!payload.is_boolean()) return Drop("in_game_status", "not a boolean");
    // True means the game still runs and nothing changes. False ends the game on this client, but
    // just in the game scene of a collaborative game.
    if (payload.get<bool>() || !CheckIsInGameScene() || GameDataCtx::isSinglePlayer) return;
    savedStartGameJson.reset();
    LeaveGame();
}

void GameSocket::OnClientReconnect() {
    QVLOG_Normal("reconnect", kNet);
    // The login goes out first, ahead of the room and game events below, and also in a
    // single-player game, where those events are not sent.
    LoginUser();
    AccountManager* account = Account();
    // A disconnected status of 0 means there is no room to go back to. OnClientDisconnect uses the
    // same test, so the panel it opens is one this method gets as far as closing.
    if (GameDataCtx::isSinglePlayer || !account || account->DisconnectedStatus() == 0) return;
    EnterRoom();
    if (CheckIsInGameScene()) ReconnectToGame();
    if (TeacherInvitation* panels = teacherInvitation.get()) panels->CloseReconnectPanel();
    // The game scene has no invitation panels: its own reconnecting panel goes.
    if (MultiplayerManager* screen = multiplayerManager.get()) screen->SelfReconnected();
}

void GameSocket::OnClientDisconnect(const std::string& reason) {
    QVLOG_Normal("disconnect", kNet);
    QVLOG_Minor("disconnect reason: " + reason, kNet);
    AccountManager* account = Account();
    // The player is told of the loss in a collaborative game scene and nowhere else.
    // OnClientReconnect takes the notice back through SelfReconnected.
    if (GameDataCtx::isSinglePlayer || !account || account->DisconnectedStatus() == 0 || !CheckIsInGameScene()) return;
    if (MultiplayerManager* screen = multiplayerManager.get()) screen->SelfDisconnected();
}

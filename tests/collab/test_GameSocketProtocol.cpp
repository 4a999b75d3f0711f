// The collaboration socket against the npm socket.io server started by the test on 127.0.0.1: a
// probe connection on the same server plays the collaboration server's part, sending the events
// the test asks for and reporting what the game sent.
#include "collab/GameSocket.h"
#include "collab/PlayerInfo.h"
#include "collab/TeacherInvitation.h"
#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/JsonText.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "platform/SocketIoClient.h"
#include "telemetry/Log.h"
#include "tests/support/SocketIoTestServer.h"
#include "tests/support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using engine::GameObject;
using Json = nlohmann::ordered_json;
using testsupport::FramesUntil;

// The invitation panels of a menu scene, as small as shows what they do.
struct InvitationFixture {
    // Plain pointers to objects that the engine owns. They are replaced, not freed, when the scene
    // is built again.
    TeacherInvitation* panels = nullptr;
    std::vector<PlayerInfo*> members;

    static engine::Label* Label(const char* name, GameObject* parent) {
        return GameObject::Create(name, parent)->AddComponent<engine::Label>();
    }
    // Creates the objects and wires them into the component by hand, as a scene file would. The
    // panels and slots start inactive, so a test that finds one active knows that the socket's
    // event opened it.
    void Build() {
        GameObject* root = GameObject::Create("Invitation");
        panels = root->AddComponent<TeacherInvitation>();
        // The loop goes over the addresses of the component's own fields, so each new object is
        // stored in the field it was made for.
        for (auto* panel : {&panels->overlay, &panels->invitePanel, &panels->waitingRoom, &panels->reconnectPanel,
                            &panels->reconnectingPanel, &panels->waitingAnimationPanel, &panels->roundEndPanel}) {
            GameObject* g = GameObject::Create("Panel", root);
            g->SetActive(false);
            *panel = g;
        }
        panels->teacherName = Label("Teacher", root);
        panels->mapName = Label("Map", root);
        panels->levelName = Label("Level", root);
        panels->roomId = Label("Room", root);
        // Two labels against the three missions of Invitation(), so the tests cover a mission that
        // has nowhere to go.
        for (int i = 0; i < 2; ++i) panels->missionTexts.emplace_back(Label("Mission", root));
        GameObject* slots = GameObject::Create("Slots", root);
        // Four slots, with one activated for each expected player: an invitation for "3" leaves
        // the last one inactive.
        for (int i = 0; i < 4; ++i) GameObject::Create("Slot", slots)->SetActive(false);
        panels->waitingRoomPlayerList = slots;
        GameObject* list = GameObject::Create("Members", root);
        for (int i = 0; i < 4; ++i) {
            GameObject* card = GameObject::Create("Member", list);
            auto* info = card->AddComponent<PlayerInfo>();
            info->playerName = Label("Name", card);
            // Kept in card order, so members[i] is the card for place i of the member list.
            members.push_back(info);
        }
        panels->playersList = list;
        panels->waitingText = GameObject::Create("Waiting", root);
    }
    int ActiveSlots() const {
        int n = 0;
        for (const auto& slot : panels->waitingRoomPlayerList->children()) n += slot->activeSelf();
        return n;
    }
};

// At namespace scope because the scene builders capture nothing. Each load of LevelMap or StageMap
// replaces its contents, so pointers copied out of it before a load must not be used after it.
InvitationFixture menu;

// Two clients share one server: the game's own socket, and a probe that tells the server what to
// send and asks what it received. Nothing arrives between frames, so each check needs frames to
// run first, through FramesUntil, Settle or WaitSent.
class GameSocketProtocolTest : public ::testing::Test {
protected:
    // Declared before the probe, so it is destroyed after it and the probe never outlives its
    // server.
    testsupport::SocketIoTestServer server;
    testsupport::TempDir data{"velmora-gamesocket"};
    std::unique_ptr<platform::SocketIoClient> probe;
    GameSocket* socket = nullptr;
    AccountManager* account = nullptr;

    void SetUp() override {
        // A failed assertion in SetUp skips the test body, so missing server modules are reported
        // with this hint and not as a row of timeouts.
        ASSERT_TRUE(std::filesystem::exists(testsupport::SocketIoServerDir() / "node_modules/socket.io"))
            << "run npm ci in tests/platform/socketio_server (scripts/setup.sh does)";
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        Log::Instance().Clear();
        GameDataCtx::ResetToStartValues();
        // Moves the files the socket writes, such as the kept invitation, into this test's own
        // directory. One test can then check that no file was made.
        engine::Application::SetPersistentDataPath(data.path());
        for (const char* scene : {"LevelMap", "StageMap"})
            engine::SceneManager::RegisterScene(scene, [] {
                menu = InvitationFixture{};
                menu.Build();
            });
        // An empty scene is enough: these tests only need the game to be in it, not to play.
        engine::SceneManager::RegisterScene("GameScene", [] {});
        // Port 0 asks the system for a free port, so the address is known only after the start and
        // is handed to the configuration then.
        ASSERT_TRUE(server.Start(0));
        GameConfig::SetSocketURL(server.url());
        account = engine::Singleton<AccountManager>::Instance();
        account->SetToken("tok-1");
        account->SetUserId(11);
        account->SetRoomId("null");
        LoadScene("LevelMap");

        platform::SocketIoOptions options;
        options.url = server.url();
        probe = std::make_unique<platform::SocketIoClient>(options);
        bool probing = false;
        // Registered before the connection opens, so the server's answer cannot come before there
        // is a handler for it.
        probe->On("probing", [&](const Json&, const platform::SocketIoClient::Ack&) { probing = true; });
        probe->Open();
        probe->Emit("probe");
        // From here on the server knows which connection is the probe. The test waits for this
        // before it relies on scripted events.
        ASSERT_TRUE(FramesUntil([&] { return probing; }, 5));
        socket = engine::Singleton<GameSocket>::Instance();
        ASSERT_TRUE(FramesUntil([&] { return socket->IsManagerOpen(); }, 5));
    }
    void TearDown() override {
        // The probe closes first, while the server and the engine are still there.
        probe.reset();
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        GameDataCtx::ResetToStartValues();
    }

    static void LoadScene(const std::string& name) {
        engine::SceneManager::LoadScene(name);
        // A load takes effect during a frame, so one frame is run before the caller looks at the
        // new scene.
        engine::Engine::Frame();
    }
    // The collaboration server sends name(args...) to the game.
    void Send(const std::string& name, Json args = Json::array()) {
        // The script is one flat array: Send("login_callback", ["57"]) becomes ["login_callback",
        // "57"]. args has to be an array even for a single value, because its elements are what
        // gets appended.
        Json script = Json::array({name});
        for (auto& a : args) script.push_back(a);
        probe->Emit("script", script);
    }
    // Every event the game has sent, oldest first, each [name, args...].
    Json History() {
        // The answer comes through the acknowledgement of the emit while frames run. If none comes
        // within the limit, the test is marked failed and the result stays null, which callers
        // loop over as if it were empty.
        Json seen;
        bool answered = false;
        probe->Emit("history", Json::array(), [&](const Json& args) {
            seen = args.empty() ? Json::array() : args[0];
            answered = true;
        });
        EXPECT_TRUE(FramesUntil([&] { return answered; }, 5));
        return seen;
    }
    // Returns whole entries with the name at index 0, so the first argument of an event is at
    // index 1.
    std::vector<Json> Sent(const std::string& name) {
        std::vector<Json> found;
        for (const Json& e : History())
            if (e.is_array() && !e.empty() && e[0] == name) found.push_back(e);
        return found;
    }
    bool WaitSent(const std::string& name, double seconds = 5) {
        // Each check is itself a round trip through History(), so the game's frames go on running
        // inside the condition as well.
        return FramesUntil([&] { return !Sent(name).empty(); }, seconds);
    }
    // Runs frames until the game has handled what the probe sent before (a round trip through the server).
    void Settle() {
        // The marker goes down the same connection after everything sent before it, and events
        // arrive in order. Once the game has logged room_full, the earlier ones have been handled
        // too.
        Send("room_full", Json::array({"marker"}));
        // Compared with an earlier count and not with zero, because each call adds another
        // room_full to the log.
        const int before = Logs("room_full");
        ASSERT_TRUE(FramesUntil([&] { return Logs("room_full") > before; }, 5));
    }
    static int Logs(const std::string& text) {
        int n = 0;
        for (const auto& record : Log::Instance().GetAllLogs())
            if (record.message.find(text) != std::string::npos) n += record.occurances;
        return n;
    }
    // totalPlayer is text here because the game expects text; as a number the whole invitation is
    // dropped. The three missions are one more than the labels of the fixture.
    static Json Invitation(const std::string& status, const std::string& totalPlayer = "3") {
        return Json{{"groupId", "g-7"},
                    {"teacherDisplayName", "Ms Rowe"},
                    {"questionDetails",
                     {{"mapName", "Moon"}, {"levelName", "Craters"}, {"totalPlayer", totalPlayer}, {"thumbnail", "t.png"}}},
                    {"mission", {"Reach the flag", "Collect", "Beyond the labels"}},
                    {"status", status}};
    }
    static Json Member(int id, const std::string& name, bool host, int number) {
        return Json{{"id", id}, {"name", name}, {"isHost", host}, {"playerNum", number}};
    }
    // Members get ids from 100 upward, so three members are 100, 101 and 102, and a test can name
    // one by its id. online is text, not a boolean.
    static Json StartGame(int question, int members, const std::string& status = "IN_GAME_WAITING") {
        Json list = Json::array();
        for (int i = 0; i < members; ++i)
            list.push_back({{"amsID", 100 + i}, {"name", "P" + std::to_string(i)}, {"gender", "M"}, {"online", "true"},
                            {"role", "player"}});
        return Json{{"roomID", "g-7"}, {"roomInfo", {{"map", "Moon"}, {"level", "Craters"}}}, {"roomStatus", status},
                    {"roomNum", 3},    {"playerList", list},                                {"questionID", question},
                    {"missionNum", 2}};
    }
};

TEST_F(GameSocketProtocolTest, AnnouncesItselfOnceAndLogsInOnceAtATime) {
    ASSERT_TRUE(WaitSent("connection"));
    // A new connection: the login waits for it to open, and a second request meanwhile adds none.
    socket->DisconnectRoom();
    socket->StartSocketAndLogin();
    socket->StartSocketAndLogin();
    EXPECT_TRUE(socket->IsLoginPending());
    ASSERT_TRUE(WaitSent("login"));
    // WaitSent returns at the first login. Settling gives a second one time to arrive before they
    // are counted.
    Settle();
    std::vector<Json> logins = Sent("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0][1], "tok-1");
    EXPECT_EQ(logins[0].size(), 4u);  // token, device model, system and version
    EXPECT_EQ(Logs("tok-1"), 0) << "the token is never logged";
    // The history covers both connections to this server, so an announcement for each of them
    // would show up as two.
    EXPECT_EQ(Sent("connection").size(), 1u) << "the process announces itself once, not per connection";

    // The socket server's user id, as text or as a number; anything else leaves it.
    Send("login_callback", Json::array({"57"}));
    Settle();
    EXPECT_EQ(account->UserId(), 57);
    Send("login_callback", Json::array({58}));
    Send("login_callback", Json::array({"59x"}));
    Send("login_callback", Json::array({Json{{"id", 60}}}));
    Settle();
    // 58 came as a number and was taken. "59x" is not a number throughout and the object is
    // neither text nor number, so both are dropped, which makes the two log lines counted next.
    EXPECT_EQ(account->UserId(), 58);
    EXPECT_EQ(Logs("dropped \"login_callback\""), 2);

    socket->LogoutUser();
    ASSERT_TRUE(WaitSent("logout"));
    EXPECT_EQ(Sent("logout")[0], Json::array({"logout", "tok-1"}));
}

// With the server gone the login can never be sent. It must end by itself, and leave the socket
// ready to take another request.
TEST_F(GameSocketProtocolTest, ALoginGivesUpWhenTheSocketNeverOpens) {
    // The server goes first, so the connection asked for after DisconnectRoom has nothing to
    // reach.
    server.Kill();
    socket->DisconnectRoom();
    socket->StartSocketAndLogin();
    ASSERT_TRUE(socket->IsLoginPending());
    // Simulated time: the limit passes without waiting for it.
    const int frames = static_cast<int>((GameSocket::kLoginTimeLimit + 1) * 60);
    for (int i = 0; i < frames && socket->IsLoginPending(); ++i) engine::Engine::Frame();
    EXPECT_FALSE(socket->IsLoginPending());
    EXPECT_EQ(Logs("socket login given up"), 1);
    socket->StartSocketAndLogin();  // a later request tries again
    EXPECT_TRUE(socket->IsLoginPending());
}

// Takes one player from the invitation through the waiting room. The events build on each other:
// the invitation sets the room id that join_room sends, and the member list is what the later host
// and leave events change.
TEST_F(GameSocketProtocolTest, AnInvitationFillsThePanelsAndTheMembersAreKeptById) {
    Send("ask_for_join_room", Json::array({Invitation("WAITING")}));
    ASSERT_TRUE(FramesUntil([&] { return account->RoomId() == "g-7"; }, 5));
    EXPECT_EQ(account->DisconnectedStatus(), 1);
    EXPECT_TRUE(menu.panels->invitePanel->activeSelf());
    EXPECT_TRUE(menu.panels->overlay->activeSelf());
    EXPECT_EQ(menu.panels->teacherName->text, "Ms Rowe");
    EXPECT_EQ(menu.panels->mapName->text, "Moon");
    EXPECT_EQ(menu.panels->roomId->text, "g-7");
    EXPECT_EQ(menu.ActiveSlots(), 3);
    EXPECT_EQ(menu.panels->missionTexts[1]->text, "Collect");  // the third mission has no label
    // The invitation is kept in its fixed file, content only.
    std::ifstream kept(data / GameSocket::kRoomDataFile);
    std::stringstream text;
    text << kept.rdbuf();
    // Compared after parsing, so spacing in the file does not matter. The order of the keys does,
    // because ordered_json compares objects in order.
    EXPECT_EQ(engine::ParseJsonText<Json>(text.str()), Invitation("WAITING"));

    menu.panels->JoinRoom();
    ASSERT_TRUE(WaitSent("join_room"));
    EXPECT_EQ(Sent("join_room")[0], Json::array({"join_room", "g-7"}));
    EXPECT_TRUE(menu.panels->waitingRoom->activeSelf());
    EXPECT_FALSE(menu.panels->invitePanel->activeSelf());

    // An empty name and names inside each other: the own entry and the leaver go by id.
    account->SetDisplayName("Al");
    Send("users_in_room",
         Json::array({Json{{"total", 3},
                           {"question_id", 204},
                           {"userList", {Member(5, "", false, 1), Member(11, "Alan", true, 2), Member(12, "Al", false, 3)}}}}));
    Settle();
    // The own entry is found by user id 11, which is number 2. By the display name Al it would
    // have been member 12 with number 3, or Alan only because the name contains it.
    EXPECT_EQ(account->PlayerNumber(), 2);
    // The level key follows total here: 3 gives 2, and 2 gives 1 further down. start_game has its
    // own limit, where three members still give 1.
    EXPECT_EQ(account->ChosenLevelKey(), 2);
    EXPECT_EQ(account->ChosenStageId(), 204);
    // The stage id and the stage number both take the question id.
    EXPECT_EQ(account->ChosenStageNum(), 204);
    ASSERT_EQ(socket->GetSavedUserJsonList().size(), 3u);
    EXPECT_EQ(menu.members[1]->playerName->text, "Alan");
    EXPECT_FALSE(menu.panels->waitingText->activeSelf());
    EXPECT_FALSE(menu.members[3]->gameObject()->activeSelf());

    // The host flag is given to 12, who then leaves. The leave event carries its member as JSON
    // text, not as an object.
    Send("update_host", Json::array({Member(12, "Al", true, 3)}));
    Send("user_left_room", Json::array({Member(12, "Al", false, 3).dump()}));
    Settle();
    ASSERT_EQ(socket->GetSavedUserJsonList().size(), 2u);
    EXPECT_EQ(socket->GetSavedUserJsonList()[0].id, 5);
    EXPECT_EQ(socket->GetSavedUserJsonList()[1].name, "Alan");
    // update_host sets the flag on the member it names and clears nobody else's, so Alan is still
    // a host.
    EXPECT_TRUE(socket->GetSavedUserJsonList()[1].isHost) << "no member loses the host flag";
    // Cards are not moved up when someone leaves. Alan stays on the second card, and the third is
    // emptied in place.
    EXPECT_EQ(menu.members[1]->playerName->text, "Alan");
    EXPECT_EQ(menu.members[2]->playerId, 0) << "the leaver's card is emptied";

    // Two players: level key 1. A number of players that is not a number leaves the panels.
    Send("users_in_room", Json::array({Json{{"total", 2}, {"question_id", 205}, {"userList", Json::array()}}}));
    Send("ask_for_join_room", Json::array({Invitation("WAITING", "three")}));
    Settle();
    EXPECT_EQ(account->ChosenLevelKey(), 1);
    // Still the three slots of the first invitation: "three" cannot be read as a number, so the
    // slots are left as they were.
    EXPECT_EQ(menu.ActiveSlots(), 3);
}

// One member makes it a single-player game, two or more a collaborative one. The level key changes
// later, between three members and four.
TEST_F(GameSocketProtocolTest, StartGameEntersTheGameByTheNumberOfMembers) {
    struct Case {
        int members;
        bool single;
        int levelKey;
    };
    for (Case c : {Case{1, true, 1}, Case{2, false, 1}, Case{3, false, 1}, Case{4, false, 2}, Case{5, false, 2}}) {
        SCOPED_TRACE(c.members);
        // Each case has to begin outside the game, because a start that arrives inside the game
        // scene is judged by its question id first.
        LoadScene("LevelMap");
        Send("start_game", Json::array({StartGame(300 + c.members, c.members)}));
        ASSERT_TRUE(FramesUntil([] { return GameSocket::CheckIsInGameScene(); }, 5));
        EXPECT_EQ(GameDataCtx::isSinglePlayer, c.single);
        EXPECT_EQ(account->ChosenLevelKey(), c.levelKey);
        EXPECT_EQ(account->ChosenStageId(), 300 + c.members);
        EXPECT_EQ(account->RoomId(), "g-7");
        EXPECT_EQ(account->DisconnectedStatus(), 2);
        EXPECT_EQ(account->CollaborationMissionNum(), 2);
        ASSERT_TRUE(socket->GetRoomDetailsJson());
        EXPECT_EQ(static_cast<int>(socket->GetRoomDetailsJson()->playerList.size()), c.members);
    }
    // In the game: the running question again is ignored, another one is taken.
    Send("start_game", Json::array({StartGame(305, 2, "IN_GAME_RUNNING")}));
    Settle();
    // The last case left question 305 running. Its repeat came with another status, so the old
    // status shows that the repeat was not stored.
    EXPECT_EQ(socket->GetRoomDetailsJson()->roomStatus, "IN_GAME_WAITING");
    Send("start_game", Json::array({StartGame(306, 2, "IN_GAME_RUNNING")}));
    Settle();
    EXPECT_EQ(socket->GetRoomDetailsJson()->questionID, 306);

    // The room's state while playing.
    Send("pause_room");
    Settle();
    EXPECT_TRUE(socket->GetIsGamePaused());
    Send("unpause_room");
    Send("user_ready", Json::array({Json{{"playerList", {101}}}}));
    Send("list_online_players", Json::array({Json{{"playerList", {100, 101}}}}));
    Send("simulation_start", Json::array({Json{{"result", Json::array()}}}));
    Send("game_status");
    // game_status was sent last, and init_webgl is waited for as its answer. By then the events
    // sent before it have been handled, so the checks below need no Settle.
    ASSERT_TRUE(WaitSent("init_webgl"));
    // The question reported is 306, which replaced 305 while the game was open.
    EXPECT_EQ(Sent("init_webgl")[0][1], 306);
    EXPECT_FALSE(socket->GetIsGamePaused());
    EXPECT_EQ(socket->GetUserReadyList().playerList, std::vector<int>{101});
    EXPECT_EQ(socket->GetUserOnlineList().playerList, (std::vector<int>{100, 101}));
    // The payload is kept whole, as the scene later takes its run from it.
    EXPECT_EQ(socket->GetSimulateAllUserJson(), (Json{{"result", Json::array()}}));

    // Leaving: the game's end keeps the player invited; a removal and a lost game do not.
    Send("in_game_status", Json::array({true}));
    Settle();
    // in_game_status with true leaves the saved start alone; only false clears it.
    EXPECT_TRUE(socket->GetRoomDetailsJson());
    Send("in_game_status", Json::array({false}));
    Settle();
    EXPECT_FALSE(socket->GetRoomDetailsJson());
    // Puts an empty start back, so that the next event has something to clear. Without it the
    // check would pass on the result of the event before.
    socket->savedStartGameJson = RoomDetailsJson{};
    Send("end_game");
    Settle();
    EXPECT_FALSE(socket->GetRoomDetailsJson());
    EXPECT_EQ(account->DisconnectedStatus(), 1);
    socket->savedStartGameJson = RoomDetailsJson{};
    Send("kick_out");
    Settle();
    EXPECT_FALSE(socket->GetRoomDetailsJson());
}

// A game scene opened by the reconnect button before the room's start came (the game had been
// restarted) takes the start when it comes; a player removed mid-game stops counting for the win.
TEST_F(GameSocketProtocolTest, AReconnectedGameTakesItsStartAndARemovedPlayerStopsCounting) {
    // The same question as the start that follows. With no start saved yet it must still be taken,
    // so a matching stage id alone does not make it a repeat.
    account->SetChosenStageId(306);
    GameDataCtx::isSinglePlayer = false;
    LoadScene("GameScene");
    ASSERT_FALSE(socket->GetRoomDetailsJson());
    Send("start_game", Json::array({StartGame(306, 3, "IN_GAME")}));
    // Waits for the start itself and not for the scene, since the game scene is already open here.
    ASSERT_TRUE(FramesUntil([&] { return socket->GetRoomDetailsJson().has_value(); }, 5));
    EXPECT_TRUE(GameSocket::CheckIsInGameScene());
    EXPECT_FALSE(GameDataCtx::isSinglePlayer);
    EXPECT_EQ(socket->GetUserInRoomCount(), 3);

    // Removed by the teacher: the payload is JSON text; the others play on as a team of two.
    Send("user_left_room", Json::array({Json{{"id", 101}, {"name", "P1"}}.dump()}));
    Settle();
    // The member is removed from the saved start, which is what GetUserInRoomCount and
    // GetUsersInRoomJson both report from.
    EXPECT_EQ(socket->GetUserInRoomCount(), 2);
    std::vector<int> ids;
    for (const auto& m : socket->GetUsersInRoomJson()) ids.push_back(m.amsID);
    EXPECT_EQ(ids, (std::vector<int>{100, 102}));
    // A true repeat of the running question's start changes nothing.
    Send("start_game", Json::array({StartGame(306, 4, "IN_GAME")}));
    Settle();
    // The repeated start lists four members. Had it been taken, the removed player would be back
    // and the count would be 4.
    EXPECT_EQ(socket->GetUserInRoomCount(), 2);

}

// The same event leads to different panels depending on the room's status and on what came before:
// ROUND_ENDED shows its panel only if PLAYING_ANIMATION had made the player wait.
TEST_F(GameSocketProtocolTest, ReconnectStatusOffersTheGameOrWaitsForTheRound) {
    // A round end that was not waited for shows nothing.
    Send("check_reconnect_status", Json::array({Invitation("ROUND_ENDED")}));
    Settle();
    EXPECT_EQ(account->DisconnectedStatus(), 1);
    EXPECT_FALSE(menu.panels->roundEndPanel->activeSelf());

    Send("check_reconnect_status", Json::array({Invitation("PLAYING_ANIMATION")}));
    Settle();
    EXPECT_TRUE(menu.panels->waitingAnimationPanel->activeSelf());
    EXPECT_EQ(Logs("currently playing animation, wait for a while"), 1);
    // Checked at once, before the delay has passed: the first question to the server must not go
    // out together with the panel.
    EXPECT_TRUE(Sent("get_group_status").empty());
    ASSERT_TRUE(WaitSent("get_group_status")) << "asked again after 3 s";

    Send("check_reconnect_status", Json::array({Invitation("ROUND_ENDED")}));
    Settle();
    // The wait is over, so one panel replaces the other. This is the same payload that showed
    // nothing at the start of the test.
    EXPECT_FALSE(menu.panels->waitingAnimationPanel->activeSelf());
    EXPECT_TRUE(menu.panels->roundEndPanel->activeSelf());
    menu.panels->RoundEndButton();
    EXPECT_FALSE(menu.panels->overlay->activeSelf());

    Send("check_reconnect_status", Json::array({Invitation("IN_GAME")}));
    // IN_GAME sends join_room without any button being pressed. What the player is offered is the
    // way back into the game, not the invitation.
    ASSERT_TRUE(WaitSent("join_room"));
    EXPECT_TRUE(menu.panels->reconnectPanel->activeSelf());
    EXPECT_FALSE(menu.panels->invitePanel->activeSelf());
    EXPECT_EQ(account->RoomId(), "g-7");

    // The player takes the offer: into the game; there the room's status changes nothing.
    Send("users_in_room", Json::array({Json{{"total", 2}, {"question_id", 9}, {"userList", {Member(11, "A", true, 1), Member(12, "B", false, 2)}}}}));
    Settle();
    menu.panels->ReconnectToGame();
    // The scene change asked for by the button happens in this frame.
    engine::Engine::Frame();
    ASSERT_TRUE(GameSocket::CheckIsInGameScene());
    EXPECT_FALSE(GameDataCtx::isSinglePlayer);
    EXPECT_EQ(account->DisconnectedStatus(), 2);
    ASSERT_TRUE(WaitSent("user_reconnect_to_game"));
    // 0 is a value that this event would otherwise overwrite, as the 1 after the first one showed,
    // so finding it unchanged proves that the status is ignored in the game.
    account->SetDisconnectedStatus(0);
    Send("check_reconnect_status", Json::array({Invitation("WAITING")}));
    Settle();
    EXPECT_EQ(account->DisconnectedStatus(), 0);
}

// The game has to come back without any help from the player: login first, then its room, then the
// running game. It needs the room id, the status 2 and the collaborative game scene that are set
// up here.
TEST_F(GameSocketProtocolTest, AfterTheServerComesBackTheGameLogsInAndRejoinsItsRoom) {
    // Read before the server is killed, so the new one can take the same port; both clients go on
    // trying the old address.
    const int port = server.port();
    socket->StartSocketAndLogin();
    ASSERT_TRUE(WaitSent("login"));
    account->SetRoomId("g-9");
    account->SetDisconnectedStatus(2);
    GameDataCtx::isSinglePlayer = false;
    LoadScene("GameScene");

    server.Kill();
    // The game must have noticed the loss before the server returns, since its rejoining starts
    // from a reconnection.
    ASSERT_TRUE(FramesUntil([&] { return Logs("disconnect") > 0; }, 5));
    ASSERT_TRUE(server.Start(port));
    probe->Emit("probe");  // buffered until the probe is back
    // A longer limit than elsewhere, because reconnecting takes its own time, and the probe that
    // asks for the history has to be back as well.
    ASSERT_TRUE(WaitSent("user_reconnect_to_game", 20));
    EXPECT_EQ(Logs("OnClientReconnect : reconnect"), 1);
    // The new server's history: what the game sent after it came back.
    EXPECT_EQ(Sent("login").size(), 1u);
    EXPECT_EQ(Sent("join_room")[0], Json::array({"join_room", "g-9"}));
    EXPECT_EQ(Sent("user_reconnect_to_game")[0], Json::array({"user_reconnect_to_game", "g-9"}));
}

// A payload is either taken whole or dropped whole. After all the cases the account, the saved
// members, the saved start, the file and the scene must be as they were before.
TEST_F(GameSocketProtocolTest, WrongPayloadsAreDroppedWithALogLine) {
    // A real room id, so that an invitation taken by mistake would be seen to replace it.
    account->SetRoomId("g-1");
    // Many cases are the right value in the wrong type: total as "2" where 2 is taken, totalPlayer
    // as 3 where "3" is taken, and in_game_status as the text "false" where the boolean would
    // clear the room. Others are broken deeper down, like the second entry of a ready list.
    const struct {
        const char* event;
        Json payload;
    } cases[] = {
        {"users_in_room", Json{{"total", "2"}}},
        {"users_in_room", Json{{"userList", {Json{{"id", "x"}}}}}},
        {"new_user_arrived", Json::array()},
        {"user_left_room", "{not json"},
        {"update_host", Json{{"isHost", 1}}},
        {"start_game", Json{{"playerList", {{{"amsID", 1.5}}}}}},
        {"start_game", Json{{"roomInfo", "Moon"}}},
        {"user_ready", Json{{"playerList", {1, "2"}}}},
        {"list_online_players", Json{{"playerList", 7}}},
        {"ask_for_join_room", Json{{"questionDetails", {{"totalPlayer", 3}}}}},
        {"ask_for_join_room", Json{{"mission", {1, 2}}}},
        {"check_reconnect_status", Json{{"status", false}}},
        {"in_game_status", "false"},
        {"simulation_start", 42},
    };
    for (const auto& c : cases) Send(c.event, Json::array({c.payload}));
    Settle();
    // One line for each case, counted from the table, so a new case needs no change here. A
    // payload that was half used and then logged twice would also be noticed.
    EXPECT_EQ(Logs("dropped \""), static_cast<int>(std::size(cases)));
    EXPECT_EQ(account->RoomId(), "g-1");
    EXPECT_EQ(account->DisconnectedStatus(), 0);
    EXPECT_TRUE(socket->GetSavedUserJsonList().empty());
    EXPECT_FALSE(socket->GetRoomDetailsJson());
    // The invitation file is written only for an invitation that was accepted.
    EXPECT_FALSE(std::filesystem::exists(data / GameSocket::kRoomDataFile));
    EXPECT_FALSE(GameSocket::CheckIsInGameScene());
}

}  // namespace

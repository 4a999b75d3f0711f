// The collaboration server (server/collab, npm socket.io) with game clients and a teacher's
// page, all over 127.0.0.1: invitations, the room, the shared runs, the teacher's actions.

#include "CollabFixture.h"

#include <algorithm>

namespace {

using namespace collabtest;

TEST_F(CollabTest, AGroupPlaysARoundAndGoesOnToItsNextQuestion) {
    int port = StartCollab();
    ASSERT_GT(port, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Student& cat = AddStudent("cat");
    for (Student* s : {&ann, &bob, &cat}) Online(*s, port);
    EXPECT_EQ(ann.Last("login_callback"), std::to_string(ann.id));
    teacher_.Connect(Url(port));
    ASSERT_TRUE(Until([&] { return teacher_.socket->IsOpen(); }));
    SocketJson group = MakeGroup({&ann, &bob, &cat});
    std::int64_t groupId = group["id"];
    std::string firstRoom = group["questions"][0]["uniqueId"];

    // The invitation names the group's first question, its teacher and its three players.
    InviteAndJoin(groupId, {&ann, &bob, &cat});
    SocketJson invitation = ann.Last("ask_for_join_room");
    EXPECT_EQ(invitation["groupId"], firstRoom);
    EXPECT_EQ(invitation["teacherDisplayName"], "teacher");
    EXPECT_EQ(invitation["questionDetails"]["totalPlayer"], "3");
    EXPECT_EQ(invitation["status"], "WAITING");
    EXPECT_EQ(invitation["mission"].size(), 2u);
    // Members arrive: the first to join is the host; the others hear of each newcomer.
    SocketJson members = cat.Last("users_in_room");
    ASSERT_EQ(members["userList"].size(), 3u);
    EXPECT_EQ(members["total"], 3);
    EXPECT_EQ(members["userList"][0]["id"], ann.id);
    EXPECT_TRUE(members["userList"][0]["isHost"]);
    EXPECT_FALSE(members["userList"][2]["isHost"]);
    EXPECT_EQ(members["userList"][2]["playerNum"], 3);
    EXPECT_TRUE(Until([&] { return ann.Count("new_user_arrived") == 2; }));
    EXPECT_EQ(cat.Count("new_user_arrived"), 0);
    ASSERT_TRUE(Until([&] { return ann.Last("list_online_players")["playerList"].size() == 3; }));

    // The teacher starts: everyone gets the same started game.
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("start_game") && bob.Count("start_game") && cat.Count("start_game"); }));
    SocketJson game = bob.Last("start_game");
    EXPECT_EQ(game, ann.Last("start_game"));
    EXPECT_EQ(game["roomID"], firstRoom);
    EXPECT_EQ(game["roomStatus"], "IN_GAME");
    EXPECT_EQ(game["roomNum"], groupId);
    EXPECT_EQ(game["missionNum"], 1);
    int question = game["questionID"];
    EXPECT_EQ(question, group["questions"][0]["questionId"]);
    ASSERT_EQ(game["playerList"].size(), 3u);
    for (const auto& p : game["playerList"]) {
        EXPECT_EQ(p["role"], "player");
        EXPECT_EQ(p["online"], "true");
    }

    // The teacher asks to see the programs being built: every client is asked for its own.
    ASSERT_TRUE(Act("peek", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("game_status") && bob.Count("game_status") && cat.Count("game_status"); }));

    // Programs gathered: each one is announced, and the shared run starts once all are in.
    ann.Submit(question, Forward(1));
    cat.Submit(question, Forward(3));
    ASSERT_TRUE(Until([&] { return bob.Last("user_ready")["playerList"].size() == 2; }));
    // A withdrawn program is no longer counted; sent again, it is.
    cat.Emit("cancel_cmd", SocketJson::array({question}));
    ASSERT_TRUE(Until([&] { return bob.Last("user_ready")["playerList"] == SocketJson::array({ann.id}); }));
    EXPECT_EQ(bob.Count("simulation_start"), 0);
    cat.Submit(question, Forward(3));
    bob.Submit(question, Forward(2));
    ASSERT_TRUE(Until([&] { return ann.Count("simulation_start") && bob.Count("simulation_start") && cat.Count("simulation_start"); }));
    SocketJson run = cat.Last("simulation_start");
    ASSERT_EQ(run["playerCommands"].size(), 3u);
    EXPECT_EQ(run["playerCommands"][0]["amsID"], ann.id);
    EXPECT_EQ(run["playerCommands"][1]["amsID"], bob.id);
    EXPECT_EQ(run["playerCommands"][1]["answers"], Forward(2));
    EXPECT_EQ(run["playerCommands"][2]["answers"], Forward(3));
    EXPECT_EQ(run, ann.Last("simulation_start"));
    // A program sent while the run plays is not taken for the next one.
    ann.Submit(question, Forward(4));

    // A failed run goes back to editing; the next one needs every program again. The second
    // report comes after the first is through (sent at once from two sockets, it could overtake
    // ann's program above and let it in); it changes nothing.
    ann.Emit("mission_fail");
    ASSERT_TRUE(Until([&] { return cat.Last("user_ready")["playerList"].empty() && cat.Count("user_ready") >= 5; }));
    const int readyAfterFail = cat.Count("user_ready");
    bob.Emit("mission_fail");
    Settle();
    EXPECT_EQ(cat.Count("user_ready"), readyAfterFail);
    for (Student* s : {&ann, &bob, &cat}) s->Submit(question, Forward(1));
    ASSERT_TRUE(Until([&] { return ann.Count("simulation_start") == 2 && bob.Count("simulation_start") == 2 && cat.Count("simulation_start") == 2; }));
    // The win: every client reports it, the round is won once and the question is over.
    for (Student* s : {&ann, &bob, &cat}) s->Emit("mission_complete");
    ASSERT_TRUE(Until([&] { return teacher_.LastRoom().value("phase", "") == "WON"; }));
    EXPECT_EQ(teacher_.LastRoom()["round"], 2);
    Settle();
    EXPECT_EQ(ann.Count("simulation_start"), 2);

    // The game's walk of the group's questions sees the first one over.
    httplib::Client http("127.0.0.1", api_->port());
    auto details = http.Post("/api/collaboration/getGroupDetails", httplib::Params{{"token", ann.token}, {"groupUniqueId", firstRoom}});
    ASSERT_TRUE(details);
    auto list = Json::parse(details->body)["result"];
    EXPECT_EQ(list[0]["is_overed"], 1);
    EXPECT_EQ(list[1]["is_overed"], 0);

    // The next question starts for the whole room; after the last one the game ends.
    ASSERT_TRUE(Act("next_question", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return cat.Count("start_game") == 2; }));
    EXPECT_EQ(cat.Last("start_game")["questionID"], group["questions"][1]["questionId"]);
    EXPECT_EQ(cat.Last("start_game")["roomID"], group["questions"][1]["uniqueId"]);
    EXPECT_EQ(cat.Last("start_game")["missionNum"], 2);
    ASSERT_TRUE(Act("next_question", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("end_game") && bob.Count("end_game") && cat.Count("end_game"); }));
    EXPECT_TRUE(Until([&] { return teacher_.LastRoom()["status"] == "ENDED"; }));
}

}  // namespace

namespace {

using namespace collabtest;

TEST_F(CollabTest, AStudentsTokenCannotActAsATeacher) {
    int port = StartCollab();
    ASSERT_GT(port, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Student& eve = AddStudent("eve");
    for (Student* s : {&ann, &bob, &eve}) Online(*s, port);
    teacher_.Connect(Url(port));
    SocketJson group = MakeGroup({&ann, &bob});
    std::int64_t groupId = group["id"];
    InviteAndJoin(groupId, {&ann, &bob});

    // A student's token, or no valid token, does not open the teacher's page.
    Teacher asStudent, asNobody;
    asStudent.token = ann.token;
    asNobody.token = "0123456789abcdef0123456789abcdef";
    extraTeachers_ = {&asStudent, &asNobody};
    asStudent.Connect(Url(port));
    asNobody.Connect(Url(port));
    ASSERT_TRUE(Until([&] { return !asStudent.connectError.empty() && !asNobody.connectError.empty(); }));
    EXPECT_FALSE(asStudent.socket->IsOpen());
    EXPECT_NE(asStudent.connectError.find("teacher"), std::string::npos) << asStudent.connectError;

    // The teacher's events sent on a student's game socket are refused and reach nobody.
    for (const char* action : {"start_game", "pause_room", "kick_out", "end_game"}) ann.Emit(action, SocketJson::array({1}));
    ASSERT_TRUE(Until([&] { return ann.Count("action_refused") == 4; }));
    Settle();
    for (const char* reached : {"start_game", "pause_room", "kick_out", "end_game"}) EXPECT_EQ(bob.Count(reached), 0) << reached;
    EXPECT_EQ(teacher_.LastRoom()["status"], "WAITING");

    // Another teacher cannot lead this group.
    auto otherId = api_->store().AddAccount("teacher2", "pw");
    api_->groups().SetTeacher(*otherId, true);
    Teacher other;
    other.token = api_->store().IssueToken(*otherId);
    extraTeachers_ = {&other};
    other.Connect(Url(port));
    ASSERT_TRUE(Until([&] { return other.socket->IsOpen(); }));
    for (const char* action : {"start", "invite", "kick", "end"}) {
        SocketJson answer = Act(other, action, SocketJson::array({groupId, ann.id}));
        EXPECT_FALSE(answer.value("ok", true)) << action;
    }
    // A student outside the group does not get into its room.
    eve.Emit("join_room", SocketJson::array({ann.roomId}));
    Settle();
    EXPECT_EQ(eve.Count("users_in_room"), 0);
    EXPECT_EQ(ann.Count("new_user_arrived"), 1);  // Bob's only
    EXPECT_EQ(bob.Count("start_game"), 0);
    extraTeachers_.clear();
}

TEST_F(CollabTest, ALateJoinerWatchesAndAKickedPlayerIsOutOfTheRoom) {
    int port = StartCollab();
    ASSERT_GT(port, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Student& cat = AddStudent("cat");
    Online(ann, port);
    Online(bob, port);
    teacher_.Connect(Url(port));
    SocketJson group = MakeGroup({&ann, &bob, &cat});
    std::int64_t groupId = group["id"];
    InviteAndJoin(groupId, {&ann, &bob});
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("start_game") && bob.Count("start_game"); }));
    int question = ann.Last("start_game")["questionID"];

    // Cat comes late: told the game is on, it joins as an observer.
    Online(cat, port);
    ASSERT_TRUE(Until([&] { return cat.Count("check_reconnect_status") > 0; }));
    EXPECT_EQ(cat.Last("check_reconnect_status")["status"], "IN_GAME");
    cat.Emit("join_room", SocketJson::array({cat.roomId}));
    ASSERT_TRUE(Until([&] { return cat.Count("start_game") > 0; }));
    SocketJson watched = cat.Last("start_game");
    ASSERT_EQ(watched["playerList"].size(), 3u);
    EXPECT_EQ(watched["playerList"][2]["amsID"], cat.id);
    EXPECT_EQ(watched["playerList"][2]["role"], "observer");
    EXPECT_EQ(watched["playerList"][0]["role"], "player");
    // An observer's program does not count.
    cat.Submit(question, Forward(1));
    ann.Submit(question, Forward(2));
    ASSERT_TRUE(Until([&] { return bob.Last("user_ready")["playerList"] == SocketJson::array({ann.id}); }));

    // Bob is removed: told so, out of the room, and the run of those left starts.
    ASSERT_TRUE(Act("kick", SocketJson::array({groupId, bob.id})).value("ok", false));
    ASSERT_TRUE(Until([&] { return bob.Count("kick_out") == 1 && ann.Count("simulation_start") == 1 && cat.Count("simulation_start") == 1; }));
    EXPECT_NE(ann.Last("user_left_room").get<std::string>().find("bob"), std::string::npos);
    SocketJson run = ann.Last("simulation_start");
    ASSERT_EQ(run["playerCommands"].size(), 1u);
    EXPECT_EQ(run["playerCommands"][0]["amsID"], ann.id);
    EXPECT_EQ(bob.Count("simulation_start"), 0);
    // He cannot come back into the room or the game, and hears nothing more of it.
    bob.Emit("join_room", SocketJson::array({bob.roomId}));
    bob.Emit("user_reconnect_to_game", SocketJson::array({bob.roomId}));
    ASSERT_TRUE(Until([&] { return bob.Count("kick_out") == 2 && bob.Count("in_game_status") == 1; }));
    EXPECT_EQ(bob.Last("in_game_status"), false);
    ann.Emit("mission_fail");
    ASSERT_TRUE(Until([&] { return cat.Last("user_ready")["playerList"].empty(); }));
    Settle();
    EXPECT_EQ(bob.Count("user_ready"), 1);  // only the one before he was removed
    SocketJson room = teacher_.LastRoom();
    EXPECT_TRUE(room["members"][1]["kicked"]);
    EXPECT_EQ(room["members"][2]["role"], "observer");
}

TEST_F(CollabTest, TheRoundGoesOnAfterTheServerAndAPlayerRestart) {
    std::string stateFile = (data_ / "rooms.json").string();
    int port = StartCollab({"--state-file", stateFile});
    ASSERT_GT(port, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Online(ann, port);
    Online(bob, port);
    teacher_.Connect(Url(port));
    SocketJson group = MakeGroup({&ann, &bob});
    std::int64_t groupId = group["id"];
    InviteAndJoin(groupId, {&ann, &bob});
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("start_game") && bob.Count("start_game"); }));
    int question = ann.Last("start_game")["questionID"];
    ann.Submit(question, Forward(2));
    ASSERT_TRUE(Until([&] { return bob.Last("user_ready")["playerList"].size() == 1; }));
    ASSERT_TRUE(Act("pause", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return bob.Count("pause_room") == 1; }));

    // The server dies mid-round and comes back on its port: the clients reconnect by themselves,
    // log in and return to the game, which is still paused and still holds Ann's program.
    collab_.back()->Kill();
    ASSERT_EQ(StartCollab({"--state-file", stateFile}, port), port);
    ASSERT_TRUE(Until([&] { return ann.Count("login_callback") == 2 && bob.Count("login_callback") == 2; }, 20));
    ASSERT_TRUE(Until([&] { return bob.Count("pause_room") == 2 && bob.Count("start_game") == 2; }));
    EXPECT_EQ(bob.Last("start_game")["roomStatus"], "IN_GAME");
    ASSERT_TRUE(Act("unpause", SocketJson::array({groupId})).value("ok", false));
    bob.Submit(question, Forward(1));
    ASSERT_TRUE(Until([&] { return ann.Count("simulation_start") == 1 && bob.Count("simulation_start") == 1; }));
    SocketJson run = bob.Last("simulation_start");
    ASSERT_EQ(run["playerCommands"].size(), 2u);
    EXPECT_EQ(run["playerCommands"][0]["answers"], Forward(2));

    // Bob's game is killed during the run and started again: it is told to wait for the run.
    bob.socket.reset();
    bob.events.clear();
    bob.inGame = false;
    Online(bob, port);
    ASSERT_TRUE(Until([&] { return bob.Count("check_reconnect_status") == 1; }));
    EXPECT_EQ(bob.Last("check_reconnect_status")["status"], "PLAYING_ANIMATION");
    EXPECT_EQ(bob.Last("check_reconnect_status")["groupId"], group["questions"][0]["uniqueId"]);
    // The run fails; asked again, the room is back to editing, and Bob returns into the same round.
    ann.Emit("mission_fail");
    ASSERT_TRUE(Until([&] { return ann.Last("user_ready")["playerList"].empty(); }));
    bob.Emit("get_group_status");
    ASSERT_TRUE(Until([&] { return bob.Count("check_reconnect_status") == 2; }));
    EXPECT_EQ(bob.Last("check_reconnect_status")["status"], "IN_GAME");
    bob.Emit("join_room", SocketJson::array({bob.roomId}));
    bob.Emit("user_reconnect_to_game", SocketJson::array({bob.roomId}));
    ASSERT_TRUE(Until([&] { return bob.Count("start_game") == 1 && ann.Count("user_reconnect_to_game") >= 1; }));
    EXPECT_EQ(bob.Last("start_game")["questionID"], question);
    EXPECT_NE(ann.Last("user_reconnect_to_game").get<std::string>().find("bob"), std::string::npos);
    for (Student* s : {&ann, &bob}) s->Submit(question, Forward(1));
    ASSERT_TRUE(Until([&] { return ann.Count("simulation_start") == 2 && bob.Count("simulation_start") == 1; }));
}

// A player whose connection was away when the round's run started is sent that run when it
// comes back into the game, marked with its round as the others got it; nobody else gets it twice.
TEST_F(CollabTest, APlayerAwayWhenTheRunStartsIsSentItOnItsReturn) {
    int port = StartCollab();
    ASSERT_GT(port, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Online(ann, port);
    Online(bob, port);
    teacher_.Connect(Url(port));
    std::int64_t groupId = MakeGroup({&ann, &bob})["id"];
    InviteAndJoin(groupId, {&ann, &bob});
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("start_game") && bob.Count("start_game"); }));
    int question = ann.Last("start_game")["questionID"];
    bob.Submit(question, Forward(1));
    ASSERT_TRUE(Until([&] { return ann.Last("user_ready")["playerList"].size() == 1; }));

    bob.socket.reset();
    ann.Submit(question, Forward(2));
    ASSERT_TRUE(Until([&] { return ann.Count("simulation_start") == 1; }));
    const SocketJson run = ann.Last("simulation_start");
    EXPECT_EQ(run["round"], 1);
    ASSERT_EQ(run["playerCommands"].size(), 2u);

    bob.events.clear();
    Online(bob, port);
    bob.Emit("join_room", SocketJson::array({bob.roomId}));
    bob.Emit("user_reconnect_to_game", SocketJson::array({bob.roomId}));
    ASSERT_TRUE(Until([&] { return bob.Count("simulation_start") == 1; }));
    EXPECT_EQ(bob.Last("start_game")["roomStatus"], "IN_GAME_RUNNING");
    EXPECT_EQ(bob.Last("simulation_start"), run);
    Settle();
    EXPECT_EQ(ann.Count("simulation_start"), 1);
}

// A player's game restarted while the run plays only waits the round out (it is told
// PLAYING_ANIMATION and does not rejoin): it must still hear the room, or it misses the next
// question's start and the team's next round never gathers its program.
TEST_F(CollabTest, AGameRestartedDuringTheRunHearsTheNextQuestionsStart) {
    int port = StartCollab();
    ASSERT_GT(port, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Online(ann, port);
    Online(bob, port);
    teacher_.Connect(Url(port));
    std::int64_t groupId = MakeGroup({&ann, &bob})["id"];
    InviteAndJoin(groupId, {&ann, &bob});
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("start_game") && bob.Count("start_game"); }));
    int question = ann.Last("start_game")["questionID"];
    for (Student* s : {&ann, &bob}) s->Submit(question, Forward(1));
    ASSERT_TRUE(Until([&] { return ann.Count("simulation_start") == 1; }));

    bob.socket.reset();
    bob.events.clear();
    bob.inGame = false;
    Online(bob, port);
    ASSERT_TRUE(Until([&] { return bob.Count("check_reconnect_status") == 1; }));
    EXPECT_EQ(bob.Last("check_reconnect_status")["status"], "PLAYING_ANIMATION");
    ann.Emit("mission_complete");
    ASSERT_TRUE(Until([&] { return teacher_.LastRoom().value("phase", "") == "WON"; }));
    ASSERT_TRUE(Act("next_question", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return bob.Count("start_game") == 1; }));
    EXPECT_NE(bob.Last("start_game")["questionID"], question);
}

// A student who first comes while the room's run plays is offered the game at once (not told to
// wait for a run it has no robot in), and watches that run from its start.
TEST_F(CollabTest, AStudentArrivingDuringTheRunIsOfferedTheGameAndSentTheRun) {
    int port = StartCollab();
    ASSERT_GT(port, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Online(ann, port);
    teacher_.Connect(Url(port));
    std::int64_t groupId = MakeGroup({&ann, &bob})["id"];
    InviteAndJoin(groupId, {&ann});
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("start_game") == 1; }));
    ann.Submit(ann.Last("start_game")["questionID"], Forward(1));
    ASSERT_TRUE(Until([&] { return ann.Count("simulation_start") == 1; }));

    Online(bob, port);
    ASSERT_TRUE(Until([&] { return bob.Count("check_reconnect_status") == 1; }));
    EXPECT_EQ(bob.Last("check_reconnect_status")["status"], "IN_GAME");
    bob.Emit("join_room", SocketJson::array({bob.roomId}));
    ASSERT_TRUE(Until([&] { return bob.Count("simulation_start") == 1; }));
    EXPECT_EQ(bob.Last("start_game")["roomStatus"], "IN_GAME_RUNNING");
    EXPECT_EQ(bob.Last("start_game")["playerList"][1]["role"], "observer");
    EXPECT_EQ(bob.Last("simulation_start"), ann.Last("simulation_start"));
}

}  // namespace

namespace {

using namespace collabtest;

// Two server processes share the rooms through Redis: the members of one room are on both.
TEST_F(CollabTest, TwoProcessesOverRedisPlayOneRoom) {
    int redis = StartRedis();
    if (redis == 0) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    std::string address = "redis://127.0.0.1:" + std::to_string(redis);
    int one = StartCollab({"--redis", address});
    int two = StartCollab({"--redis", address});
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Student& cat = AddStudent("cat");
    Online(ann, one);
    Online(bob, two);
    Online(cat, two);
    teacher_.Connect(Url(one));
    SocketJson group = MakeGroup({&ann, &bob, &cat});
    std::int64_t groupId = group["id"];
    InviteAndJoin(groupId, {&ann, &bob, &cat});
    EXPECT_EQ(bob.Last("users_in_room")["userList"].size(), 2u);
    ASSERT_TRUE(Until([&] { return ann.Count("new_user_arrived") == 2; }));
    ASSERT_TRUE(Until([&] { return ann.Last("list_online_players")["playerList"].size() == 3; }));
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("start_game") && bob.Count("start_game") && cat.Count("start_game"); }));
    int question = ann.Last("start_game")["questionID"];
    SocketJson started = cat.Last("start_game");
    for (const auto& p : started["playerList"]) EXPECT_EQ(p["online"], "true");

    // Rounds whose last programs arrive on both processes at once: one run each, for everyone.
    const int rounds = 3;
    for (int round = 1; round <= rounds; ++round) {
        ann.Submit(question, Forward(round));
        ASSERT_TRUE(Until([&] { return cat.Last("user_ready")["playerList"].size() == 1; }));
        bob.Submit(question, Forward(1));
        cat.Submit(question, Forward(2));
        ASSERT_TRUE(Until([&] {
            return ann.Count("simulation_start") == round && bob.Count("simulation_start") == round && cat.Count("simulation_start") == round;
        })) << "round " << round;
        EXPECT_EQ(ann.Last("simulation_start"), bob.Last("simulation_start"));
        EXPECT_EQ(ann.Last("simulation_start")["playerCommands"][0]["answers"], Forward(round));
        if (round < rounds) {
            bob.Emit("mission_fail");
            ann.Emit("mission_fail");
            ASSERT_TRUE(Until([&] { return ann.Last("user_ready")["playerList"].empty() && cat.Last("user_ready")["playerList"].empty(); }));
        }
    }
    // The win reported on the second process reaches the teacher on the first.
    cat.Emit("mission_complete");
    bob.Emit("mission_complete");
    ASSERT_TRUE(Until([&] { return teacher_.LastRoom().value("phase", "") == "WON"; }));
    EXPECT_EQ(teacher_.LastRoom()["round"], rounds);
    // Pause from the first process reaches the players on the second.
    ASSERT_TRUE(Act("pause", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return bob.Count("pause_room") == 1 && cat.Count("pause_room") == 1 && ann.Count("pause_room") == 1; }));
    Settle();
    EXPECT_EQ(bob.Count("simulation_start"), rounds);
}

// Every program of a round sent at the same moment, two players on each process, and the run's
// end reported from both processes at once: each process changes the room the other one has just
// changed. Every round still starts exactly once, with the four programs of that round.
TEST_F(CollabTest, TwoProcessesOverRedisGatherProgramsSentAllAtOnce) {
    int redis = StartRedis();
    if (redis == 0) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    std::string address = "redis://127.0.0.1:" + std::to_string(redis);
    int one = StartCollab({"--redis", address});
    int two = StartCollab({"--redis", address});
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    std::vector<Student*> all = {&AddStudent("ann"), &AddStudent("bob"), &AddStudent("cat"), &AddStudent("dan")};
    for (std::size_t k = 0; k < all.size(); ++k) Online(*all[k], k % 2 ? two : one);
    teacher_.Connect(Url(one));
    std::int64_t groupId = MakeGroup(all)["id"];
    InviteAndJoin(groupId, all);
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return std::all_of(all.begin(), all.end(), [](Student* s) { return s->Count("start_game") == 1; }); }));
    int question = all[0]->Last("start_game")["questionID"];

    const int rounds = 6;
    for (int round = 1; round <= rounds; ++round) {
        for (std::size_t k = 0; k < all.size(); ++k) all[k]->Submit(question, Forward(round + static_cast<int>(k)));
        ASSERT_TRUE(Until([&] {
            return std::all_of(all.begin(), all.end(), [&](Student* s) { return s->Count("simulation_start") >= round; });
        })) << "round " << round;
        for (std::size_t k = 0; k < all.size(); ++k) {
            SocketJson run = all[k]->Last("simulation_start");
            ASSERT_EQ(run["playerCommands"].size(), all.size());
            for (std::size_t p = 0; p < all.size(); ++p) {
                EXPECT_EQ(run["playerCommands"][p]["amsID"], all[p]->id);
                EXPECT_EQ(run["playerCommands"][p]["answers"], Forward(round + static_cast<int>(p))) << "round " << round;
            }
        }
        // The failed run reported from one process or the other, or from both at once: the room
        // goes back to editing once.
        if (round % 3 == 0) {
            all[0]->Emit("mission_fail");
            all[1]->Emit("mission_fail");
        } else {
            all[static_cast<std::size_t>(round % 2)]->Emit("mission_fail");
        }
        ASSERT_TRUE(Until([&] {
            return std::all_of(all.begin(), all.end(), [](Student* s) { return s->Last("user_ready")["playerList"].empty(); });
        })) << "round " << round;
    }
    Settle();
    for (auto* s : all) {
        EXPECT_EQ(s->Count("simulation_start"), rounds) << s->name;
        // Four programs a round, one empty list after each failed run: nothing more.
        EXPECT_EQ(s->Count("user_ready"), rounds * 5) << s->name;
    }
}

}  // namespace

namespace {

using namespace collabtest;

// Wrong types, malformed programs and oversize texts in what clients send are dropped; the room
// plays on, and the run carries only well-formed moves.
TEST_F(CollabTest, HostilePayloadsAreDroppedAndTheRoomPlaysOn) {
    int port = StartCollab();
    ASSERT_GT(port, 0);
    Student& ann = AddStudent("ann");
    Student& bob = AddStudent("bob");
    Online(ann, port);
    Online(bob, port);
    teacher_.Connect(Url(port));
    SocketJson group = MakeGroup({&ann, &bob});
    std::int64_t groupId = group["id"];
    InviteAndJoin(groupId, {&ann, &bob});
    ASSERT_TRUE(Act("start", SocketJson::array({groupId})).value("ok", false));
    ASSERT_TRUE(Until([&] { return ann.Count("start_game") && bob.Count("start_game"); }));
    int question = ann.Last("start_game")["questionID"];

    const std::vector<SocketJson> junk = {SocketJson::array(), SocketJson::array({nullptr}), SocketJson::array({42}),
                                          SocketJson::array({{{"a", 1}}}), SocketJson::array({SocketJson::array({1, 2})}),
                                          SocketJson::array({std::string(200000, 'x')})};
    for (const char* event : {"login", "join_room", "leave_room", "user_reconnect_to_game", "submit_cmd", "cancel_cmd", "init_webgl",
                              "web_portal_update_question", "user_reconnect_to_socket", "get_group_status"})
        for (const auto& args : junk) ann.Emit(event, args);
    SocketJson deep = Forward(1);
    for (int i = 0; i < 12; ++i) deep = SocketJson::array({{{"order", 1}, {"actionId", 10}, {"count", 2}, {"condition", 0}, {"child", deep}}});
    for (const std::string& program :
         {std::string("not json"), std::string(R"({"answer":[{"order":1,"actionId":"7"}]})"), std::string(R"({"answer":{"order":1}})"),
          SocketJson{{"answer", deep}}.dump(), SocketJson{{"answer", Forward(4000)}}.dump()})
        ann.Emit("submit_cmd", SocketJson::array({question, 10, program}));
    ann.Emit("submit_cmd", SocketJson::array({question, 10, SocketJson{{"answer", Forward(1)}}}));  // an object, not its text
    for (const SocketJson& args : {SocketJson::array({"x", {{"a", 1}}}), SocketJson::array({nullptr}), SocketJson::array({"text"})})
        for (const char* action : {"kick", "start", "create_group", "pause", "next_question"})
            EXPECT_FALSE(Act(action, args).value("ok", true)) << action << " " << args.dump();
    Settle(0.5);
    EXPECT_EQ(bob.Count("user_ready"), 0);
    EXPECT_EQ(bob.Count("simulation_start"), 0);
    EXPECT_EQ(bob.Count("pause_room"), 0);

    // Programs that are well formed, extra members dropped, still make the run.
    SocketJson extra = Forward(2);
    extra[0]["script"] = "<b>hi</b>";
    ann.Submit(question, extra);
    bob.Submit(question, Forward(1));
    ASSERT_TRUE(Until([&] { return ann.Count("simulation_start") == 1 && bob.Count("simulation_start") == 1; }));
    EXPECT_EQ(bob.Last("simulation_start")["playerCommands"][0]["answers"], Forward(2));
}

}  // namespace

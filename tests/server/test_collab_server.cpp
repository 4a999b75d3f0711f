// The collaboration server (server/collab, npm socket.io) with game clients and a teacher's
// page, all over 127.0.0.1: invitations, the room, the shared runs, the teacher's actions.

#include "CollabFixture.h"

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
    EXPECT_EQ(ann.Count("new_user_arrived"), 2);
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

    // A failed run goes back to editing; the next one needs every program again.
    ann.Emit("mission_fail");
    bob.Emit("mission_fail");
    ASSERT_TRUE(Until([&] { return cat.Last("user_ready")["playerList"].empty() && cat.Count("user_ready") >= 5; }));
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
    EXPECT_EQ(teacher_.LastRoom()["status"], "ENDED");
}

}  // namespace

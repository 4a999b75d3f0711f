// `velmora-cli join` as its own process against the npm socket.io server started by the test on
// 127.0.0.1; the test's probe connection plays the collaboration server: it invites, starts the
// question, gathers the programs and starts the shared run.

#include "engine/Engine.h"
#include "engine/JsonText.h"
#include "platform/SocketIoClient.h"
#include "support/GameProcess.h"
#include "support/SocketIoTestServer.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
using testsupport::FramesUntil;

// The script runs in lockstep: each server message is sent only after the player's previous event
// shows up in the history, so no step relies on timing.
TEST(JoinCommandTest, APlayerJoinsSendsItsProgramAndReportsTheSharedRun) {
    ASSERT_TRUE(std::filesystem::exists(testsupport::SocketIoServerDir() / "node_modules/socket.io"));
    engine::Engine::Reset();
    testsupport::SocketIoTestServer server;
    ASSERT_TRUE(server.Start(0));
    platform::SocketIoOptions options;
    options.url = server.url();
    platform::SocketIoClient probe(options);
    probe.Open();
    probe.Emit("probe");
    // Emit only starts the request; running frames lets the acknowledgement arrive and fill seen.
    // Without an answer seen stays null, which iterates as empty, so the search below finds
    // nothing and its caller tries again.
    auto history = [&] {
        Json seen;
        bool answered = false;
        probe.Emit("history", Json::array(), [&](const Json& args) {
            seen = args.empty() ? Json::array() : args[0];
            answered = true;
        });
        FramesUntil([&] { return answered; }, 5);
        return seen;
    };
    // Returns the first event of that name as the array [name, arguments…], or null when there is
    // none yet. Index 1 is therefore the first argument.
    auto sent = [&](const std::string& name) {
        for (const Json& e : history())
            if (e.is_array() && !e.empty() && e[0] == name) return e;
        return Json();
    };
    auto send = [&](Json script) { probe.Emit("script", std::move(script)); };

    const std::string stage = (testsupport::SourceDir() / "content/stage_08_two_friends.json").string();
    testsupport::TempDir dir("velmora-join");
    testsupport::GameProcess player;
    // The user id 501 given here must match the amsID used in the player list and the shared
    // program below, and question 88 the questionID of start_game.
    ASSERT_TRUE(player.Start({"--socket-url", server.url(), "--token", "tok-501", "--user-id", "501", "--question",
                              "88", "--stage", stage, "--program", "F,F,F", "--max-seconds", "60"},
                             dir / "player.err"));

    ASSERT_TRUE(FramesUntil([&] { return !sent("login").is_null(); }, 20));
    EXPECT_EQ(sent("login")[1], "tok-501");
    send({"ask_for_join_room",
          {{"groupId", "g-5"},
           {"teacherDisplayName", "T"},
           {"questionDetails", {{"mapName", "M"}, {"levelName", "L"}, {"totalPlayer", "2"}}},
           {"mission", Json::array()},
           {"status", "WAITING"}}});
    // The player answers the invitation by itself, with the group id it was given.
    ASSERT_TRUE(FramesUntil([&] { return !sent("join_room").is_null(); }, 10));
    EXPECT_EQ(sent("join_room"), Json::array({"join_room", "g-5"}));

    Json members = Json::array();
    for (int id : {501, 502})
        members.push_back({{"amsID", id}, {"name", "P" + std::to_string(id)}, {"gender", "M"}, {"online", "true"}, {"role", "player"}});
    send({"start_game",
          {{"roomID", "g-5"}, {"roomStatus", "IN_GAME"}, {"roomNum", 1}, {"playerList", members}, {"questionID", 88}, {"missionNum", 1}}});
    ASSERT_TRUE(FramesUntil([&] { return !sent("submit_cmd").is_null(); }, 20));
    const Json submit = sent("submit_cmd");
    EXPECT_EQ(submit[1], 88);
    // The fourth element of submit_cmd is a string that itself holds JSON, so it is parsed a
    // second time.
    const Json answer = engine::ParseJsonText<Json>(submit[3].get<std::string>());
    ASSERT_TRUE(answer.is_object() && answer["answer"].is_array()) << submit.dump();
    const Json ownMoves = answer["answer"];
    // One move for each letter of the program F,F,F.
    EXPECT_EQ(ownMoves.size(), 3u);

    // The server's shared program: this player's moves and the other player's.
    Json other = Json::array();
    // The second player exists only as data: two moves, ordered from 1, credited to amsID 502.
    for (int i = 1; i <= 2; ++i)
        other.push_back({{"id", 0}, {"order", i}, {"actionId", 7}, {"count", 0}, {"condition", 0}, {"child", Json::array()}});
    // The player's own moves go back exactly as it submitted them, so the run also shows that its
    // answer can be played.
    send({"simulation_start", {{"playerCommands", {{{"amsID", 501}, {"answers", ownMoves}}, {{"amsID", 502}, {"answers", other}}}}}});
    // The report is the first line the process prints, so any line at all ends the wait.
    ASSERT_TRUE(FramesUntil([&] { return !player.Lines().empty(); }, 30));
    const Json report = engine::ParseJsonText<Json>(player.Lines()[0]);
    ASSERT_TRUE(report.is_object()) << player.Lines()[0];
    EXPECT_EQ(report["question"], 88);
    EXPECT_EQ(report["ending"], "failed") << "the other robot stops short of its flag";
    ASSERT_EQ(report["robots"].size(), 2u);
    // Comparing whole ordered_json objects checks the order of the keys as well as their values.
    EXPECT_EQ(report["robots"][0], (Json{{"amsID", 501}, {"tile", {0, 3, 0}}, {"yaw", 0}}));
    EXPECT_EQ(report["robots"][1]["amsID"], 502);
    EXPECT_EQ(report["robots"][1]["tile"], (Json{3, 1, 0})) << "the step up needs a jump";
    // A failed ending still exits with 0: the status tells that the play was carried through and
    // reported, not that it was won.
    ASSERT_TRUE(FramesUntil([&] { return player.Exited().has_value(); }, 30)) << player.ErrorText();
    EXPECT_EQ(player.Exited(), 0) << player.ErrorText();
}

}  // namespace

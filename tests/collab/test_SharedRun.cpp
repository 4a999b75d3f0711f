// The shared run of a collaborative game in the real game scene: every robot plays its player's
// moves in lock-step rounds; the team wins when every player's robot stands on its flag, and a
// run that ends without that sends the failure and offers to try again.
#include "CollabSceneFixture.h"

#include "engine/Engine.h"
#include "engine/UISelectable.h"
#include "progression/StageResult.h"

#include <gtest/gtest.h>

namespace {

using collab_test::CollabSceneTest;
using collab_test::Member;
using collab_test::RobotPlace;
using A = CommandActions;

const std::vector<Member> kPair = {{501, "Mia", true}, {502, "Leo"}};

TEST_F(CollabSceneTest, OnePayloadLeavesTheSameTilesAndFacingsOnEveryClient) {
    // A run that does not win, with turns, a blocked step and a jump, so that the places differ
    // from the start in every way a move can change them.
    const auto run = SharedRun({{502, {A::Forward, A::RotateRight, A::Forward, A::Jump}},
                                {501, {A::Forward, A::RotateLeft, A::Forward, A::Forward}}});
    std::vector<std::vector<RobotPlace>> seen;
    for (int own : {501, 502}) {
        SCOPED_TRACE(own);
        ASSERT_TRUE(OpenRoom(kPair, own));
        StartSharedRun(run);
        ASSERT_TRUE(engine::Engine::RunUntil([this] { return cm().tryAgainButton->activeSelf(); }, 12));
        seen.push_back(Places());
    }
    ASSERT_EQ(seen[0].size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0][0], (RobotPlace{0, 1, 0, 270})) << "Mia: one step, a turn, two steps blocked by water";
    EXPECT_EQ(seen[0][1], (RobotPlace{3, 1, 0, 90}));
}

TEST_F(CollabSceneTest, TheRoundsOfAllRobotsBeginTogether) {
    ASSERT_TRUE(OpenRoom(kPair, 501));
    StartSharedRun(SharedRun({{501, {A::Forward, A::Forward, A::Forward}}, {502, {A::Forward, A::Jump, A::Forward}}}));
    engine::Engine::RunFor(CommandManager::kReadyGoTime + 0.1f);
    const auto& robots = map().playerControllers;
    // Round i of every robot starts at the same moment: a tenth of a second into each round,
    // both robots are on their way to the tile of their i-th move.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(robots[0]->tileY, round + 1) << "round " << round;
        EXPECT_EQ(robots[1]->tileY, round + 1) << "round " << round;
        EXPECT_EQ(robots[1]->tileZ, round == 0 ? 0 : 1) << "round " << round << ": the jump up is the second move";
        engine::Engine::RunFor(CommandManager::kLockStepRoundTime);
    }
}

TEST_F(CollabSceneTest, EveryPlayersRobotOnItsFlagWinsAndTheResultPanelSendsTheSuccess) {
    ASSERT_TRUE(OpenRoom(kPair, 502));
    StartSharedRun(SharedRun({{501, {A::Forward, A::Forward, A::Forward}}, {502, {A::Forward, A::Jump, A::Forward}}}));
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return result().isGameEnd; }, 10));
    EXPECT_EQ(result().playerReachEndPoint, 2);
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return Sent("mission_complete") == 1; }, 10));
    EXPECT_EQ(Sent("mission_fail"), 0);
    EXPECT_FALSE(cm().tryAgainButton->activeSelf());
    EXPECT_TRUE(result().resultPanels[1]->activeInHierarchy()) << "the collaboration result panel";
}

TEST_F(CollabSceneTest, ARunThatEndsShortOfTheFlagsSendsTheFailureAndTryAgainGoesBackToEditing) {
    ASSERT_TRUE(OpenRoom(kPair, 501));
    // Mia reaches her flag, Leo walks into the step without jumping.
    StartSharedRun(SharedRun({{501, {A::Forward, A::Forward, A::Forward}}, {502, {A::Forward, A::Forward}}}));
    engine::Engine::RunFor(CommandManager::kReadyGoTime + 3 * CommandManager::kLockStepRoundTime + 0.1f);
    EXPECT_FALSE(result().isGameEnd);
    // The try-again button waits 0.75 s after the last robot has finished.
    EXPECT_FALSE(cm().tryAgainButton->activeSelf());
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return cm().tryAgainButton->activeSelf(); }, 2));
    EXPECT_EQ(Sent("mission_fail"), 1);
    EXPECT_EQ(Sent("mission_complete"), 0);

    // Try again: back to editing, the robots back at their starts, the withdrawal sent.
    cm().tryAgainButton->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_FALSE(cm().tryAgainButton->activeSelf());
    EXPECT_EQ(Sent("cancel_cmd"), 1);
    EXPECT_EQ(Places(), (std::vector<RobotPlace>{{0, 0, 0, 0}, {3, 0, 0, 0}}));
    EXPECT_TRUE(cm().editingCanvases.front()->activeSelf());
}

// The server sends a round's run again to a game that comes back into the room: a game that is
// playing that round already goes on with it. A player the teacher removes stops counting, so
// the two robots left on their flags win.
TEST_F(CollabSceneTest, ARunSentAgainIsPlayedOnceAndARemovedPlayerNoLongerCountsForTheWin) {
    ASSERT_TRUE(OpenRoom({{501, "Mia", true}, {502, "Leo"}, {503, "Ada"}}, 502));
    socket->HandleEvent("user_left_room", GameSocket::Json::array({GameSocket::Json{{"id", 503}, {"name", "Ada"}}.dump()}));
    EXPECT_EQ(socket->GetUserInRoomCount(), 2);

    auto run = SharedRun({{501, {A::Forward, A::Forward, A::Forward}}, {502, {A::Forward, A::Jump, A::Forward}}});
    run["round"] = 3;
    socket->HandleEvent("simulation_start", GameSocket::Json::array({run}));
    engine::Engine::RunFor(CommandManager::kReadyGoTime + CommandManager::kLockStepRoundTime + 0.1f);
    const auto midway = Places();
    socket->HandleEvent("simulation_start", GameSocket::Json::array({run}));
    engine::Engine::Frame();
    EXPECT_EQ(Places(), midway) << "the run is not started over";
    // Two more rounds and the robots stand on their flags.
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return result().isGameEnd; }, 2 * CommandManager::kLockStepRoundTime + 0.5f));
    EXPECT_EQ(result().playerReachEndPoint, 2);
}

}  // namespace

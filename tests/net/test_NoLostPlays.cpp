// Plays queued while the server goes down and comes back and the game restarts at random
// moments: in the end the server holds every play exactly once and the queue is empty.

#include "NetFixture.h"

#include "server/AccountStore.h"

#include <random>

namespace nettest {
namespace {

class NoLostPlaysTest : public NetTest {
protected:
    // The process ends and starts again: tasks and requests in flight are gone, rows they had
    // taken stay marked in progress until the account starts.
    void RestartGame() {
        engine::Engine::Reset();
        DBCommonManager::CloseConnections();
        api = engine::Singleton<APICallHandler>::Instance();
        api->SetBaseUrl(server->baseUrl() + "api/");
        account = engine::Singleton<AccountManager>::Instance();
        engine::Engine::Frame();
    }
    static EntireTrial NumberedPlay(int userId, int n) {
        nlohmann::ordered_json trials = {
            {"trialsList", nlohmann::ordered_json::array({{{"starCollected", n % 4}, {"timeSpend", n}, {"order", 1}}})}};
        EntireTrial play = EntireTrial::Make(userId, 101 + n % 4, true, trials.dump(), "normal");
        play.timestamp = 1766620800000 + n;
        return play;
    }
};

TEST_F(NoLostPlaysTest, EveryPlayReachesTheServerExactlyOnce) {
    LogInAsGuest();
    const int user = account->UserId();
    const int port = server->port();
    std::mt19937 random(20261224);
    bool up = true;
    int plays = 0;
    int restarts = 0, outages = 0;
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 3; ++i) api->AddEntireTrialLog(NumberedPlay(user, plays++));
        switch (random() % 5) {
            case 0:
                if (up) StopServer(), up = false, ++outages;
                break;
            case 1:
                if (!up) StartServer(port), up = true;
                break;
            case 2: RestartGame(), ++restarts; break;
            default: break;
        }
        if (random() % 2)
            account->TrySyncDataToServer(true, nullptr, nullptr);
        else
            account->UpdateUserProgress(false, nullptr, nullptr);
        // Sometimes the answer is awaited, sometimes the game moves on (or restarts) first.
        const int frames = static_cast<int>(random() % 4);
        for (int f = 0; f < frames; ++f) {
            engine::Engine::Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (random() % 3 == 0)
            PumpUntil([&] { return !account->isSynchronizingDataToServer; }, 5.0);
    }
    EXPECT_GT(restarts, 0);
    EXPECT_GT(outages, 0);

    if (!up) StartServer(port);
    RestartGame();
    Outcome last;
    account->TrySyncDataToServer(true, last.ok(), last.fail());
    ASSERT_TRUE(Wait(last));
    EXPECT_EQ(last.successes, 1) << AllLogs();
    EXPECT_TRUE(QueueStates().empty());
    EXPECT_EQ(server->store().CountPlays(user), plays);
}

// A play sent live whose answer the game never hears (the game ends first) is kept: the next
// start sends it with the queue, and the server takes it once, whether or not the live send
// reached it.
TEST_F(NoLostPlaysTest, APlayCutOffByTheEndOfTheGameIsSentByTheNextStart) {
    LogInAsGuest();
    const int user = account->UserId();
    const int port = server->port();
    for (bool serverUp : {true, false}) {
        SCOPED_TRACE(serverUp ? "the live send reached the server" : "the server was down");
        const int before = static_cast<int>(server->store().CountPlays(user));
        if (!serverUp) StopServer();
        account->SendResultToServer(NumberedPlay(user, serverUp ? 1000 : 1001), nullptr, nullptr);
        EXPECT_EQ(QueueStates(), std::vector<int>{2}) << "kept while it is on its way";
        if (serverUp) PumpUntil([&] { return server->store().CountPlays(user) > before; }, 5.0);
        RestartGame();  // as a rule before any answer was handed to the game
        if (!serverUp) StartServer(port);
        const std::vector<int> kept = QueueStates();
        if (serverUp) {
            // The server's answer may come in the very frame in which it stored the play; then it
            // has already removed the kept copy.
            EXPECT_TRUE(kept.empty() || kept == std::vector<int>{0}) << ::testing::PrintToString(kept);
        } else {
            EXPECT_EQ(kept, std::vector<int>{0});
        }
        if (!kept.empty()) {
            Outcome sync;
            account->TrySyncDataToServer(true, sync.ok(), sync.fail());
            ASSERT_TRUE(Wait(sync));
            EXPECT_EQ(sync.successes, 1) << AllLogs();
        }
        EXPECT_TRUE(QueueStates().empty());
        EXPECT_EQ(server->store().CountPlays(user), before + 1);
    }

    // An answer removes the kept copy: success, and failure (the caller queues a failed play).
    Outcome sent;
    account->SendResultToServer(NumberedPlay(user, 1002), sent.ok(), sent.fail());
    ASSERT_TRUE(Wait(sent));
    EXPECT_EQ(sent.successes, 1);
    EXPECT_TRUE(QueueStates().empty());
    StopServer();
    Outcome failed;
    account->SendResultToServer(NumberedPlay(user, 1003), failed.ok(), failed.fail());
    ASSERT_TRUE(Wait(failed));
    EXPECT_EQ(failed.failures, std::vector<ErrorType>{ErrorType::NetworkError});
    EXPECT_TRUE(QueueStates().empty());
}

}  // namespace
}  // namespace nettest

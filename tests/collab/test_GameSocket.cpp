// The collaboration socket without its connection: nothing leaves the game, the log says so,
// and the record of what the game asked to send stays small and holds no token.
#include "collab/GameSocket.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Uses the game's socket with no server to talk to. What the game tries to send can then be seen
// in two places, the log and the sentEvents record, and the tests compare the two.
class GameSocketTest : public ::testing::Test {
protected:
    GameSocket* socket = nullptr;
    AccountManager* account = nullptr;

    void SetUp() override {
        // The reset comes before the singletons are fetched, so no pointer from before it is used.
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        Log::Instance().Clear();
        socket = engine::Singleton<GameSocket>::Instance();
        account = engine::Singleton<AccountManager>::Instance();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
    }

    static int LogsWith(const std::string& text) {
        int n = 0;
        // Counts matching records, not how often each one occurred.
        for (const auto& record : Log::Instance().GetAllLogs()) n += record.message.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(GameSocketTest, AnEventNeverSentIsLoggedAsNotSent) {
    socket->CompleteSimulationSuccess();
    EXPECT_EQ(LogsWith("not sent, no connection to the collaboration server: mission_complete"), 1);
    EXPECT_EQ(LogsWith("emit "), 0);
    ASSERT_EQ(socket->sentEvents.size(), 1u);
    EXPECT_EQ(socket->sentEvents.back().name, "mission_complete");
}

TEST_F(GameSocketTest, TheRecordKeepsTheLastEventsOnlyAndNoToken) {
    account->SetToken("tok-secret");
    // Three times the limit, so most of the sends must have been pushed out by the end.
    const size_t events = GameSocket::kMaxSentRecords * 3;
    for (size_t i = 0; i < events; ++i) socket->SendCommandToServer(static_cast<int>(i), 0, "[]");
    socket->UpdateWebPortalQuestion("g7");
    ASSERT_EQ(socket->sentEvents.size(), GameSocket::kMaxSentRecords);
    // The portal event is one more send after the loop, hence the + 1. With a limit of 4, the loop
    // sends 0 to 11, and the last four records are 9, 10, 11 and the portal event; 12 - 4 + 1
    // gives 9.
    EXPECT_EQ(socket->sentEvents.front().arguments[0], static_cast<int>(events - GameSocket::kMaxSentRecords + 1));
    EXPECT_EQ(socket->sentEvents.back().name, "web_portal_update_question");
    EXPECT_EQ(socket->sentEvents.back().arguments, nlohmann::ordered_json::array({"<hidden>", "g7"}));
    // Hiding the token in the record is not enough, since sends are logged too.
    for (const auto& record : Log::Instance().GetAllLogs())
        EXPECT_EQ(record.message.find("tok-secret"), std::string::npos) << record.message;
    // Without a token there is nothing to hide.
    account->SetToken("");
    socket->UpdateWebPortalQuestion("g8");
    EXPECT_EQ(socket->sentEvents.back().arguments, nlohmann::ordered_json::array({"", "g8"}));
}

}  // namespace

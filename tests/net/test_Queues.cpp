// The local queues of the API client on the prepared databases.

#include "NetFixture.h"

#include "platform/Files.h"

namespace nettest {
namespace {

using Status = APICallHandler::SendToServerStatus;

// The second play is added only so that the queue holds more than one row. Asking for ids[0] alone
// must then return one row, which shows that the list of ids really filters.
TEST_F(NetTest, TheResultQueueKeepsEveryFieldAndTextWithQuotesIntact) {
    EntireTrial play = Play(12, 101, 3, "hard");
    // The text holds single quotes and a DROP TABLE fragment. Pasted unescaped into a statement it
    // would end the string early, so reading it back equal shows that it was stored as plain data.
    play.trials_json = R"({"trialsList":[],"note":"it's O'Brien's; DROP TABLE entire_trial_log;--"})";
    // This value is about 411 times 2^32, so a narrowing to 32 bits on the way in or out would
    // change it.
    play.timestamp = 1766620800123;
    ASSERT_TRUE(api->AddEntireTrialLog(play));
    ASSERT_TRUE(api->AddEntireTrialLog(Play(12, 102, 1)));
    auto ids = api->GetNotYetSentEntireTrialLogIdList();
    ASSERT_EQ(ids.size(), 2u);
    auto rows = api->GetEntireTrialLogList({ids[0]});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].trials_json, play.trials_json);
    EXPECT_EQ(rows[0].timestamp, play.timestamp);
    EXPECT_EQ(rows[0].user_id, 12);
    EXPECT_EQ(rows[0].question_id, 101);
    EXPECT_EQ(rows[0].difficulty, "hard");
    EXPECT_EQ(rows[0].status, "complete");
    EXPECT_EQ(rows[0].id, ids[0]);

    // An empty id list means no rows, not all rows, and the reason is logged.
    EXPECT_TRUE(api->GetEntireTrialLogList({}).empty());
    EXPECT_TRUE(Logged("No id is provided for where clause."));
    api->UpdateEntireTrialLogsStatus({}, Status::SentToServer);
    EXPECT_TRUE(Logged("No logs need to be updated status. Return."));

    // Marking only the second play as sent lets the clearing step remove it alone. The first stays
    // in state 0 until everything is cleared.
    api->UpdateEntireTrialLogsStatus({ids[1]}, Status::SentToServer);
    api->ClearSentEntireTrialLogs();
    EXPECT_EQ(QueueStates(), std::vector<int>{0});
    api->ClearAllEntireTrialLogs();
    EXPECT_TRUE(QueueStates().empty());
}

TEST_F(NetTest, TheMicroBehaviourQueueMovesThroughTheSameStates) {
    api->AddMicroBebaviourLog(R"({"event":"tap","label":"it's"})", Status::NotYetSent);
    api->AddMicroBebaviourLog(R"({"event":"drag"})", Status::NotYetSent);
    // This row starts in progress, so it is missing from the first count of 2 and survives the
    // clearing of sent rows. The reset then makes it the single unsent row.
    api->AddMicroBebaviourLog(R"({"event":"old"})", Status::InProgress);
    auto ids = api->GetNotYetSentMicroBehaviourLogIdList();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_TRUE(Logged("No of not yet sent micro behaviour log : 2"));
    EXPECT_EQ(api->GetMicroBehaviourContentJSONStrList(ids),
              (std::vector<std::string>{R"({"event":"tap","label":"it's"})", R"({"event":"drag"})"}));
    api->UpdateMicroBehaviourLogsStatus(ids, Status::SentToServer);
    api->ClearSentMicroBehaviourLogs();
    EXPECT_TRUE(api->GetNotYetSentMicroBehaviourLogIdList().empty());
    api->ResetInProgressMicroBehaviourLogs();
    EXPECT_EQ(api->GetNotYetSentMicroBehaviourLogIdList().size(), 1u);
}

// A plain TEST is used because the fixture would bring prepared databases with it.
TEST(QueueBeforeTheDatabases, NothingIsWrittenAndNoEmptyFileIsLeftInPlaceOfTheWorkingCopy) {
    engine::Engine::Reset();
    DBCommonManager::CloseConnections();
    testsupport::TempDir data{"velmora-net-nodb"};
    // The data path belongs to the whole process, so it is kept here and put back at the end for
    // the tests that follow.
    const auto previous = engine::Application::persistentDataPath();
    engine::Application::SetPersistentDataPath(data.path());
    auto* api = engine::Singleton<APICallHandler>::Instance();
    ASSERT_NE(DBCommonManager::GetCurrentDBStatus(), DBEnum::DBStatus::Ready) << "a process that prepared nothing";
    EXPECT_FALSE(api->AddEntireTrialLog(EntireTrial::Make(1, 2, true, "{}", "easy")));
    EXPECT_TRUE(api->GetNotYetSentEntireTrialLogIdList().empty());
    // A refused write must not create coding.db either, since an empty file there would stand in
    // for the working copy.
    EXPECT_FALSE(platform::Files::Exists(data / "coding.db"));
    engine::Engine::Reset();
    engine::Application::SetPersistentDataPath(previous);
}

}  // namespace
}  // namespace nettest

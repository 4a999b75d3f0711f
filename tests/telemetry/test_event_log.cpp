// The pixel event log: tracker events and screens through PLLogManager into "DB_Logger" of a
// real PLLog.db, and their upload in batches to the reference server.
#include "EventLogFixture.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "telemetry/FileAnalyticsSink.h"
#include "telemetry/FirebaseServices.h"

#include <algorithm>
#include <ctime>
#include <fstream>

using Trackers = TrackerHelper::Trackers;

TEST_F(EventLogTest, TrackerEventsAreStoredAsOneRowEachOnceInitialised) {
    manager->LogEvent(Trackers::tap_login);  // before the event log is set up: kept in memory only
    engine::Engine::Frame();
    EXPECT_TRUE(Rows().empty());

    // The first argument is the batch size. With 100, the three events below start no upload, so
    // their rows stay in the table to be read.
    Init(100, PixelUrl());
    manager->LogEvent(Trackers::tap_settings_music, TrackerParameter("on_off", "on"));
    // The number 2 comes back as the text "2" in the label, because parameter values are written
    // as strings there.
    manager->LogEvent(Trackers::trigger_game_collect_item, {TrackerParameter("item_type", "good_crystal"),
                                                            TrackerParameter("count", std::int64_t{2})});
    // The quotes in the value are escaped once in the label and again when the label is put into
    // the row's text. The check further down therefore reads the row back through DataContent and
    // compares the decoded label.
    manager->LogEvent("tap_settings_select_language", "language", "say \"hi\"");
    EXPECT_TRUE(Rows().empty()) << "the rows are written at the end of the frame";
    engine::Engine::Frame();

    // The stored time lies 28800 seconds behind the system clock. The clock is read here after the
    // rows were written, hence the tolerance of two seconds below.
    const std::int64_t createdAt = static_cast<std::int64_t>(std::time(nullptr)) - 28800;
    auto rows = Rows();
    // Four events were logged but three rows exist: tap_login came before the initialisation and
    // gets no row afterwards either.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["data"].ToString(),
              R"({"Event" : "tap_settings_music", "TouchEvent" : "0", "Category" : "tracker", "Label" : "{\"on_off\":\"on\"}"})");
    EXPECT_EQ(rows[1]["data"].ToString(),
              R"({"Event" : "trigger_game_collect_item", "TouchEvent" : "4", "Category" : "tracker", "Label" : "{\"item_type\":\"good_crystal\",\"count\":\"2\"}"})");
    EXPECT_EQ(DataContent::FromDataText(rows[2]["data"].ToString())->Label, R"({"language":"say \"hi\""})");
    for (auto& row : rows) {
        EXPECT_EQ(row["app_id"].ToString(), "com.velmora.test");
        EXPECT_EQ(row["app_ver"].ToString(), "1.2.3");
        EXPECT_NEAR(static_cast<double>(row["created_at"].ToInt64()), static_cast<double>(createdAt), 2.0);
        EXPECT_EQ(row["dev_id"].ToString(), "");
        EXPECT_EQ(row["user_id"].ToString(), "");
    }
    // Every event is also kept in memory, in order.
    ASSERT_EQ(manager->loggedEvents().size(), 4u);
    // Index 2 is the third event because tap_login, which has no row, still takes index 0 in
    // memory.
    EXPECT_EQ(manager->loggedEvents()[2].name, "trigger_game_collect_item");
}

TEST_F(EventLogTest, NoPasswordTokenOrPersonalValueIsKeptStoredOrSent) {
    // A batch size of one makes the single event go out at the end of its frame, so the request
    // itself can be searched.
    Init(1, PixelUrl());
    // The three private keys differ in spelling and case, and one has the sensitive word inside a
    // longer name. Just on_off may remain.
    manager->LogEvent("tap_login", {{"password", "hunter2-secret"}, {"userToken", "tok-abc123"}, {"Nickname", "Amy Lee"},
                                    {"on_off", "on"}});
    engine::Engine::Frame();
    ASSERT_TRUE(WaitUploadDone());
    ASSERT_EQ(Received().size(), 1u);
    const std::string sent = Received()[0].dump();
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(manager->loggedEvents().back().parameters, (Parameters{{"on_off", "on"}}));
    // Fragments of the values are searched for in the whole request and in each log message, so a
    // value would also be found inside a longer text.
    for (const char* secret : {"hunter2", "tok-abc", "Amy Lee"}) {
        EXPECT_EQ(sent.find(secret), std::string::npos) << secret;
        for (const auto& m : Log::Instance().GetAllLogs()) EXPECT_EQ(m.message.find(secret), std::string::npos) << m.message;
    }
    // Proves that the request did carry the event's parameters; without this, an empty request
    // would pass the search above.
    EXPECT_NE(sent.find("on_off"), std::string::npos);
}

TEST_F(EventLogTest, LoadedScenesAreScreensAndGoToAnalyticsOnlyWithFirebase) {
    Init(100, PixelUrl());
    int built = 0;
    engine::SceneManager::RegisterScene("LevelMap", [&built] { ++built; });
    // The order of the two rounds matters. The service singleton must not exist after the round
    // with None, and that could not be checked once the Firebase round had created it.
    for (auto type : {GameConfigEnum::AnalyticsType::None, GameConfigEnum::AnalyticsType::Firebase}) {
        SCOPED_TRACE(static_cast<int>(type));
        GameConfig::SetAnalyticsType(type);
        engine::SceneManager::LoadScene("LevelMap");
        engine::Engine::Frame();  // the load
        engine::Engine::Frame();  // the rows of the load's frame
        manager->LogEvent(Trackers::tap_stage);
        engine::Engine::Frame();
        // Neither the scene load nor the event may create the service when analytics is off.
        EXPECT_EQ(engine::Singleton<FirebaseServices>::Exists(), type == GameConfigEnum::AnalyticsType::Firebase);
    }
    EXPECT_EQ(built, 2);
    // The analytics file has the Firebase round's screen and event (once the service started).
    ASSERT_TRUE(testsupport::PumpUntil([] { return FirebaseServices::CurrentStatus() == FirebaseServices::Status::Started; }));
    engine::Engine::Frame();
    std::vector<std::string> analytics;
    std::ifstream in(persistent / FileAnalyticsSink::EventsFileName);
    // The analytics file holds one JSON object per line, so each line is parsed separately.
    for (std::string line; std::getline(in, line);) analytics.push_back(nlohmann::json::parse(line)["event"]);
    // One screen and one event, although two rounds ran: the round with None left nothing in this
    // file.
    EXPECT_EQ(analytics, (std::vector<std::string>{"screen_view", "tap_stage"}));

    std::vector<std::string> events;
    for (auto& row : Rows()) {
        auto data = DataContent::FromDataText(row["data"].ToString());
        ASSERT_TRUE(data);
        events.push_back(data->Category + ":" + data->Event + ":" + data->Label);
    }
    // The pixel log does not depend on the analytics type, so both rounds appear here. A scene's
    // name is the label of its screen row, and an event without parameters has an empty label.
    EXPECT_EQ(events, (std::vector<std::string>{"screen:screen_view:LevelMap", "tracker:tap_stage:",
                                                "screen:screen_view:LevelMap", "tracker:tap_stage:"}));
}

TEST_F(EventLogTest, AFullBatchIsSentInTheEventLogFormAndDeletedOnceAccepted) {
    Init(3, PixelUrl());
    for (int n = 1; n <= 2; ++n) Post(n);
    engine::Engine::Frame();
    EXPECT_FALSE(EventLog().isUploading()) << "two of three rows make no batch";
    Post(3);
    // The fourth row is one more than a batch takes. It shows that an upload carries exactly three
    // rows and that deleting them leaves later rows alone.
    Post(4);
    engine::Engine::Frame();
    ASSERT_TRUE(EventLog().isUploading());
    ASSERT_TRUE(WaitUploadDone());

    auto received = Received();
    // The server records each row of the batch separately, so one upload gives three entries.
    ASSERT_EQ(received.size(), 3u);
    const auto& body = received[0]["body"];
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    // Sorted so that the comparison depends on which keys are present and not on their order.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"app_id", "app_ver", "created_at", "data", "dev_id", "os_id", "os_ver", "user_id"}));
    EXPECT_EQ(body["app_id"], "com.velmora.test");
    // The time is sent as a string, although the row's column is read as a number.
    EXPECT_TRUE(body["created_at"].is_string());
    EXPECT_EQ(body["os_id"], "");
    // In the request the data is a JSON object, whereas the row keeps it as text.
    EXPECT_EQ(body["data"], (nlohmann::json{{"Event", "tap_mission"}, {"TouchEvent", "0"}, {"Category", "tracker"},
                                            {"Label", NumberLabel(1)}}));
    EXPECT_EQ(ReceivedLabels(), (std::vector<std::string>{NumberLabel(1), NumberLabel(2), NumberLabel(3)}));
    // The fourth row waits for the next batch.
    auto rows = Rows();
    // Accepted rows are gone from the table, and the one that was not in the batch is still there.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(DataContent::FromDataText(rows[0]["data"].ToString())->Label, NumberLabel(4));
}

TEST_F(EventLogTest, AFailedUploadKeepsItsRowsAndTheRetryStoresEachRowOnce) {
    // No server at the address, and a server that refuses the batch (404).
    server::ServerOptions options;
    options.dataDir = serverData / "closed";
    options.contentDir = testsupport::SourceDir() / "content";
    // Starting a real server and stopping it again yields a well-formed address at which nothing
    // answers any more.
    auto closed = std::make_unique<server::ReferenceServer>(options);
    std::string error;
    ASSERT_TRUE(closed->Start(&error)) << error;
    const std::string closedUrl = closed->baseUrl() + "api/v1/pixel";
    closed->Stop();
    // The number runs on through the whole test, so each row has a label of its own and a lost or
    // doubled row shows in the final list.
    int n = 0;
    for (const std::string& failing : {closedUrl, reference->baseUrl() + "api/v1/no-such-endpoint"}) {
        SCOPED_TRACE(failing);
        // Each round initialises again with another address while the rows of the round before
        // stay in the database.
        Init(2, failing);
        Post(++n);
        Post(++n);
        engine::Engine::Frame();
        ASSERT_TRUE(EventLog().isUploading());
        ASSERT_TRUE(WaitUploadDone());
        EXPECT_TRUE(LogHas("error on upload content"));
        // The count grows from 2 after the first round to 4 after the second, because neither
        // failure deletes a row.
        EXPECT_EQ(EventLog().StoredCount(), n) << "nothing is lost";
    }
    EXPECT_TRUE(Received().empty());

    // A second initialisation points at the real endpoint; the database stays open.
    Init(2, PixelUrl());
    Post(++n);  // the check runs again: batches of two go until fewer than two are left
    engine::Engine::Frame();
    // Both conditions are needed: an upload may just have ended while enough rows for another
    // batch are still stored. Five rows give two batches of two and leave one.
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !EventLog().isUploading() && EventLog().StoredCount() < 2; }));
    EXPECT_EQ(EventLog().StoredCount(), 1);
    // The sixth row joins the one left over, which fills a third batch and empties the table.
    Post(++n);
    engine::Engine::Frame();
    ASSERT_TRUE(WaitUploadDone());
    EXPECT_EQ(EventLog().StoredCount(), 0);
    std::vector<std::string> expected;
    for (int i = 1; i <= n; ++i) expected.push_back(NumberLabel(i));
    // Labels 1 to 6 arrive once each and in order, so the failed attempts left neither gaps nor
    // copies on the server.
    EXPECT_EQ(ReceivedLabels(), expected);
}

TEST_F(EventLogTest, EventsPostedWhileABatchIsOnItsWayGoInTheNextBatchNeverTwice) {
    Init(2, PixelUrl());
    Post(1);
    Post(2);
    engine::Engine::Frame();
    // Rows 1 and 2 are on their way from here on. They are still in the table until the server
    // accepts them, so a later batch must not pick them up again.
    ASSERT_TRUE(EventLog().isUploading());
    // A frame after each post writes its row, so the rows reach the table one at a time and the
    // check for a full batch gets a chance to run in between.
    for (int n = 3; n <= 7; ++n) {
        Post(n);
        engine::Engine::Frame();
    }
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !EventLog().isUploading() && EventLog().StoredCount() < 2; }));
    // Seven rows in batches of two make three uploads, and row 7 is left waiting for a partner.
    EXPECT_EQ(ReceivedLabels(), (std::vector<std::string>{NumberLabel(1), NumberLabel(2), NumberLabel(3), NumberLabel(4),
                                                          NumberLabel(5), NumberLabel(6)}));
    EXPECT_EQ(EventLog().StoredCount(), 1);
}

// The frame's write does not wait for the disk: the event log keeps its file in WAL mode, and a
// row committed there is seen by any other connection.
TEST_F(EventLogTest, TheEventLogFileIsInWalModeAndItsRowsAreSeenByOtherConnections) {
    Init(100, PixelUrl());
    manager->LogEvent(Trackers::tap_game_run_cmd);
    engine::Engine::Frame();
    // Opened while the event log still has its own connection to the file, so the row must be
    // visible without closing the log first.
    platform::SqliteDatabase other(persistent / "PLLog.db", platform::SqliteDatabase::Mode::ReadOnly);
    EXPECT_EQ(other.Query("PRAGMA journal_mode;").front().begin()->second.ToString(), "wal");
    EXPECT_EQ(Rows().size(), 1u);
}

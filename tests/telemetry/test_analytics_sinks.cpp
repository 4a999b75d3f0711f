// What the analytics sinks make of what they are handed: the crash-report file, the event-log
// server's batches and their retry.
#include "AnalyticsFixture.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "telemetry/CrashReportSink.h"
#include "telemetry/FirebaseAnalyticsUtil.h"
#include "telemetry/LogMessageManager.h"
#include "telemetry/ServerAnalyticsSink.h"

#include <atomic>
#include <mutex>

namespace {

using Trackers = TrackerHelper::Trackers;

class AnalyticsSinkTest : public AnalyticsTest {
protected:
    // Crash-report sinks are set through a static call, so the one a test installed would still be
    // current in the next test. It is removed before the base tear-down runs.
    void TearDown() override {
        CrashReportSink::SetCurrent(nullptr);
        AnalyticsTest::TearDown();
    }
};

TEST_F(AnalyticsSinkTest, EngineErrorsBecomeCrashReportsInTheirFileEvenBeforeTheServiceHasStarted) {
    engine::Singleton<LogMessageManager>::Instance();  // installs the crash-report sink
    engine::Debug::LogError("texture missing");        // starts the service and waits for it
    engine::Debug::Log("a plain line is no crash");
    // HandleLog is called directly here so that the test can supply a stack text. Two lines, each
    // ended by a newline, must give two frames and no empty third one.
    engine::Singleton<LogMessageManager>::Instance()->HandleLog("NullReference", "StageMapManager.Start\nEngine.Frame\n",
                                                               engine::LogType::Exception);
    ASSERT_TRUE(WaitStartOver());
    engine::Engine::Frame();
    auto crashes = Crashes();
    // Three messages and one direct call lead to two reports: the error and the exception count,
    // the plain line does not.
    ASSERT_EQ(crashes.size(), 2u);
    EXPECT_EQ(crashes[0]["exception"], "QV_CUSTOM_EXCEPTION - <texture missing>");
    EXPECT_EQ(crashes[1]["exception"], "QV_CUSTOM_EXCEPTION - <NullReference>");
    EXPECT_EQ(crashes[1]["lines"], nlohmann::ordered_json::array({"StageMapManager.Start", "Engine.Frame"}));
    EXPECT_TRUE(Events().empty()) << "crash reports are not analytics events";
}

TEST_F(AnalyticsSinkTest, TheEventLogServerReceivesTheEventsAsOneBatch) {
    server::ServerOptions options;
    testsupport::TempDir serverData("velmora-analytics-server");
    options.dataDir = serverData.path();
    options.contentDir = testsupport::SourceDir() / "content";
    options.hashCost = server::Secrets::HashCost::Minimum();
    server::ReferenceServer reference(options);
    std::string error;
    ASSERT_TRUE(reference.Start(&error)) << error;
    // The base address ends in a slash, since other tests append "api/v1/pixel" straight to it.
    // The last character is cut off here because the log address is configured without it.
    GameConfig::SetPLLogURL(reference.baseUrl().substr(0, reference.baseUrl().size() - 1));
    // The preference has to be set before the service starts, because it decides which kind of
    // sink the service creates. The cast below depends on that choice.
    engine::Preferences::SetString(FirebaseServices::SinkKey, "server");

    PLLogManager* manager = engine::Singleton<PLLogManager>::Instance();
    ASSERT_TRUE(WaitStartOver());
    manager->LogEvent(Trackers::tap_game_run_cmd);
    manager->LogEvent(Trackers::trigger_game_collect_item, TrackerParameter("item_type", "good_crystal"));
    FirebaseAnalyticsUtil::FirebaseSetCurrentScreen("GameScene");
    auto* services = engine::Singleton<FirebaseServices>::Instance();
    // The cast gives null if the service chose another kind of sink, and the assertion then ends
    // the test before the pointer is used.
    auto* sink = dynamic_cast<ServerAnalyticsSink*>(services->sink());
    ASSERT_NE(sink, nullptr);
    engine::Engine::Frame();
    // Sending goes on after the frame has returned, so the test pumps until the sink is idle. Only
    // then do an empty queue and the rows in the database mean anything.
    ASSERT_TRUE(testsupport::PumpUntil([sink] { return !sink->isSending(); }));
    EXPECT_EQ(sink->queued(), 0u);

    platform::SqliteDatabase db(serverData / "events.db", platform::SqliteDatabase::Mode::ReadOnly);
    std::vector<std::string> received;
    // Each event of the batch is a row of its own, and ordering by id gives them in the order they
    // were stored. Name and parameters are joined into one string so that a single comparison
    // covers content and order; an event without parameters shows as "{}".
    for (auto& row : db.Query("SELECT content_json FROM micro_behaviour ORDER BY id;")) {
        auto record = nlohmann::json::parse(row["content_json"].ToString());
        received.push_back(record["event"].get<std::string>() + " " + record["params"].dump());
    }
    EXPECT_EQ(received, (std::vector<std::string>{"tap_game_run_cmd {}",
                                                  "trigger_game_collect_item {\"item_type\":\"good_crystal\"}",
                                                  "screen_view {\"screen_name\":\"GameScene\"}"}));
    reference.Stop();
}

// A refused batch is sent again later; what the server accepted is never sent twice.
TEST_F(AnalyticsSinkTest, ARefusedBatchIsSentAgainAndAnAcceptedOneNever) {
    testsupport::HttpTestServer server;
    // The handler runs on a thread of the HTTP server while the test body runs on its own, so the
    // list needs a lock and the counter is atomic.
    std::mutex lock;
    std::vector<nlohmann::json> accepted;
    std::atomic<int> calls{0};
    server.server().Post("/api/v1/pixel", [&](const httplib::Request& request, httplib::Response& response) {
        // The counter is read before it is raised, so just the first request sees 0 and gets the
        // 503. That request returns before its records are added, which means a record listed
        // twice in the accepted ones would really have been accepted twice.
        if (calls++ == 0) {
            response.status = 503;
            response.set_content(R"({"success":false})", "application/json");
            return;
        }
        std::lock_guard<std::mutex> hold(lock);
        const auto body = nlohmann::json::parse(request.body);
        for (const auto& record : body["batch"]) accepted.push_back(record);
        response.set_content(R"({"success":true})", "application/json");
    });
    server.Start();
    ServerAnalyticsSink sink(server.Url("/api/v1/pixel"), data.path());
    ASSERT_EQ(sink.CheckDependencies(), "");

    auto event = [](const char* name) {
        AnalyticsRecord r;
        r.name = name;
        return r;
    };
    sink.Take(event("first"));
    sink.Take(event("second"));
    sink.Flush();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !sink.isSending(); }));
    EXPECT_EQ(sink.queued(), 2u) << "the refused batch is kept";
    EXPECT_TRUE(LogHas("The event-log server refused 2 analytics records (status 503); they are kept"));

    // The queue now holds the two refused records and this one. Flushing before the retry time has
    // passed must not start a request.
    sink.Take(event("third"));  // while waiting for the retry
    sink.Flush();
    EXPECT_FALSE(sink.isSending()) << "the retry waits";
    // Moves engine time forward by the whole retry interval, so the wait ends without the test
    // sleeping for it. The next flush is then free to send.
    engine::Engine::RunFor(static_cast<float>(ServerAnalyticsSink::kRetrySeconds));
    sink.Flush();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !sink.isSending(); }));
    sink.Flush();  // nothing left: no third post
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !sink.isSending(); }));

    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::string> names;
    for (const auto& r : accepted) names.push_back(r["event"]);
    // The refused records go out ahead of the newer one, so the original order holds across the
    // retry.
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
    // One refused request with two records and one accepted request with three make two calls. The
    // flush on the empty queue added none.
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(sink.queued(), 0u);
}

}  // namespace

// A play of a stage from its chapter page and back, watched from the telemetry side: the tracker
// events and screens the analytics file and the event log receive, the micro-behaviour records,
// and that no password or token reaches any sink or log line.

#include "ChapterPagePlay.h"

#include "engine/Debug.h"
#include "net/MicroBehaviourApiStore.h"
#include "platform/HttpTestServer.h"
#include "platform/SqliteDatabase.h"
#include "scenes/StageMapSceneBuilder.h"
#include "telemetry/DataContent.h"
#include "telemetry/FileAnalyticsSink.h"
#include "telemetry/FirebaseServices.h"
#include "telemetry/LogMessageManager.h"
#include "telemetry/MicroBehaviourManager.h"

#include <fstream>
#include <sstream>

namespace selection_test {
namespace {

using engine::GameObject;

class TelemetryWalkthroughTest : public ChapterPagePlayTest {
protected:
    void SetUp() override {
        ChapterPagePlayTest::SetUp();
        if (HasFatalFailure()) return;
        GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::Firebase);
        GameConfig::SetPLLogURL(server->baseUrl().substr(0, server->baseUrl().size() - 1));
        engine::Preferences::SetInt(MicroBehaviourManager::RecordingKey, 1);
        MicroBehaviourManager::SetStore(std::make_shared<MicroBehaviourApiStore>());
        engine::Singleton<PLLogManager>::Instance()->initWithUserInfo("com.velmora.test", "1.0.0", "", "", 10);
        engine::Singleton<LogMessageManager>::Instance();  // the configuration scene makes it
        ASSERT_TRUE(PumpUntil([] { return FirebaseServices::CurrentStatus() == FirebaseServices::Status::Started; }));
    }
    void TearDown() override {
        MicroBehaviourManager::SetStore(nullptr);
        ChapterPagePlayTest::TearDown();
    }

    std::filesystem::path Persistent() const { return dir / "persistent"; }
    static std::string Text(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // "event" or "screen_view:Scene" of each analytics line, in order.
    std::vector<std::string> AnalyticsEvents() const {
        std::vector<std::string> out;
        std::ifstream in(Persistent() / FileAnalyticsSink::EventsFileName);
        for (std::string line; std::getline(in, line);) {
            auto record = nlohmann::json::parse(line);
            if (!record.contains("event")) continue;
            std::string name = record["event"];
            if (name == "screen_view") name += ":" + record["params"]["screen_name"].get<std::string>();
            out.push_back(name);
        }
        return out;
    }
    // The same view of the event log's rows.
    std::vector<std::string> EventLogEvents() const {
        std::vector<std::string> out;
        platform::SqliteDatabase db(Persistent() / "PLLog.db", platform::SqliteDatabase::Mode::ReadOnly);
        for (auto& row : db.Query("SELECT data FROM DB_Logger ORDER BY id;")) {
            auto data = DataContent::FromDataText(row["data"].ToString());
            if (!data) continue;
            out.push_back(data->Event == "screen_view" ? data->Event + ":" + data->Label : data->Event);
        }
        return out;
    }
    // "action action_text" of the micro-behaviour records, in order.
    std::vector<std::string> MicroRecords() const {
        std::vector<std::string> out;
        platform::SqliteDatabase db(Persistent() / "PLLog.db", platform::SqliteDatabase::Mode::ReadOnly);
        for (auto& row : db.Query("SELECT content_json FROM micro_behaviour ORDER BY id;")) {
            auto content = nlohmann::json::parse(row["content_json"].ToString())["content"];
            out.push_back(content["action"].get<std::string>() + " " + content.value("action_text", ""));
        }
        return out;
    }
};

TEST_F(TelemetryWalkthroughTest, APlayFromTheChapterPageAndBackIsReportedInOrderAndWithoutSecrets) {
    account->SetChosenLevelKey(1);
    account->SetChosenLevelId(kOneChapterLevel);
    account->SetChosenLevelName("1");    // as the level list leaves them
    account->SetChosenChapterName("1");
    const std::string token = account->Token();
    ASSERT_FALSE(token.empty()) << "the guest login gave a token";

    ASSERT_TRUE(Load("StageMap"));
    ASSERT_TRUE(PagesUp());
    Tap(Question(1001)->gameObject());
    Tap(StageMapSceneBuilder::Last().startButtons[0]);
    ASSERT_NO_FATAL_FAILURE(PlayAndWin("N,N,C,E,E"));
    Tap(GameObject::Find("MainMenuButton"));
    ASSERT_TRUE(PagesUp());
    // A screen that hands over what it must not: the names give it away, and it goes nowhere.
    engine::Singleton<PLLogManager>::Instance()->LogEvent(
        "tap_login", {{"password", "hunter2-secret"}, {"user_token", token}, {"screen", "login"}});
    engine::Debug::LogError("a crash report for the scan");
    engine::Engine::RunFrames(3);

    const std::vector<std::string> expected = {
        "screen_view:StageMap", "tap_mission",        "tap_mission_start",   "screen_view:GameScene",
        "tap_game_run_cmd",     "trigger_game_collect_item", "tap_game_result_quit", "screen_view:StageMap",
        "tap_login",
    };
    EXPECT_EQ(AnalyticsEvents(), expected);
    EXPECT_EQ(EventLogEvents(), expected);
    // The result panel's difficulty slider is reset when the scene prepares it: that is a change too.
    EXPECT_EQ(MicroRecords(), (std::vector<std::string>{"Start ", "Click 07_l1-c1-m1_result_bar", "Run ", "Win ",
                                                        "Default 07_l1-c1-m1_result", "Click 07_l1-c1-m1_result_back"}));

    // No password or token anywhere: the analytics and crash files, the event-log database (both
    // tables), the reference server's event store, the in-memory log and the engine's console.
    std::vector<std::string> places = {Text(Persistent() / FileAnalyticsSink::EventsFileName),
                                       Text(Persistent() / FileAnalyticsSink::CrashFileName),
                                       Text(Persistent() / "PLLog.db") + Text(Persistent() / "PLLog.db-wal")};
    for (const auto& m : Log::Instance().GetAllLogs()) places.push_back(m.message + m.stack);
    for (const auto& [type, line] : engine::Debug::History()) places.push_back(line);
    EXPECT_NE(places[1].find("a crash report for the scan"), std::string::npos);
    for (const auto& text : places) {
        EXPECT_EQ(text.find(token), std::string::npos) << text.substr(0, 300);
        EXPECT_EQ(text.find("hunter2-secret"), std::string::npos) << text.substr(0, 300);
    }
}

}  // namespace
}  // namespace selection_test

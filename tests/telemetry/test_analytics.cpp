// The analytics service: its start, the tracker events, screens and user properties it hands
// to its sink, and the sink's file.
#include "AnalyticsFixture.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "telemetry/FirebaseAnalyticsUtil.h"
#include "telemetry/TrackerInfo.h"

#include <future>
#include <memory>
#include <optional>

namespace {

using Status = FirebaseServices::Status;
using Trackers = TrackerHelper::Trackers;

// A file sink whose dependency check waits until the test lets it finish, with the answer the
// test gives.
struct GatedSink : FileAnalyticsSink {
    GatedSink(const std::filesystem::path& folder, std::shared_future<std::string> answer)
        : FileAnalyticsSink(folder), answer_(std::move(answer)) {}
    // Blocks the calling thread until the gate has its answer. A non-empty answer is returned as
    // the problem; an empty one hands over to the file sink's own check. The tests run frames
    // while the gate is shut, so they count on this check running off the test's thread.
    std::string CheckDependencies() override {
        std::string problem = answer_.get();
        return problem.empty() ? FileAnalyticsSink::CheckDependencies() : problem;
    }
    std::shared_future<std::string> answer_;
};

class AnalyticsServiceTest : public AnalyticsTest {
protected:
    // The first call in a case makes the manager, and with Firebase chosen that starts the
    // service. The sink factory, analytics type and sink preference therefore have to be set
    // before it.
    PLLogManager* Manager() { return engine::Singleton<PLLogManager>::Instance(); }
    // The service starts behind a gate the test opens with the dependency check's answer.
    void GateTheStart() {
        // A promise gives out its future only once, so this may be called once per case; the
        // shared future can be copied into each sink the factory makes.
        auto answer = gate.get_future().share();
        FirebaseServices::SetSinkFactory([this, answer] { return std::make_unique<GatedSink>(data.path(), answer); });
    }
    std::promise<std::string> gate;
};

TEST_F(AnalyticsServiceTest, TrackerEventsAndScreensReachTheFileInOrderWithTheirTypedParameters) {
    int built = 0;
    engine::SceneManager::RegisterScene("LevelMap", [&built] { ++built; });
    PLLogManager* manager = Manager();  // waking with Firebase starts the service
    ASSERT_TRUE(WaitStartOver());
    ASSERT_EQ(Now(), Status::Started);

    manager->LogEvent(Trackers::tap_settings_music, TrackerParameter("on_off", "off"));
    TrackerParameter unset("nothing", "x");
    // Leaves a parameter with a name but no value; the expected text below has no "nothing" key,
    // so such a parameter is dropped and its neighbours stay.
    unset.stringValue.reset();
    manager->LogEvent(Trackers::tap_game_dragged_cmd,
                      std::vector<TrackerParameter>{TrackerParameter("cmd_type", "rotate_left"),
                                                    TrackerParameter("count", std::int64_t{3}), unset,
                                                    TrackerParameter("speed", 1.5)});
    engine::SceneManager::LoadScene("LevelMap");
    // The load gets a frame of its own before tap_stage is logged, and the expected list has
    // screen_view between the two.
    engine::Engine::Frame();
    manager->LogEvent(Trackers::tap_stage);
    FirebaseAnalyticsUtil::FirebaseLogUserProperty("language", "en");
    engine::Engine::Frame();

    EXPECT_EQ(built, 1);
    EXPECT_EQ(EventTexts(), (std::vector<std::string>{
                                "tap_settings_music {\"on_off\":\"off\"}",
                                "tap_game_dragged_cmd {\"cmd_type\":\"rotate_left\",\"count\":3,\"speed\":1.5}",
                                "screen_view {\"screen_name\":\"LevelMap\"}",
                                "tap_stage {}",
                            }));
    auto lines = Events();
    // Four events and one user property; EventTexts shows four because it skips lines without an
    // "event" key.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back()["user_property"], "language");
    EXPECT_EQ(lines.back()["value"], "en");
    // The bound is far beyond anything the engine's clock could reach, as that starts each case at
    // zero; the stamp has to come from real time.
    for (const auto& line : lines) EXPECT_GT(line["time_ms"].get<std::int64_t>(), 1600000000000);
    EXPECT_TRUE(LogHas("Analytics started; sink: file"));
}

TEST_F(AnalyticsServiceTest, WhatIsPostedWhileTheServiceStartsIsSentOnceItHasStartedAndOnlyOnce) {
    GateTheStart();
    PLLogManager* manager = Manager();
    EXPECT_EQ(Now(), Status::Starting);
    manager->LogEvent(Trackers::tap_login);
    manager->LogEvent(Trackers::tap_mission, TrackerParameter("mission", std::int64_t{7}));
    engine::Engine::RunFrames(3);
    EXPECT_EQ(Now(), Status::Starting);
    EXPECT_TRUE(Events().empty());

    gate.set_value("");
    ASSERT_TRUE(WaitStartOver());
    EXPECT_EQ(Now(), Status::Started);
    // Further frames after the start give a second sending the chance to show; the exact list
    // below would then fail on the duplicate.
    engine::Engine::RunFrames(3);
    EXPECT_EQ(EventTexts(), (std::vector<std::string>{"tap_login {}", "tap_mission {\"mission\":7}"}));
}

TEST_F(AnalyticsServiceTest, AFailedStartIsFinalAndNothingWaitingIsEverSent) {
    GateTheStart();
    PLLogManager* manager = Manager();
    manager->LogEvent(Trackers::tap_login);
    int waited = 0;
    // Registered while the status is still Starting, so the callback has to wait. The counter goes
    // up for either answer, which lets the check below tell "never called" from "called with
    // false".
    engine::Singleton<FirebaseServices>::Instance()->CheckStatusAndDoAction([&waited](bool) { ++waited; });
    gate.set_value("the sink's folder is read-only");
    ASSERT_TRUE(WaitStartOver());
    engine::Engine::RunFrames(3);
    EXPECT_EQ(Now(), Status::FailedToStart);
    EXPECT_EQ(waited, 0) << "a failure while waiting calls nobody";
    EXPECT_TRUE(LogHas("Could not resolve all Firebase dependencies: the sink's folder is read-only"));

    // Later calls hear false at once; the status never moves back.
    std::optional<bool> answer;
    // No frame runs between this call and the check, so the callback must have been called before
    // CheckStatusAndDoAction returned.
    engine::Singleton<FirebaseServices>::Instance()->CheckStatusAndDoAction([&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, std::optional<bool>(false));
    engine::Singleton<FirebaseServices>::Instance()->StartServices();
    manager->LogEvent(Trackers::tap_stage);
    engine::Engine::RunFrames(2);
    EXPECT_EQ(Now(), Status::FailedToStart);
    EXPECT_TRUE(Events().empty());
}

TEST_F(AnalyticsServiceTest, ThePlatformDecidesWhetherTheServiceStarts) {
    struct Case {
        std::optional<int> androidLevel;
        // The limit lies between 33, which still starts, and 34, which is refused. No level at all
        // (desktop) and level 0 both start.
        Status expected;
    } cases[] = {{std::nullopt, Status::Started}, {0, Status::Started}, {33, Status::Started}, {34, Status::FailedToStart}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.androidLevel ? std::to_string(*c.androidLevel) : "desktop");
        // The service's status would otherwise carry over from the previous round. The analytics
        // type is then chosen again, in the order SetUp uses.
        reset();
        GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::Firebase);
        FirebaseServices::SetAndroidAPILevelSource([level = c.androidLevel] { return level; });
        auto* services = engine::Singleton<FirebaseServices>::Instance();
        services->StartServices();
        if (c.expected == Status::FailedToStart) {
            // Refused at once: nothing runs, nothing waits.
            EXPECT_EQ(Now(), Status::FailedToStart);
            std::optional<bool> answer;
            services->CheckStatusAndDoAction([&answer](bool ok) { answer = ok; });
            EXPECT_EQ(answer, std::optional<bool>(false));
            // The rounds share one data folder, which reset() leaves in place, so the count is
            // compared with the one just before the event and not with zero.
            const auto before = Events().size();
            FirebaseAnalyticsUtil::FirebaseLogEvent(TrackerInfo(Trackers::tap_login));
            engine::Engine::RunFrames(2);
            EXPECT_EQ(Events().size(), before);
        } else {
            ASSERT_TRUE(WaitStartOver());
            EXPECT_EQ(Now(), c.expected);
        }
        // A missing level is reported as 0, so the desktop round and the level 0 round read the
        // same here.
        EXPECT_EQ(FirebaseServices::GetAndroidAPILevel(), c.androidLevel.value_or(0));
    }
}

TEST_F(AnalyticsServiceTest, WithAnalyticsTypeNoneTheServiceIsNeverMade) {
    // Replaces the Firebase choice made in SetUp, and has to come before Manager() wakes the
    // manager.
    GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::None);
    engine::SceneManager::RegisterScene("LevelMap", [] {});
    PLLogManager* manager = Manager();
    manager->LogEvent(Trackers::tap_settings_open);
    manager->LogEvent(Trackers::tap_game_run_cmd);
    engine::SceneManager::LoadScene("LevelMap");
    engine::Engine::RunFrames(3);
    EXPECT_FALSE(engine::Singleton<FirebaseServices>::Exists());
    // The status can be read without a service object, and is then Initial.
    EXPECT_EQ(Now(), Status::Initial);
    EXPECT_FALSE(std::filesystem::exists(data / FileAnalyticsSink::EventsFileName));
    // Two tracker events were logged; the scene change adds none to the manager's own list.
    EXPECT_EQ(manager->loggedEvents().size(), 2u) << "the events still go everywhere else";
}

TEST_F(AnalyticsServiceTest, TheSinkSettingNoneOrAnUnknownSinkSwitchesAnalyticsOff) {
    for (const char* setting : {"none", "carrier-pigeon"}) {
        SCOPED_TRACE(setting);
        reset();
        GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::Firebase);
        // Has to follow reset(), which deletes all preferences, and precede Manager(), whose
        // waking starts the service that this setting switches off.
        engine::Preferences::SetString(FirebaseServices::SinkKey, setting);
        Manager()->LogEvent(Trackers::tap_login);
        engine::Engine::RunFrames(2);
        EXPECT_EQ(Now(), Status::FailedToStart);
        EXPECT_FALSE(std::filesystem::exists(data / FileAnalyticsSink::EventsFileName));
    }
    // reset() empties the log at the start of each round, so only the last round's lines are left
    // here; the unknown sink has to stay last in the list.
    EXPECT_TRUE(LogHas("Unknown analytics sink \"carrier-pigeon\"; analytics is off"));
}

}  // namespace

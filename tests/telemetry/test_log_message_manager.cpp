/*
 * Checks the path from an engine message to a crash report. A LogMessageManager listens to the
 * engine's messages while it is enabled and passes errors and exceptions, with up to ten stack
 * frames, to the current CrashReportSink, provided that the analytics type is Firebase. The
 * fixture puts a recording sink in that place, so the tests read labels and frames from it. Sink
 * and analytics type are shared by the whole process, so the fixture sets them before each test
 * and clears them afterwards.
 */
#include "LogFixture.h"

#include "config/GameConfig.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "telemetry/CrashReportSink.h"
#include "telemetry/LogMessageManager.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using engine::Debug;
using engine::GameObject;

namespace {

// Stands in for the crash service. It keeps what it is given and can be told to misbehave through
// the two switches.
struct RecordingSink : CrashReportSink {
    struct Report {
        std::string label;
        std::vector<std::string> frames;
    };
    std::vector<Report> reports;
    bool throwOnReport = false;
    bool logErrorWhileReporting = false;
    void LogCustomException(const std::string& label, const std::vector<std::string>& frames) override {
        // The report is stored before the sink logs or throws, so a test can still see the call
        // that went wrong.
        reports.push_back({label, frames});
        if (logErrorWhileReporting) Debug::LogError("crash service unavailable");
        if (throwOnReport) throw std::runtime_error("sink down");
    }
};

class LogMessageManagerTest : public LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        sink = std::make_shared<RecordingSink>();
        CrashReportSink::SetCurrent(sink);
        // Nothing is reported under another analytics type, so the tests would see an empty sink
        // without this.
        GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::Firebase);
    }
    void TearDown() override {
        CrashReportSink::SetCurrent(nullptr);
        // Removes the analytics type set above from the preferences, so the choice does not carry
        // over to later tests.
        engine::Preferences::DeleteKey("QV_ANALYTICS_TYPE");
        LogTest::TearDown();
    }
    LogMessageManager* make() {
        GameObject* g = GameObject::Create("LogMessageManager");
        return g->AddComponent<LogMessageManager>();
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (auto& r : sink->reports) out.push_back(r.label);
        return out;
    }
    // Shared with the sink registration, so the tests can still read the reports after the
    // registration is cleared.
    std::shared_ptr<RecordingSink> sink;
};

}  // namespace

TEST_F(LogMessageManagerTest, ForwardsOnlyErrorsAndExceptions) {
    LogMessageManager* m = make();
    EXPECT_TRUE(m->isListening());
    Debug::Log("hello");
    Debug::LogWarning("careful");
    // Assert messages count as neither errors nor exceptions and are not passed on.
    Debug::Write(engine::LogType::Assert, "assert");
    Debug::LogError("boom");
    Debug::LogException("NullReference at StageMapManager");
    EXPECT_EQ(labels(), (std::vector<std::string>{"QV_CUSTOM_EXCEPTION - <boom>",
                                                  "QV_CUSTOM_EXCEPTION - <NullReference at StageMapManager>"}));
}

TEST_F(LogMessageManagerTest, NothingIsSentUnlessAnalyticsIsFirebase) {
    make();
    // The type is changed after the manager was created, and changed back further down, so it has
    // to be looked up for each message and not just once at the start.
    GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::None);
    Debug::LogError("boom");
    engine::Preferences::DeleteKey("QV_ANALYTICS_TYPE");  // absent reads as None
    Debug::LogException("boom");
    EXPECT_TRUE(sink->reports.empty());
    GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::Firebase);
    Debug::LogError("now");
    EXPECT_EQ(labels(), (std::vector<std::string>{"QV_CUSTOM_EXCEPTION - <now>"}));
}

TEST_F(LogMessageManagerTest, FramesAreTheFirstTenLinesOfTheEngineStack) {
    LogMessageManager* m = make();
    std::string stack;
    // Builds twelve frames with an empty line after Frame3. Had the empty line been counted, index
    // 4 would hold it and the tenth frame would be Frame8.
    for (int i = 0; i < 12; ++i) stack += "Frame" + std::to_string(i) + ".Method\n" + (i == 3 ? "\n" : "");
    m->HandleLog("boom", stack, engine::LogType::Error);
    ASSERT_EQ(sink->reports.size(), 1u);
    const auto& frames = sink->reports[0].frames;
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames.front(), "Frame0.Method");
    EXPECT_EQ(frames[4], "Frame4.Method");
    EXPECT_EQ(frames.back(), "Frame9.Method");

    // Windows line ends must not leave a carriage return on the frame, and a last line without a
    // newline still counts.
    EXPECT_EQ(LogMessageManager::StackFrames("a.b\r\nc.d"), (std::vector<std::string>{"a.b", "c.d"}));
    EXPECT_TRUE(LogMessageManager::StackFrames("").empty());
}

TEST_F(LogMessageManagerTest, FailuresWhileReportingAreSwallowed) {
    make();
    sink->throwOnReport = true;
    // An exception leaving the sink would otherwise surface in whatever code had merely logged an
    // error.
    EXPECT_NO_THROW(Debug::LogError("first"));
    sink->throwOnReport = false;
    sink->logErrorWhileReporting = true;
    // The sink logs an error while it handles this one. Passing that on would call the sink again
    // from within itself and go on without end.
    Debug::LogError("second");  // the sink's own error is not reported again
    EXPECT_EQ(labels(), (std::vector<std::string>{"QV_CUSTOM_EXCEPTION - <first>", "QV_CUSTOM_EXCEPTION - <second>"}));

    CrashReportSink::SetCurrent(nullptr);
    EXPECT_NO_THROW(Debug::LogError("no sink"));
    EXPECT_EQ(sink->reports.size(), 2u);
}

TEST_F(LogMessageManagerTest, ListensOnlyWhileEnabledAndAlive) {
    LogMessageManager* m = make();
    m->SetEnabled(false);
    EXPECT_FALSE(m->isListening());
    Debug::LogError("while disabled");
    m->SetEnabled(true);
    m->SetEnabled(false);
    // A second registration would show as two reports for the one error below.
    m->SetEnabled(true);  // enabling again does not listen twice
    Debug::LogError("enabled again");
    EXPECT_EQ(labels(), (std::vector<std::string>{"QV_CUSTOM_EXCEPTION - <enabled again>"}));

    GameObject::Destroy(m->gameObject());
    // The frame lets the destruction take effect before the next error is logged.
    engine::Engine::RunFrames(1);
    Debug::LogError("after destroy");
    EXPECT_EQ(sink->reports.size(), 1u);
}

TEST_F(LogMessageManagerTest, ExceptionLoggingOffDoesNotListen) {
    GameObject* g = GameObject::Create("LogMessageManager");
    // The object is inactive while the component is added, so the switch can be changed before the
    // component is enabled and decides whether to listen.
    g->SetActive(false);
    auto* m = g->AddComponent<LogMessageManager>();
    EXPECT_TRUE(m->exceptionLogging);
    m->exceptionLogging = false;
    g->SetActive(true);
    EXPECT_FALSE(m->isListening());
    Debug::LogError("boom");
    EXPECT_TRUE(sink->reports.empty());
}

TEST_F(LogMessageManagerTest, SurvivesSceneChanges) {
    engine::SceneManager::RegisterScene("Login", [] { GameObject::Create("LoginCanvas"); });
    LogMessageManager* m = make();
    EXPECT_TRUE(m->gameObject()->survivesSceneLoad());
    engine::SceneManager::LoadScene("Login");
    // Runs the frames in which the scene load takes place; the manager's object must still be
    // found afterwards.
    engine::Engine::RunFrames(2);
    ASSERT_NE(GameObject::Find("LogMessageManager"), nullptr);
    Debug::LogError("after load");
    EXPECT_EQ(labels(), (std::vector<std::string>{"QV_CUSTOM_EXCEPTION - <after load>"}));
}

// A class of the game as the stack sees it: external linkage, not inlined into the test.
struct CrashTestStageLoader {
    // Inlining would merge this method into the test body, and its name would be missing from the
    // stack that the test examines.
    [[gnu::noinline]] static void LoadTheMap();
};
void CrashTestStageLoader::LoadTheMap() { engine::Debug::LogError("map missing"); }

// The engine's messages have no stack text: the frames are those of the code that wrote them.
TEST_F(LogMessageManagerTest, AnEngineErrorNamesTheClassAndMethodThatWroteIt) {
    make();
    CrashTestStageLoader::LoadTheMap();
    ASSERT_EQ(sink->reports.size(), 1u);
    const auto& frames = sink->reports[0].frames;
    ASSERT_FALSE(frames.empty());
    EXPECT_LE(frames.size(), static_cast<size_t>(LogMessageManager::MAX_LOG_STACK));
    // The first frame is the method that logged the error, written as class and method with a dot
    // between them.
    EXPECT_EQ(frames.front(), "CrashTestStageLoader.LoadTheMap");
    // The engine's own logging functions lie between the caller and the manager on the stack and
    // must be left out of the report.
    for (const auto& f : frames) EXPECT_EQ(f.find("Debug."), std::string::npos) << f;
}

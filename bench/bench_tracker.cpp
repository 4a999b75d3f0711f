// Cost of a tracker event on the hot path: the PLLogManager call alone (no event log set up),
// the call with the event log set up (the event is taken down for the frame's end), and the
// frame's end that writes ten such events to a real PLLog.db in one transaction (batches of
// ten: the first batch's upload stays on its way, as no frame moves it, so each frame's end is
// the write and the upload check that finds an upload in flight). BENCH_WAL=1 puts the file in
// WAL mode and BENCH_SYNC_NORMAL=1 the event log's connection at synchronous=NORMAL, to compare
// the cost of the commit's disk syncs. The analytics cases post the same event with the analytics
// type Firebase and the file sink (the default sink): the call alone, the call with the event log
// as well, and the frame's end that writes the frame's events to the JSON-lines file.
#include "tests/support/TestDirs.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "config/GameConfig.h"
#include "telemetry/FirebaseServices.h"
#include "platform/Files.h"
#include "platform/SqliteDatabase.h"
#include "telemetry/PLLog.h"
#include "telemetry/PLLogManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Trackers = TrackerHelper::Trackers;

void MakeEventLogDB(const std::filesystem::path& folder) {
    platform::SqliteDatabase db(folder / "PLLog.db");
    db.ExecuteScript(platform::Files::ReadText(testsupport::SourceDir() / "content/db/PLLog.sql").value());
    if (const char* wal = std::getenv("BENCH_WAL"); wal && *wal) db.Query("PRAGMA journal_mode=WAL;");
}

void BM_TrackerEventWithoutEventLog(benchmark::State& state) {
    engine::Engine::Reset();
    auto* manager = engine::Singleton<PLLogManager>::Instance();
    for (auto _ : state) manager->LogEvent(Trackers::tap_game_dragged_cmd, TrackerParameter("cmd_type", "forward"));
    state.SetItemsProcessed(state.iterations());
    engine::Engine::Reset();
}
BENCHMARK(BM_TrackerEventWithoutEventLog);

void BM_TrackerEventToEventLog(benchmark::State& state) {
    testsupport::TempDir dir("velmora-bench-tracker");
    MakeEventLogDB(dir.path());
    engine::Engine::Reset();
    PLLog::SetDatabasePath(dir / "PLLog.db");
    auto* manager = engine::Singleton<PLLogManager>::Instance();
    manager->initWithUserInfo("com.velmora.bench", "1.0.0", "", "", 1 << 30, "http://127.0.0.1:9/api/v1/pixel");
    auto* log = engine::Singleton<PLLog>::Instance();
    int taken = 0;
    for (auto _ : state) {
        manager->LogEvent(Trackers::tap_game_dragged_cmd, TrackerParameter("cmd_type", "forward"));
        if (++taken == 1000) {  // a frame's end now and then, so the list of the frame stays small
            state.PauseTiming();
            log->Flush();
            taken = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    engine::Engine::Reset();
    PLLog::SetDatabasePath(std::nullopt);
}
BENCHMARK(BM_TrackerEventToEventLog);

void BM_FrameEndWritesTenEvents(benchmark::State& state) {
    testsupport::TempDir dir("velmora-bench-tracker");
    MakeEventLogDB(dir.path());
    engine::Engine::Reset();
    PLLog::SetDatabasePath(dir / "PLLog.db");
    auto* manager = engine::Singleton<PLLogManager>::Instance();
    manager->initWithUserInfo("com.velmora.bench", "1.0.0", "", "", 10, "http://127.0.0.1:9/api/v1/pixel");
    auto* log = engine::Singleton<PLLog>::Instance();
    if (const char* sync = std::getenv("BENCH_SYNC_NORMAL"); sync && *sync) log->GetPLLogDB()->Query("PRAGMA synchronous=NORMAL;");
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10; ++i) manager->LogEvent(Trackers::tap_game_run_cmd);
        state.ResumeTiming();
        log->Flush();
    }
    state.SetItemsProcessed(state.iterations() * 10);
    engine::Engine::Reset();
    PLLog::SetDatabasePath(std::nullopt);
}
BENCHMARK(BM_FrameEndWritesTenEvents);

// Analytics with the file sink in a fresh data folder, started before the timing begins.
struct FileAnalytics {
    testsupport::TempDir dir{"velmora-bench-analytics"};
    std::filesystem::path previous = engine::Application::persistentDataPath();
    FileAnalytics() {
        engine::Engine::Reset();
        engine::Application::SetPersistentDataPath(dir.path());
        GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::Firebase);
        engine::Singleton<FirebaseServices>::Instance()->StartServices();
        // The sink's check runs on a worker thread: wait for it in real time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (FirebaseServices::CurrentStatus() == FirebaseServices::Status::Starting && std::chrono::steady_clock::now() < end) {
            engine::Engine::Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine::Engine::Frame();
    }
    ~FileAnalytics() {
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        engine::Application::SetPersistentDataPath(previous);
    }
};

void BM_TrackerEventToFileSink(benchmark::State& state) {
    FileAnalytics analytics;
    if (FirebaseServices::CurrentStatus() != FirebaseServices::Status::Started) {
        state.SkipWithError("the analytics service did not start");
        return;
    }
    auto* manager = engine::Singleton<PLLogManager>::Instance();
    auto* services = engine::Singleton<FirebaseServices>::Instance();
    int taken = 0;
    for (auto _ : state) {
        manager->LogEvent(Trackers::tap_game_dragged_cmd, TrackerParameter("cmd_type", "forward"));
        if (++taken == 1000) {  // the frame's end now and then, outside the timing
            state.PauseTiming();
            services->LateUpdate();
            taken = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackerEventToFileSink);

void BM_TrackerEventToFileSinkAndEventLog(benchmark::State& state) {
    FileAnalytics analytics;
    MakeEventLogDB(analytics.dir.path());
    PLLog::SetDatabasePath(analytics.dir / "PLLog.db");
    auto* manager = engine::Singleton<PLLogManager>::Instance();
    manager->initWithUserInfo("com.velmora.bench", "1.0.0", "", "", 1 << 30, "http://127.0.0.1:9/api/v1/pixel");
    auto* log = engine::Singleton<PLLog>::Instance();
    auto* services = engine::Singleton<FirebaseServices>::Instance();
    int taken = 0;
    for (auto _ : state) {
        manager->LogEvent(Trackers::tap_game_dragged_cmd, TrackerParameter("cmd_type", "forward"));
        if (++taken == 1000) {
            state.PauseTiming();
            services->LateUpdate();
            log->Flush();
            taken = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    PLLog::SetDatabasePath(std::nullopt);
}
BENCHMARK(BM_TrackerEventToFileSinkAndEventLog);

// The frame's end of a busy frame: ten events written to the JSON-lines file.
void BM_FileSinkFrameEndWritesTenEvents(benchmark::State& state) {
    FileAnalytics analytics;
    auto* manager = engine::Singleton<PLLogManager>::Instance();
    auto* services = engine::Singleton<FirebaseServices>::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10; ++i) manager->LogEvent(Trackers::tap_game_run_cmd);
        state.ResumeTiming();
        services->LateUpdate();
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_FileSinkFrameEndWritesTenEvents);

}  // namespace

BENCHMARK_MAIN();

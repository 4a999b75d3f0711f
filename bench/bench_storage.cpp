// The content bootstrap on the shipped packaged content (the build's streaming folder):
// a first start (both databases copied and versioned, every package unpacked, the checksums
// recorded, learning-centre edition) and a second start (everything present).
#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "platform/Files.h"
#include "storage/DBCommonManager.h"
#include "storage/StreamingAssetsHandler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {
fs::path FreshFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-storage-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the string itself, so the pattern is the
    // folder's path afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

bool Bootstrap() {
    auto* holder = engine::GameObject::Create("StreamingAssets");
    // Stays unset until the handler answers. If the wait ends without an answer, value_or below
    // counts it as a failure. The callback writes to this local, so it must not be called after
    // Bootstrap returns.
    std::optional<bool> result;
    holder->AddComponent<StreamingAssetsHandler>()->HandleStreamingAssets([&result](bool ok) { result = ok; });
    engine::Engine::RunUntil([&] { return result.has_value(); }, 30);
    engine::GameObject::Destroy(holder);
    return result.value_or(false);
}

// Removes nothing from the folder, which is what lets BM_SecondStart call it again on a filled
// one. Old connections are closed before the data path moves.
void Start(const fs::path& folder) {
    engine::Engine::Reset();
    DBCommonManager::CloseConnections();
    engine::Application::SetPersistentDataPath(folder / "persistent");
    fs::create_directories(folder / "persistent");
    engine::Preferences::Open(folder / "prefs.json");
    GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
}

void BM_FirstStart(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = FreshFolder();
        Start(folder);
        state.ResumeTiming();
        if (!Bootstrap()) state.SkipWithError("the bootstrap failed");
        state.PauseTiming();
        // Connections and preferences are closed before the folder that holds their files is
        // deleted.
        DBCommonManager::CloseConnections();
        engine::Preferences::Close();
        platform::Files::Delete(folder);
        // The timer has to be running when an iteration ends, as the library stops it itself after
        // the last one.
        state.ResumeTiming();
    }
}
// A fixed count bounds the whole run, since the paused set-up and clean-up would not count towards
// a minimum time.
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SecondStart(benchmark::State& state) {
    const fs::path folder = FreshFolder();
    Start(folder);
    // This untimed bootstrap fills the folder that every timed iteration then finds complete.
    if (!Bootstrap()) state.SkipWithError("the first start failed");
    for (auto _ : state) {
        state.PauseTiming();
        Start(folder);  // a new process: no connection open yet
        state.ResumeTiming();
        if (!Bootstrap()) state.SkipWithError("the bootstrap failed");
    }
    DBCommonManager::CloseConnections();
    engine::Preferences::Close();
    platform::Files::Delete(folder);
}
BENCHMARK(BM_SecondStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
}  // namespace

BENCHMARK_MAIN();

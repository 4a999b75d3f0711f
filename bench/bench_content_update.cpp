// A 50 MB content package from the local reference server through the game's content update
// (DownloadAssetManager: the download handler at 60 frames a second as in play, the unpacking,
// the checksum record), side by side with `curl -o` and `unzip` of the same package.
#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "platform/HttpClient.h"
#include "LargeCatalogue.h"
#include "server/ReferenceServer.h"
#include "storage/DBCommonManager.h"
#include "storage/DownloadAssetManager.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// What Setup prepares once and both benchmarks share; main stops the server and removes root at
// the end.
struct Fixture {
    fs::path root;
    std::unique_ptr<server::ReferenceServer> server;
    nlohmann::ordered_json description;  // the stage package alone, as the version answer has it
    std::string packageUrl;
    std::uint64_t packageSize = 0;
    DownloadAssetManager* manager = nullptr;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}


// Brings up the server first, asks it for the package's description, then starts the parts of the
// game that the update needs. Any failure aborts, as there would be nothing to measure.
void Setup() {
    auto& f = fixture();
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-update-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) std::abort();
    f.root = pattern;
    // The fixed seed gives the same catalogue in every run, so runs can be compared.
    benchsupport::MakeLargeCatalogue(f.root / "content", 11);
    server::ServerOptions options;
    options.dataDir = f.root / "data";
    options.contentDir = f.root / "content";
    options.hashCost = server::Secrets::HashCost::Minimum();
    options.log = [](const std::string&) {};
    f.server = std::make_unique<server::ReferenceServer>(options);
    std::string error;
    if (!f.server->Start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    httplib::Client client("127.0.0.1", f.server->port());
    auto answer = client.Post("/api/version", httplib::Params{{"appVersion", "1.0.0"}});
    if (!answer) std::abort();
    auto content = nlohmann::ordered_json::parse(answer->body)["result"]["content"];
    // Only the "question" part is kept, so other content in the answer does not enter the
    // measurement.
    f.description = {{"question", content["question"]}};
    f.packageUrl = content["question"][0]["url"];
    f.packageSize = content["question"][0]["size"];

    // The game's data goes below the temporary root, so wiping it between iterations leaves a real
    // player's data alone.
    engine::Application::SetPersistentDataPath(f.root / "persistent");
    fs::create_directories(f.root / "persistent");
    engine::Preferences::Open(f.root / "prefs.json");
    GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
    DBCommonManager::InitDB();
    engine::Engine::RunUntil([] { return DBCommonManager::GetCurrentDBStatus() != DBEnum::DBStatus::NotReady; }, 30);
    // RunUntil also ends at its limit, so the status is checked again: only Ready may go on.
    if (DBCommonManager::GetCurrentDBStatus() != DBEnum::DBStatus::Ready) std::abort();
    platform::HttpClient::Shared().SetLogSink([](const std::string&, bool) {});
    f.manager = engine::GameObject::Create("DownloadAssetManager")->AddComponent<DownloadAssetManager>();
}

void BM_GameContentUpdateAt60Fps(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration has to fetch the whole package again. The unpacked files and their
        // checksum records go before the list of needed updates is rebuilt, all outside the
        // measured time.
        fs::remove_all(f.root / "persistent" / "JSON");
        DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)->Execute("DELETE FROM asset_checksum;");
        f.manager->ResetNeedUpdateItemList(&f.description);
        state.ResumeTiming();
        // Empty until the callback runs, so success and failure both end the frame loop.
        std::optional<bool> result;
        f.manager->UpdateNeedUpdateItems([&](bool ok) { result = ok; });
        auto next = std::chrono::steady_clock::now();
        while (!result) {
            engine::Engine::Frame();
            // The deadlines are absolute: after a 20 ms frame the next one is still 33.3 ms from
            // the start, not 36.7, so a slow frame does not shift the later ones.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        if (!*result) {
            state.SkipWithError("the update failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
}

void BM_CurlAndUnzip(benchmark::State& state) {
    auto& f = fixture();
    const std::string dir = (f.root / "curl").string();
    // `&&` keeps unzip from running after a failed download and passes curl's failure on to the
    // check below.
    const std::string command = "curl -s -o " + dir + "/package.zip " + f.packageUrl + " && unzip -q -o " + dir +
                                "/package.zip -d " + dir + "/JSON";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl or unzip failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
}

// Wall-clock time is used because much of the work is waiting, or is done in the server and in
// child processes, which this thread's CPU time would miss.
BENCHMARK(BM_GameContentUpdateAt60Fps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_CurlAndUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The server is stopped before its data folder is deleted.
    fixture().server->Stop();
    fs::remove_all(fixture().root);
    return 0;
}

// A 50 MB content package from the local reference server: the game's HTTP client (pumped by
// the frame loop, at 60 frames a second as in play) writing it to a file and the platform's
// zip extraction, side by side with `curl -o` and `unzip` of the same package.
#include "engine/Engine.h"
#include "platform/HttpClient.h"
#include "platform/ZipArchive.h"
#include "LargeCatalogue.h"
#include "server/ReferenceServer.h"
#include "server/Secrets.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Times six ways of fetching and unpacking one package against a single shared fixture. Setup
// builds a temporary directory and starts the in-process server, the benchmarks read both through
// fixture(), and main stops the server and deletes the directory at the end. The benchmarks are
// not independent: BM_PlatformExtractOnly reads the archive left by the game client downloads, and
// BM_UnzipOnly the one left by BM_CurlOnly, so each download has to run before its extraction.
struct Fixture {
    fs::path root;
    std::unique_ptr<server::ReferenceServer> server;
    std::string packageUrl;
    std::uint64_t packageSize = 0;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}


void Setup() {
    auto& f = fixture();
    // mkdtemp overwrites the six X characters in place, so the template must be a writable string,
    // and afterwards it holds the name of the created directory.
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-download-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    f.root = pattern;
    benchsupport::MakeLargeCatalogue(f.root / "content", 7);
    server::ServerOptions options;
    options.dataDir = f.root / "data";
    options.contentDir = f.root / "content";
    options.hashCost = server::Secrets::HashCost::Minimum();
    f.server = std::make_unique<server::ReferenceServer>(options);
    std::string error;
    if (!f.server->Start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    // The path is appended without a separator, so baseUrl() has to end in a slash. It is read
    // only once Start has succeeded.
    f.packageUrl = f.server->baseUrl() + "packages/questions_stage_10.zip";
    // The size on disk is the byte count credited to each iteration. If no file of that name is
    // found it stays 0, and the reported throughput is then zero too.
    for (const auto& entry : fs::recursive_directory_iterator(f.root / "data" / "packages"))
        if (entry.path().filename() == "questions_stage_10.zip") f.packageSize = fs::file_size(entry.path());
}

void BM_GameClientAt60Fps(benchmark::State& state) {
    auto& f = fixture();
    platform::HttpClient client;
    client.SetLogSink([](const std::string&, bool) {});
    for (auto _ : state) {
        // Each iteration starts without the previous archive and extracted files. The removal is
        // inside the timing, as is the rm -rf in BM_CurlAndUnzip.
        fs::remove_all(f.root / "game");
        platform::HttpRequest r;
        r.url = f.packageUrl;
        r.timeoutSeconds = 0;
        r.downloadPath = f.root / "game" / "package.zip";
        bool done = false, ok = false;
        // The callbacks write to these locals by reference, so the loop below must not be left
        // before one of them has set done. A status other than 200 also ends the wait, but leaves
        // ok false.
        client.Send(r, {[&](const platform::HttpResponse& a) { done = true, ok = a.statusCode == 200; },
                        [&](const platform::HttpFailure&) { done = true; }, nullptr});
        auto next = std::chrono::steady_clock::now();
        while (!done) {
            engine::Engine::Frame();
            // The deadline advances from the last deadline, not from the current time, so a late
            // frame is made up: if the first takes 20 ms, the second starts at once and has about
            // 13.3 ms left. Because done is checked after the sleep, a reply handled in the fourth
            // frame counts as about 66.7 ms.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        if (!ok || !platform::ZipArchive::Extract(*r.downloadPath, f.root / "game" / "JSON")) {
            state.SkipWithError("the package did not arrive");
            break;
        }
    }
    // Throughput counts the bytes of the archive, not of the unpacked files, which keeps the
    // figures of all six benchmarks comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
}

void BM_CurlAndUnzip(benchmark::State& state) {
    auto& f = fixture();
    std::string dir = (f.root / "curl").string();
    // The && chain stops at the first failing step and returns its status, so one check covers
    // them all. Starting the shell and the tools is part of the measured time.
    std::string command = "rm -rf " + dir + " && mkdir -p " + dir + " && curl -s -o " + dir + "/package.zip " + f.packageUrl +
                          " && unzip -q -o " + dir + "/package.zip -d " + dir + "/JSON";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl or unzip failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
}

// The two halves apart: the download alone, and the extraction alone.
void BM_GameClientDownloadOnly(benchmark::State& state) {
    auto& f = fixture();
    platform::HttpClient client;
    client.SetLogSink([](const std::string&, bool) {});
    for (auto _ : state) {
        platform::HttpRequest r;
        r.url = f.packageUrl;
        r.timeoutSeconds = 0;
        // The file stays in place after the last iteration as the input of BM_PlatformExtractOnly.
        r.downloadPath = f.root / "game" / "package.zip";
        bool done = false;
        client.Send(r, {[&](const platform::HttpResponse&) { done = true; }, [&](const platform::HttpFailure&) { done = true; }, nullptr});
        auto next = std::chrono::steady_clock::now();
        while (!done) {
            engine::Engine::Frame();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
}

void BM_PlatformExtractOnly(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // The target is not emptied between iterations, so from the second one on the extraction
        // meets the files of the first.
        if (!platform::ZipArchive::Extract(f.root / "game" / "package.zip", f.root / "extract")) state.SkipWithError("extract failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
}

void BM_CurlOnly(benchmark::State& state) {
    auto& f = fixture();
    std::string command = "curl -s -o " + (f.root / "curl-only.zip").string() + " " + f.packageUrl;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
}

void BM_UnzipOnly(benchmark::State& state) {
    auto& f = fixture();
    // The -o option overwrites without asking; otherwise unzip would prompt from the second
    // iteration on, when the files already exist.
    std::string command = "unzip -q -o " + (f.root / "curl-only.zip").string() + " -d " + (f.root / "unzip").string();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.packageSize));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Setup();
    std::printf("package: %.1f MB\n", static_cast<double>(fixture().packageSize) / 1e6);
    // Wall time is used because the work is mostly sleeping, waiting or running in child
    // processes, which this process's CPU time would miss. The registration order puts each
    // download ahead of the extraction that needs its file.
    benchmark::RegisterBenchmark("BM_GameClientAt60Fps", BM_GameClientAt60Fps)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_CurlAndUnzip", BM_CurlAndUnzip)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_GameClientDownloadOnly", BM_GameClientDownloadOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_CurlOnly", BM_CurlOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_PlatformExtractOnly", BM_PlatformExtractOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_UnzipOnly", BM_UnzipOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    // The server is stopped before the directories it was given are deleted. The error_code
    // overload keeps a failed cleanup from throwing.
    fixture().server.reset();
    std::error_code ec;
    fs::remove_all(fixture().root, ec);
    benchmark::Shutdown();
    return 0;
}

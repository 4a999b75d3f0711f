// The reference server's result endpoint under concurrent clients: each benchmark thread is one
// device with its own guest account and connection, posting whole plays
// ("result/entireRoundAnswer") as fast as the server answers, on a new connection each time as
// the game's client does. Reports requests per second and
// the 50th and 99th percentile latency over all threads, for 16, 32 and 64 clients.
//
// By default the server runs in this process over its SQLite files. VELMORA_BENCH_SERVER=HOST:PORT
// measures a server that is already running instead (one velmora-server process, or the balancer
// of scripts/server_cluster.sh in front of several over PostgreSQL).
#include "server/ReferenceServer.h"
#include "server/Secrets.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Shared {
    std::filesystem::path data;
    std::unique_ptr<server::ReferenceServer> server;
    std::string host = "127.0.0.1";
    int port = 0;
    std::mutex mutex;
    std::map<int, std::vector<double>> latenciesMs;  // by the number of clients
};

Shared& shared() {
    static Shared s;
    return s;
}

void StartServer() {
    auto& s = shared();
    if (const char* target = std::getenv("VELMORA_BENCH_SERVER"); target && *target) {
        std::string t = target;
        auto colon = t.rfind(':');
        s.host = t.substr(0, colon);
        s.port = std::atoi(t.c_str() + colon + 1);
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    s.data = pattern;
    server::ServerOptions options;
    options.dataDir = s.data;
    options.contentDir = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    options.hashCost = server::Secrets::HashCost::Minimum();
    s.server = std::make_unique<server::ReferenceServer>(options);
    std::string error;
    if (!s.server->Start(&error)) std::abort();
    s.port = s.server->port();
}

void StopServer() {
    auto& s = shared();
    s.server.reset();
    std::error_code ec;
    if (!s.data.empty()) std::filesystem::remove_all(s.data, ec);
}

std::string Play(const std::string& token, int n) {
    nlohmann::ordered_json trial = {{"answer", nlohmann::ordered_json::array({{{"order", 1}, {"actionId", 7}, {"count", 0}, {"condition", 0},
                                                                              {"child", nlohmann::ordered_json::array()}}})},
                                    {"starCollected", n % 4},
                                    {"collectablesCollected", 1},
                                    {"timeSpend", n},
                                    {"order", 1}};
    nlohmann::ordered_json body = {{"token", token},
                                   {"lang", "en"},
                                   {"questionId", std::to_string(1001 + n % 8)},
                                   {"status", "complete"},
                                   {"difficulty", "2"},
                                   {"trialsList", nlohmann::ordered_json::array({trial})}};
    return body.dump();
}

void BM_ResultEndpoint(benchmark::State& state) {
    // Each thread is one device: its own connection and guest account, made before timing starts.
    httplib::Client client(shared().host, shared().port);
    // Like the game: a new connection for every request.
    client.set_keep_alive(false);
    auto guest = client.Post("/api/user/login/guest", httplib::Params{});
    if (!guest) {
        state.SkipWithError("no guest login");
        return;
    }
    std::string token = nlohmann::json::parse(guest->body)["result"]["userToken"];
    std::vector<double> mine;
    int n = state.thread_index() * 1000000;
    for (auto _ : state) {
        std::string body = Play(token, n++);
        auto start = std::chrono::steady_clock::now();
        auto answer = client.Post("/api/result/entireRoundAnswer", body, "application/json");
        auto end = std::chrono::steady_clock::now();
        if (!answer || answer->status != 200) {
            state.SkipWithError("the server did not take a play");
            break;
        }
        mine.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations());
    std::lock_guard lock(shared().mutex);
    auto& all = shared().latenciesMs[state.threads()];
    all.insert(all.end(), mine.begin(), mine.end());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    StartServer();
    for (int clients : {16, 32, 64})
        benchmark::RegisterBenchmark("BM_ResultEndpoint", BM_ResultEndpoint)->Threads(clients)->UseRealTime()->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    for (auto& [clients, all] : shared().latenciesMs) {
        if (all.empty()) continue;
        std::sort(all.begin(), all.end());
        auto at = [&](double q) { return all[std::min(all.size() - 1, static_cast<size_t>(q * static_cast<double>(all.size())))]; };
        std::printf("result endpoint, %d clients: %zu requests, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", clients, all.size(), at(0.50),
                    at(0.99), all.back());
    }
    StopServer();
    benchmark::Shutdown();
    return 0;
}

// Cold start of the desktop game, side by side with a bare SDL2 + OpenGL program (the peer in
// bench/peer) started in the same run: from the moment the process is started to the moment its
// first picture has been presented, and the most memory it held (max RSS) on the way.
//
// Run it on a display, e.g.  xvfb-run -a build/release/bench/bench_cold_start
//
// BM_FirstFrameAgainstBarePeer: `velmora --lang en` (an English session on the game's own
//   server, a data folder that has been started before) to its first presented frame.
// BM_LevelMapFirstFrame: the same start, signed in as a guest on an earlier run, to the first
//   presented frame of the level map (the token checked with the embedded server on the way).
// Every iteration starts the peer too; the counters give both figures and their ratios.
// VELMORA_BENCH_GAME names another build of the game to measure (an older one, to compare).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Started {
    bool ok = false;
    double seconds = 0;   // start to the awaited line
    double maxRssMiB = 0;
    std::string error;
};

// Starts `args`, waits for a line beginning with `awaited` on its output, asks it to close (SIGTERM, which
// SDL turns into a quit event) unless it closes by itself, and waits for its end.
Started Run(const std::vector<std::string>& args, const std::string& awaited, double limitSeconds = 30) {
    Started r;
    int out[2];
    if (pipe(out) != 0) {
        r.error = "no pipe";
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = Clock::now();
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        r.error = "cannot start " + args[0];
        return r;
    }
    std::string pending;
    char buf[512];
    bool seen = false;
    while (!seen) {
        if (std::chrono::duration<double>(Clock::now() - start).count() > limitSeconds) break;
        struct pollfd ready {out[0], POLLIN, 0};
        if (poll(&ready, 1, 200) == 0) continue;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        for (size_t nl; !seen && (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1))
            seen = pending.compare(0, awaited.size(), awaited) == 0;
    }
    const auto at = Clock::now();
    if (seen) kill(pid, SIGTERM);
    else kill(pid, SIGKILL);
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.ok = seen;
    r.seconds = std::chrono::duration<double>(at - start).count();
    r.maxRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    if (!seen) r.error = args[0] + " never wrote \"" + awaited + "\"";
    return r;
}

bool OnADisplay(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* d = std::getenv("DISPLAY");
    const char* v = std::getenv("SDL_VIDEODRIVER");
    if ((d && *d) || (v && *v)) return true;
    state.SkipWithError("no display: run it under xvfb-run -a");
    return false;
}

// A data folder the game has started in before (its databases made, its content unpacked).
std::string Game() {
    const char* other = std::getenv("VELMORA_BENCH_GAME");
    return other && *other ? other : VELMORA_EXE;
}

struct DataFolder {
    fs::path path;
    explicit DataFolder(bool signedIn) {
        char tmpl[] = "/tmp/velmora-cold-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        path = tmpl;
        const fs::path steps = path / "steps.txt";
        std::ofstream(steps) << (signedIn ? "until AcceptToggle\nclick AcceptToggle\nclick AcceptButton\n"
                                            "until GuestButton\nclick GuestButton\nuntil Level1\n"
                                          : "wait 0.5\n");
        const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + Game() +
                                    "' --lang en --data-dir '" + (path / "data").string() + "' --script '" +
                                    steps.string() + "' --screenshot '" + (path / "x.png").string() +
                                    "' >/dev/null 2>&1";
        ok = std::system(command.c_str()) == 0;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    bool ok = false;
};

void Compare(benchmark::State& state, const std::string& scene, bool signedIn) {
    if (!OnADisplay(state)) return;
    DataFolder folder(signedIn);
    if (!folder.ok) {
        state.SkipWithError("the game's first start (preparing the data folder) failed");
        return;
    }
    const std::vector<std::string> game = {Game(), "--lang", "en", "--data-dir", (folder.path / "data").string(),
                                           "--report-scenes"};
    const std::vector<std::string> peer = {PEER_EXE, "1280x720"};
    double gameSum = 0, peerSum = 0, gameRss = 0, peerRss = 0;
    int n = 0;
    for (auto _ : state) {
        Started p = Run(peer, "presented");
        Started g = Run(game, "presented " + scene);
        if (!p.ok || !g.ok) {
            state.SkipWithError((p.ok ? g.error : p.error).c_str());
            return;
        }
        state.SetIterationTime(g.seconds);
        gameSum += g.seconds;
        peerSum += p.seconds;
        gameRss = std::max(gameRss, g.maxRssMiB);
        peerRss = std::max(peerRss, p.maxRssMiB);
        ++n;
    }
    if (n == 0) return;
    state.counters["game_ms"] = gameSum / n * 1e3;
    state.counters["peer_ms"] = peerSum / n * 1e3;
    state.counters["time_ratio"] = gameSum / peerSum;
    state.counters["game_rss_MiB"] = gameRss;
    state.counters["peer_rss_MiB"] = peerRss;
    state.counters["rss_ratio"] = gameRss / peerRss;
}

// The first presented frame, whichever screen it shows (a start that has been made before
// passes the configuration scene within its first frames and presents the login screen).
void BM_FirstFrameAgainstBarePeer(benchmark::State& state) { Compare(state, "", false); }
BENCHMARK(BM_FirstFrameAgainstBarePeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LevelMapFirstFrame(benchmark::State& state) { Compare(state, "LevelMap", true); }
BENCHMARK(BM_LevelMapFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

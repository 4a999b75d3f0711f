// The collaboration server under load on loopback: 200 game clients in 50 rooms of 4, each room
// playing rounds for a minute (every member sends its program, the run starts, the run fails,
// the next round). Reports the rounds played, lost and duplicated "simulation_start" events
// (there must be none) and the latency from a round's last "submit_cmd" to each member's
// "simulation_start" (p50, p99, max), with one server process and with two over Redis (a room's
// members on both). The load tool's own loop (one pass over every room and client) is reported
// too: a latency is seen only at the end of a pass.
//
// A room waits VELMORA_COLLAB_PAUSE_MS (500) after a run before its next round, as players look at
// the run and change their programs; 0 plays the rounds back to back (the server's ceiling).
// VELMORA_COLLAB_SECONDS changes the minute; VELMORA_COLLAB_ROOMS the 50 rooms.
#include "support/ChildProcess.h"

#include "platform/SocketIoClient.h"
#include "server/AccountStore.h"
#include "server/Catalogue.h"
#include "server/GroupStore.h"
#include "server/ReferenceServer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

using Json = platform::SocketIoClient::Json;
using Clock = std::chrono::steady_clock;

// Shared by both sides: the API server gets it through its options, the collaboration servers from
// the file that Setup writes.
constexpr const char* kSecret = "bench-collab-secret";

// An unset or empty variable gives the fallback, while "0" counts as a value, which is how the
// pause can be switched off.
int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Binding to port 0 lets the system choose a free port, which getsockname then reads back. The
// socket is closed before returning, so that Redis can bind the port itself. Returns 0 when no
// port was found.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// One game client. Its counters are changed by the socket's handlers and read by Step and Play,
// all on the load tool's single thread, so they need no lock.
struct Member {
    std::int64_t id = 0;
    std::string token;
    std::unique_ptr<platform::SocketIoClient> socket;
    std::string roomId;
    int question = 0;
    int started = 0;  // "start_game" seen
    int runs = 0;     // "simulation_start" seen
    // When the latest "simulation_start" was handled; Step subtracts the room's lastSubmit from
    // it.
    Clock::time_point lastRun;
    bool readyEmpty = false;  // the last "user_ready" listed nobody
};

// A room goes round three phases: idle until nextRound, waitingRun after the programs are sent,
// waitingReset after the run was failed. The two flags are never set together.
struct Room {
    std::int64_t groupId = 0;
    std::vector<Member*> members;
    int round = 0;          // rounds whose programs were all sent
    bool waitingRun = false;
    bool waitingReset = false;
    Clock::time_point lastSubmit;
    // Starts as the clock's epoch, so the first round is played without a pause.
    Clock::time_point nextRound;
};

struct Result {
    int rounds = 0, lost = 0, duplicated = 0;
    std::vector<double> latenciesMs;
    std::vector<double> passMs;  // the load tool's own loop: one pass over every room and client
    bool ok = false;
};

// Setup has to succeed before Play is called. The destructor copes with a Setup that stopped
// halfway, since it goes by what was actually created.
class Load {
public:
    bool Setup(int processes, int rooms, std::string& why) {
        char pattern[] = "/tmp/velmora-bench-collab-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        dir_ = pattern;
        std::ofstream(dir_ / "secret") << kSecret << "\n";
        chmod((dir_ / "secret").c_str(), 0600);
        server::ServerOptions options;
        options.dataDir = dir_ / "api";
        options.contentDir = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
        // With the default 50 rooms, 201 accounts are made below, each with a password; the lowest
        // hash cost keeps that from dominating the setup.
        options.hashCost = server::Secrets::HashCost::Minimum();
        options.collabSecret = kSecret;
        options.workerThreads = 64;
        api_ = std::make_unique<server::ReferenceServer>(options);
        if (!api_->Start(&why)) return false;
        std::vector<std::string> redisArgs;
        if (processes > 1) {
            // Redis is told its port in advance, because the collaboration servers need it in
            // their arguments. They themselves get port 0 and report the port they took through
            // ReadPort.
            int redisPort = FreePort();
            auto redis = std::make_unique<testsupport::ChildProcess>();
            if (!redis->Start({"redis-server", "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save", "", "--appendonly",
                               "no", "--dir", dir_.string(), "--logfile", (dir_ / "redis.log").string()})) {
                why = "redis-server does not start";
                return false;
            }
            children_.push_back(std::move(redis));
            // Leaves Redis time to begin listening before the first collaboration server connects
            // to it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            redisArgs = {"--redis", "redis://127.0.0.1:" + std::to_string(redisPort)};
        }
        for (int p = 0; p < processes; ++p) {
            auto node = std::make_unique<testsupport::ChildProcess>();
            std::vector<std::string> args = {"node", std::string(VELMORA_SOURCE_DIR) + "/server/collab/server.js", "--api", api_->baseUrl(),
                                             "--secret-file", (dir_ / "secret").string(), "--port", "0", "--exit-with-parent"};
            args.insert(args.end(), redisArgs.begin(), redisArgs.end());
            if (!node->Start(args)) {
                why = "node does not start";
                return false;
            }
            ports_.push_back(node->ReadPort());
            if (ports_.back() == 0) {
                why = "the collaboration server did not start";
                return false;
            }
            children_.push_back(std::move(node));
        }
        auto& accounts = api_->store();
        auto teacherId = accounts.AddAccount("teacher", "pw");
        api_->groups().SetTeacher(*teacherId, true);
        std::string teacherToken = accounts.IssueToken(*teacherId);

        auto catalogue = server::Catalogue::Load(options.contentDir, &why);
        if (!catalogue) return false;
        const int question = catalogue->levels().front().stages.front().questions.front().id;
        // Students and their groups; member i of room r connects to process (r + i) % processes.
        members_.resize(static_cast<std::size_t>(rooms) * 4);
        rooms_.resize(static_cast<std::size_t>(rooms));
        for (int r = 0; r < rooms; ++r) {
            std::vector<std::int64_t> ids;
            for (int i = 0; i < 4; ++i) {
                Member& m = members_[static_cast<std::size_t>(r * 4 + i)];
                m.id = *accounts.AddAccount("s" + std::to_string(r) + "_" + std::to_string(i), "pw");
                m.token = accounts.IssueToken(m.id);
                ids.push_back(m.id);
                rooms_[static_cast<std::size_t>(r)].members.push_back(&m);
            }
            rooms_[static_cast<std::size_t>(r)].groupId = api_->groups().CreateGroup(*teacherId, "room " + std::to_string(r), {question}, false, ids).id;
        }
        for (std::size_t k = 0; k < members_.size(); ++k) {
            Member& m = members_[k];
            // With two processes room 0 (k = 0 to 3) gets ports 0, 1, 0, 1 and room 1 (k = 4 to 7)
            // gets 1, 0, 1, 0. Every room is thus split across both processes and its events have
            // to cross Redis.
            int port = ports_[(k / 4 + k % 4) % ports_.size()];
            platform::SocketIoOptions o;
            o.url = "http://127.0.0.1:" + std::to_string(port) + "/socket.io/";
            m.socket = std::make_unique<platform::SocketIoClient>(o);
            // All handlers are in place before Open, so no early event goes unseen. This one
            // accepts each invitation on its own, as a player pressing "join" would.
            m.socket->On("ask_for_join_room", [&m](const Json& a, const auto&) {
                m.roomId = a[0].value("groupId", "");
                m.socket->Emit("join_room", Json::array({m.roomId}));
            });
            // The question arrives with the start of the game and is sent back in every
            // "submit_cmd".
            m.socket->On("start_game", [&m](const Json& a, const auto&) {
                m.question = a[0].value("questionID", 0);
                ++m.started;
            });
            m.socket->On("simulation_start", [&m](const Json&, const auto&) {
                ++m.runs;
                m.lastRun = Clock::now();
            });
            m.socket->On("user_ready", [&m](const Json& a, const auto&) { m.readyEmpty = a[0].value("playerList", Json::array()).empty(); });
            m.socket->Open();
            m.socket->Emit("login", Json::array({m.token, "bench", "Linux"}));
        }
        platform::SocketIoOptions t;
        t.url = "http://127.0.0.1:" + std::to_string(ports_[0]) + "/socket.io/";
        t.nsp = "/teacher";
        t.auth = {{"token", teacherToken}};
        teacher_ = std::make_unique<platform::SocketIoClient>(t);
        teacher_->Open();
        if (!Until([&] { return teacher_->IsOpen(); }, 20)) return (why = "the teacher's page does not connect"), false;
        // A condition that is never true makes Until a pause that keeps pumping the sockets; a
        // plain sleep would leave the logins unprocessed.
        Until([] { return false; }, 1.0);  // the logins
        int answered = 0;
        // The callback counts the server's acknowledgements, so the wait below ends when every
        // room's invitation has been answered.
        for (auto& room : rooms_) teacher_->Emit("invite", Json::array({room.groupId}), [&](const Json&) { ++answered; });
        if (!Until([&] { return answered == rooms; }, 60)) return (why = "invitations unanswered"), false;
        Until([] { return false; }, 2.0);  // everyone joins
        answered = 0;
        for (auto& room : rooms_) teacher_->Emit("start", Json::array({room.groupId}), [&](const Json&) { ++answered; });
        // The teacher's acknowledgement is not enough: each member must also have seen
        // "start_game", or it would have no question to submit for.
        bool started = Until([&] {
            return answered == rooms && std::all_of(members_.begin(), members_.end(), [](const Member& m) { return m.started > 0; });
        }, 60);
        if (!started) return (why = "not every room started"), false;
        return true;
    }

    Result Play(double seconds) {
        Result result;
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        auto passStart = Clock::now();
        while (passStart < end) {
            // Each pass first lets the rooms act on what the previous pass received, then pumps.
            // The short sleep is part of the measured pass, since it adds to the delay with which
            // an event is seen.
            for (auto& room : rooms_) Step(room, result);
            PumpAll();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            auto now = Clock::now();
            result.passMs.push_back(std::chrono::duration<double, std::milli>(now - passStart).count());
            passStart = now;
        }
        // The runs under way arrive; then every member has seen exactly its room's rounds.
        Until([&] {
            for (auto& room : rooms_) Step(room, result, false);
            return std::all_of(rooms_.begin(), rooms_.end(), [](const Room& r) { return !r.waitingRun; });
        }, 10);
        for (auto& room : rooms_) {
            result.rounds += room.round;
            for (auto* m : room.members) {
                // Counted for each member: in a room that played 40 rounds, a member with 39 runs
                // adds 1 to lost and one with 42 adds 2 to duplicated.
                if (m->runs < room.round) result.lost += room.round - m->runs;
                if (m->runs > room.round) result.duplicated += m->runs - room.round;
            }
        }
        result.ok = true;
        return result;
    }

    ~Load() {
        // The clients go first, while their servers still run. The API server is stopped after the
        // collaboration servers that call it, and the folder is removed last because the servers'
        // files are in it.
        for (auto& m : members_) m.socket.reset();
        teacher_.reset();
        for (auto c = children_.rbegin(); c != children_.rend(); ++c) (*c)->Kill();  // the servers, then Redis
        if (api_) api_->Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    // One room's next move: send every program, wait for every member's run, fail it, again.
    void Step(Room& room, Result& result, bool next = true) {
        if (room.waitingRun) {
            // runs counts over the whole session, so a member has seen this round's run once its
            // count reaches room.round. One member short of it holds the whole room back.
            for (auto* m : room.members)
                if (m->runs < room.round) return;
            for (auto* m : room.members)
                result.latenciesMs.push_back(std::chrono::duration<double, std::milli>(m->lastRun - room.lastSubmit).count());
            room.waitingRun = false;
            room.waitingReset = true;
            // Cleared before the failure is sent, so that only a "user_ready" arriving after it
            // can end the wait. An empty list left from an earlier round would otherwise pass for
            // the reset.
            for (auto* m : room.members) m->readyEmpty = false;
            // One member reports the failure for the whole room.
            room.members[0]->socket->Emit("mission_fail");
            return;
        }
        if (room.waitingReset) {
            // The next round waits until every member was told that nobody is ready any more; a
            // program sent earlier could fall into the old round.
            for (auto* m : room.members)
                if (!m->readyEmpty) return;
            room.waitingReset = false;
            room.nextRound = Clock::now() + pause_;
        }
        if (!next || Clock::now() < room.nextRound) return;
        ++room.round;
        // The program's length changes from round to round: round 1 sends 2 moves, round 4 sends
        // 5, round 5 sends 1.
        int moves = 1 + room.round % 5;
        Json answer = Json::array();
        for (int i = 1; i <= moves; ++i) answer.push_back({{"order", i}, {"actionId", 7}, {"count", 0}, {"condition", 0}, {"child", Json::array()}});
        std::string text = Json{{"answer", answer}}.dump();
        for (auto* m : room.members) m->socket->Emit("submit_cmd", Json::array({m->question, 1000, text}));
        // Taken after the last member's program went out, because the run can start only when all
        // four are in. Latency therefore leaves out the time spent sending.
        room.lastSubmit = Clock::now();
        room.waitingRun = true;
    }
    void PumpAll() {
        for (auto& m : members_) m.socket->Pump();
        if (teacher_) teacher_->Pump();
    }
    template <typename F>
    bool Until(F condition, double seconds) {
        // Pumps before each check, so the condition sees the newest events. Returns false when the
        // time runs out.
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            PumpAll();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    std::filesystem::path dir_;
    std::unique_ptr<server::ReferenceServer> api_;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> children_;
    std::vector<int> ports_;
    std::vector<Member> members_;
    std::vector<Room> rooms_;
    std::unique_ptr<platform::SocketIoClient> teacher_;
    // Read once for each Load, when it is constructed.
    std::chrono::milliseconds pause_{EnvInt("VELMORA_COLLAB_PAUSE_MS", 500)};
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_CollabRounds(benchmark::State& state) {
    int processes = static_cast<int>(state.range(0));
    int rooms = EnvInt("VELMORA_COLLAB_ROOMS", 50);
    double seconds = EnvInt("VELMORA_COLLAB_SECONDS", 60);
    for (auto _ : state) {
        // Each iteration builds its own servers and clients and tears them down again. The
        // benchmark's own time includes that work, so the counters are the figures to read.
        Load load;
        std::string why;
        if (!load.Setup(processes, rooms, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        Result r = load.Play(seconds);
        state.counters["clients"] = rooms * 4;
        state.counters["pause_ms"] = EnvInt("VELMORA_COLLAB_PAUSE_MS", 500);
        state.counters["rounds"] = r.rounds;
        state.counters["lost"] = r.lost;
        state.counters["duplicated"] = r.duplicated;
        state.counters["p50_ms"] = Percentile(r.latenciesMs, 0.50);
        state.counters["p99_ms"] = Percentile(r.latenciesMs, 0.99);
        state.counters["max_ms"] = Percentile(r.latenciesMs, 1.0);
        // A latency is seen only at the end of a pass: the tool's own share of the figures.
        state.counters["pass_p50_ms"] = Percentile(r.passMs, 0.50);
        state.counters["pass_p99_ms"] = Percentile(r.passMs, 0.99);
        state.counters["pass_max_ms"] = Percentile(r.passMs, 1.0);
        // Any lost or duplicated event turns the whole benchmark into an error, whatever the
        // latencies were.
        if (r.lost || r.duplicated) state.SkipWithError("simulation_start lost or duplicated");
    }
}
// One iteration for each process count, as a single one already plays for the full number of
// seconds.
BENCHMARK(BM_CollabRounds)->ArgName("processes")->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

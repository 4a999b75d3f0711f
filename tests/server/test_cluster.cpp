// Four server processes over one PostgreSQL database behind HAProxy, started by the cluster
// script: plays sent through the balancer while processes are killed and started again and the
// database crashes once are each stored exactly once, and a login on one process ends the token
// another process gave.
#include "PostgresCluster.h"
#include "support/TestDirs.h"

#include "server/Envelope.h"
#include "server/StoreDatabase.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

// Runs the cluster script; its standard output, or nullopt when it fails.
std::optional<std::string> Script(std::vector<std::string> args, const std::string& input = "") {
    std::string command = "bash '" + (testsupport::SourceDir() / "scripts" / "server_cluster.sh").string() + "'";
    for (const auto& a : args) command += " '" + a + "'";  // our own folder names and numbers
    if (!input.empty()) command = "printf '%s\\n' '" + input + "' | " + command;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

bool PortFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return free;
}

// A first port with the four after it free too.
int FreePorts() {
    std::mt19937 random(static_cast<unsigned>(std::random_device{}()));
    for (int attempt = 0; attempt < 50; ++attempt) {
        int first = 20000 + static_cast<int>(random() % 20000);
        bool all = true;
        for (int p = first; p <= first + 4 && all; ++p) all = PortFree(p);
        if (all) return first;
    }
    return 0;
}

class ClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/sbin/haproxy") && std::system("command -v haproxy >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "HAProxy is not installed: the cluster is not tested";
        if (!testsupport::PostgresCluster::ProgramsInstalled())
            GTEST_SKIP() << "the PostgreSQL server programs are not installed: the cluster is not tested";
        // The database runs as another user under root: it must reach its folder inside ours.
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec |
                                                      std::filesystem::perms::group_exec);
        port_ = FreePorts();
        ASSERT_GT(port_, 0);
        auto out = Script({"start", "--dir", (dir_ / "cluster").string(), "--port", std::to_string(port_), "--server", VELMORA_SERVER_EXE});
        ASSERT_TRUE(out) << "the cluster did not start";
        started_ = true;
    }
    void TearDown() override {
        if (started_) {
            EXPECT_TRUE(Script({"stop", "--dir", (dir_ / "cluster").string()}));
        }
    }
    std::string Store() const { return "postgres:host=" + (dir_ / "cluster").string() + " dbname=velmora user=velmora"; }
    static Json Post(httplib::Client& client, const std::string& path, const Json& body) {
        auto r = client.Post(("/api/" + path).c_str(), body.dump(), "application/json");
        if (!r || r->status != 200) return nullptr;
        auto json = Json::parse(r->body, nullptr, false);
        return json.is_discarded() ? Json(nullptr) : json;
    }
    static Json PostForm(httplib::Client& client, const std::string& path, const httplib::Params& fields) {
        auto r = client.Post(("/api/" + path).c_str(), fields);
        if (!r) return nullptr;
        auto json = Json::parse(r->body, nullptr, false);
        return json.is_discarded() ? Json(nullptr) : json;
    }

    testsupport::TempDir dir_{"velmora-cl"};  // short: the database's socket lives in it
    int port_ = 0;
    bool started_ = false;
};

// One child's device: a play is made whenever a stage ends and is sent at once; it leaves the
// device's queue only once the server said it stored it. After a failure (and now and then
// anyway) the next call is the sync of the whole queue.
struct Device {
    int number = 0;
    std::string token;
    std::vector<Json> plays;  // in the order the stages end
    std::vector<Json> queue;
    int sent = 0;
};

Json NumberedPlay(int device, int n) {
    return {{"questionId", std::to_string(1001 + n % 5)},
            {"status", "complete"},
            {"trialsList", Json::array({{{"starCollected", n % 4}, {"timeSpend", device * 1000 + n}, {"order", 1}}})}};
}

TEST_F(ClusterTest, EveryPlayIsStoredExactlyOnceWhileProcessesAndTheDatabaseRestart) {
    // VELMORA_CLUSTER_PLAYS, _DEVICES and _ROUNDS make a bigger run by hand; the suite's run stays small.
    auto knob = [](const char* name, int fallback) {
        const char* v = std::getenv(name);
        return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
    };
    const int kDevices = knob("VELMORA_CLUSTER_DEVICES", 16);
    const int kPlays = knob("VELMORA_CLUSTER_PLAYS", 200);
    const int kRounds = knob("VELMORA_CLUSTER_ROUNDS", 8);
    std::vector<Device> devices(kDevices);
    for (int i = 0; i < kPlays; ++i) {
        devices[i % kDevices].number = i % kDevices;
        devices[i % kDevices].plays.push_back(NumberedPlay(i % kDevices, i));
    }
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90 + kPlays / 4);

    auto play = [&](Device& d) {
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(2);
        client.set_read_timeout(10);
        std::mt19937 random(static_cast<unsigned>(d.number));
        while (d.token.empty() && std::chrono::steady_clock::now() < deadline) {
            auto a = PostForm(client, "user/login/guest", {});
            if (a.is_object() && a.value("success", false)) d.token = a["result"].value("userToken", "");
        }
        bool syncDue = false;
        std::size_t made = 0;
        while ((made < d.plays.size() || !d.queue.empty()) && std::chrono::steady_clock::now() < deadline) {
            if (made < d.plays.size()) {
                d.queue.push_back(d.plays[made++]);
                Json live = d.queue.back();
                live["token"] = d.token;
                live["lang"] = "en";
                auto a = Post(client, "result/entireRoundAnswer", live);
                ++d.sent;
                // Now and then the answer is lost on its way back, after the play was stored.
                if (a.is_object() && a.value("success", false) && random() % 5 != 0) {
                    d.queue.pop_back();
                } else {
                    ++failures;
                    syncDue = true;
                }
            }
            if (!d.queue.empty() && (syncDue || made == d.plays.size() || random() % 6 == 0)) {
                Json list = Json::array();
                for (const auto& p : d.queue) {
                    Json saved = p;
                    saved["createdAt"] = "1767000000000";
                    list.push_back(saved);
                }
                auto a = Post(client, "result/offlineData", {{"token", d.token}, {"resultList", list}});
                d.sent += static_cast<int>(list.size());
                if (a.is_object() && a.value("success", false)) {
                    d.queue.clear();
                    syncDue = false;
                } else {
                    ++failures;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(350 + random() % 300));
        }
    };

    std::vector<std::thread> threads;
    for (auto& d : devices) threads.emplace_back(play, std::ref(d));
    // Meanwhile processes are killed and started again at random, and the database once.
    std::mt19937 chaos(20261225);
    int kills = 0;
    bool databaseRestarted = false;
    std::thread monkey([&] {
        for (int round = 0; round < kRounds && !done; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + chaos() % 300));
            if (round == 3) {
                databaseRestarted = Script({"restart-db", "--dir", (dir_ / "cluster").string()}).has_value();
            } else {
                std::string n = std::to_string(1 + chaos() % 4);
                if (Script({"restart-server", n, "--dir", (dir_ / "cluster").string()})) ++kills;
            }
        }
    });
    for (auto& t : threads) t.join();
    done = true;
    monkey.join();

    EXPECT_TRUE(databaseRestarted);
    EXPECT_GT(kills, 0);
    int sent = 0;
    for (const auto& d : devices) {
        EXPECT_FALSE(d.token.empty()) << "device " << d.number << " never logged in";
        EXPECT_TRUE(d.queue.empty()) << "device " << d.number << " still has " << d.queue.size() << " plays queued";
        sent += d.sent;
    }
    auto db = server::OpenStore(Store(), 1);
    auto rows = db->Run([](server::StoreSession& s) {
        return s.Query("SELECT COUNT(*) AS n, COUNT(DISTINCT trials_json) AS plays FROM results");
    });
    EXPECT_EQ(rows.at(0).at("n").ToInt64(), kPlays);
    EXPECT_EQ(rows.at(0).at("plays").ToInt64(), kPlays);
    EXPECT_GT(sent, kPlays);  // some went more than once
    std::printf("%d plays from %d devices sent %d times, %d answers failed or lost, %d process restarts, database restarted: %s\n",
                kPlays, kDevices, sent, failures.load(), kills, databaseRestarted ? "yes" : "no");
}

TEST_F(ClusterTest, ALoginOnAnotherProcessEndsTheFirstTokenWithCode101) {
    ASSERT_TRUE(Script({"add-account", "ann", "--dir", (dir_ / "cluster").string()}, "pw-ann-1234"));
    // Straight to the processes, not through the balancer: each call on another one.
    httplib::Client first("127.0.0.1", port_ + 1), second("127.0.0.1", port_ + 2), third("127.0.0.1", port_ + 3);
    auto login = [](httplib::Client& c) {
        return PostForm(c, "user/login", {{"username", "ann"}, {"password", "pw-ann-1234"}})["result"].value("userToken", "");
    };
    std::string older = login(first);
    std::string newer = login(second);
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newer.empty());
    auto stale = PostForm(third, "user/profile", {{"token", older}});
    EXPECT_EQ(stale["errors"].value("code", 0), server::ErrorCode::OtherDeviceLoggedIn) << stale.dump();
    EXPECT_TRUE(PostForm(first, "user/profile", {{"token", newer}}).value("success", false));

    // Logins at the same moment on all four processes: one token stays live.
    std::vector<std::thread> logins;
    for (int i = 0; i < 8; ++i)
        logins.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", port_ + 1 + i % 4);
            (void)login(c);
        });
    for (auto& t : logins) t.join();
    auto db = server::OpenStore(Store(), 1);
    auto live = db->Run([](server::StoreSession& s) { return s.Query("SELECT COUNT(*) AS n FROM tokens WHERE state = 0"); });
    EXPECT_EQ(live.at(0).at("n").ToInt64(), 1);

    // Every process serves the same packages, built from the same catalogue.
    Json version = PostForm(first, "version", {})["result"];
    ASSERT_TRUE(version.is_object());
    EXPECT_EQ(PostForm(second, "version", {})["result"], version);
    EXPECT_EQ(PostForm(third, "version", {})["result"], version);
}

}  // namespace

// The fault run: plays sent or queued by the game while its server fails at random (the server process
// killed and started again, 500 answers, connections dropped before the server sees a request or
// after it has stored it) and the game itself restarts at random moments. In the end the server
// holds every play exactly once and the game's queue is empty.
//
// VELMORA_FAULT_PLAYS sets the number of plays (200 by default; the CI run stays within seconds).

#include "FaultProxy.h"
#include "NetFixture.h"

#include "net/Networking.h"
#include "server/AccountStore.h"
#include "server/StoreDatabase.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nettest {
namespace {

// velmora-server as a child process on a fixed port of 127.0.0.1, killed and started at will.
class ServerChild {
public:
    ServerChild(std::filesystem::path data) : data_(std::move(data)) {}
    ~ServerChild() { Kill(); }

    // Starts it (on the port of its first start); false when it did not come up.
    bool Start() {
        int out[2];
        if (::pipe(out) != 0) return false;
        const std::string exe = VELMORA_SERVER_EXE, port = std::to_string(port_);
        const std::string content = (testsupport::SourceDir() / "content").string(), data = data_.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            ::execl(exe.c_str(), exe.c_str(), "--data", data.c_str(), "--port", port.c_str(), "--content", content.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* lines = ::fdopen(out[0], "r");
        char line[256] = {};
        const bool up = lines && std::fgets(line, sizeof line, lines);
        if (lines) std::fclose(lines);
        const std::string said = line;
        const auto at = said.find("127.0.0.1:");
        if (!up || at == std::string::npos) {
            Kill();
            return false;
        }
        port_ = std::atoi(said.c_str() + at + 10);
        return true;
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool up() const { return pid_ > 0; }
    int port() const { return port_; }

private:
    std::filesystem::path data_;
    pid_t pid_ = -1;
    int port_ = 0;
};

class FaultRunTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        server->Stop();  // the in-process server of the fixture is not this test's peer
        Networking::timeoutSeconds = 3.0;
    }
    void TearDown() override {
        Networking::timeoutSeconds = platform::HttpRequest{}.timeoutSeconds;
        NetTest::TearDown();
    }
    // The process ends and starts again: tasks and requests in flight are gone; rows they had
    // taken stay marked in progress until the account starts.
    void RestartGame(int proxyPort) {
        engine::Engine::Reset();
        DBCommonManager::CloseConnections();
        api = engine::Singleton<APICallHandler>::Instance();
        api->SetBaseUrl("http://127.0.0.1:" + std::to_string(proxyPort) + "/api/");
        account = engine::Singleton<AccountManager>::Instance();
        engine::Engine::Frame();
    }
    static EntireTrial NumberedPlay(int userId, int n) {
        nlohmann::ordered_json trials = {
            {"trialsList", nlohmann::ordered_json::array({{{"starCollected", n % 4}, {"timeSpend", n}, {"order", 1}}})}};
        EntireTrial play = EntireTrial::Make(userId, 1001 + n % 8, n % 3 != 0, trials.dump(), "normal");
        play.timestamp = 1766620800000 + n;
        return play;
    }
};

TEST_F(FaultRunTest, EveryPlayReachesTheServerExactlyOnceWhateverFails) {
    const char* asked = std::getenv("VELMORA_FAULT_PLAYS");
    const int total = asked ? std::max(1, std::atoi(asked)) : 200;
    ServerChild child(dir / "child-server");
    ASSERT_TRUE(child.Start());
    FaultProxy proxy(child.port(), 20261225, 55);
    ASSERT_GT(proxy.port(), 0);
    RestartGame(proxy.port());

    // A guest, through the faults.
    for (int attempt = 0; attempt < 50 && account->Token().empty(); ++attempt) {
        Outcome login;
        account->GuestLogin(login.okJson(), login.fail());
        ASSERT_TRUE(Wait(login));
    }
    ASSERT_FALSE(account->Token().empty());
    const int user = account->UserId();

    std::mt19937 random(7);
    int plays = 0, kills = 0, restarts = 0;
    while (plays < total) {
        // A play is sent live as the stage result sends it (a failure is queued, as the learning
        // centre does), or was queued already.
        const int some = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < some && plays < total; ++i) {
            EntireTrial play = NumberedPlay(user, plays++);
            if (random() % 2) {
                ASSERT_TRUE(api->AddEntireTrialLog(play));
                continue;
            }
            account->SendResultToServer(play, nullptr, [this, play](ErrorType type) {
                if (type != ErrorType::OtherDeviceLoggedIn) api->AddEntireTrialLog(play);
            });
        }
        switch (random() % 12) {
            case 0:
            case 5:
                if (child.up() && kills < 2 + total / 50) child.Kill(), ++kills;
                break;
            case 1:
            case 2:
                if (!child.up()) {
                    ASSERT_TRUE(child.Start());
                }
                break;
            case 3:
            case 4: RestartGame(proxy.port()), ++restarts; break;
            default: break;
        }
        if (random() % 2)
            account->TrySyncDataToServer(true, nullptr, nullptr);
        else
            account->UpdateUserProgress(false, nullptr, nullptr);
        // Sometimes the answer is awaited, sometimes the game moves on (or restarts) first.
        const int frames = static_cast<int>(random() % 6);
        for (int f = 0; f < frames; ++f) {
            engine::Engine::Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (random() % 3 == 0) PumpUntil([&] { return !account->isSynchronizingDataToServer; }, 10.0);
    }
    EXPECT_GT(kills, 0);
    EXPECT_GT(restarts, 0);
    for (auto fault : {FaultProxy::Error500, FaultProxy::DropBefore, FaultProxy::DropAfter})
        EXPECT_GT(proxy.count(fault), 0) << "fault " << fault << " never happened";

    // The game goes on syncing, the faults too, until its queue is empty.
    if (!child.up()) {
        ASSERT_TRUE(child.Start());
    }
    RestartGame(proxy.port());
    for (int attempt = 0; attempt < 100 && !QueueStates().empty(); ++attempt) {
        Outcome pass;
        account->TrySyncDataToServer(true, pass.ok(), pass.fail());
        ASSERT_TRUE(Wait(pass)) << AllLogs();
    }
    EXPECT_TRUE(QueueStates().empty());
    child.Kill();

    server::AccountStore store(server::OpenStore("sqlite:" + (dir / "child-server" / "server.db").string()),
                               server::Secrets::HashCost::Minimum());
    EXPECT_EQ(store.CountPlays(user), plays) << "passed " << proxy.count(FaultProxy::Pass) << ", 500 "
                                             << proxy.count(FaultProxy::Error500) << ", dropped before "
                                             << proxy.count(FaultProxy::DropBefore) << ", dropped after "
                                             << proxy.count(FaultProxy::DropAfter) << ", kills " << kills
                                             << ", restarts " << restarts;
    std::printf("fault run: %d plays, %d server kills, %d game restarts; requests passed %d, 500 %d, dropped before %d, "
                "dropped after %d\n",
                plays, kills, restarts, proxy.count(FaultProxy::Pass), proxy.count(FaultProxy::Error500),
                proxy.count(FaultProxy::DropBefore), proxy.count(FaultProxy::DropAfter));
}

}  // namespace
}  // namespace nettest

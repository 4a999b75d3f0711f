// The socket client against the npm socket.io 4 server (tests/platform/socketio_server), started
// by each test on 127.0.0.1.

#include "engine/Engine.h"
#include "platform/SocketIoClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using platform::SocketIoClient;
using platform::SocketIoOptions;
using platform::SocketIoState;
using Json = SocketIoClient::Json;
using Clock = std::chrono::steady_clock;

std::filesystem::path ServerDir() { return std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/platform/socketio_server"; }

// The node process of the test server.
class TestServer {
public:
    // port 0: any free port.
    bool Start(int port, int pingIntervalMs = 25000, int pingTimeoutMs = 20000) {
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script = (ServerDir() / "server.js").string();
        std::vector<std::string> args = {"node", script, "--port", std::to_string(port), "--ping-interval",
                                         std::to_string(pingIntervalMs), "--ping-timeout", std::to_string(pingTimeoutMs)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return false;
        }
        FILE* in = fdopen(out[0], "r");
        char line[128] = {};
        bool ok = std::fgets(line, sizeof line, in) && std::sscanf(line, "PORT %d", &port_) == 1;
        std::fclose(in);
        return ok;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    void Pause() { kill(pid_, SIGSTOP); }
    void Resume() { kill(pid_, SIGCONT); }
    ~TestServer() {
        if (pid_ > 0) Resume();
        Kill();
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/socket.io/"; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs frames (the engine loop pumps the client) until pred holds or the time is up.
bool FramesUntil(const std::function<bool()>& pred, double seconds) {
    auto until = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!pred()) {
        if (Clock::now() > until) return false;
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class SocketIoClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(ServerDir() / "node_modules/socket.io"))
            << "the test server's packages are missing: run npm ci in tests/platform/socketio_server (scripts/setup.sh does)";
    }
    std::unique_ptr<SocketIoClient> MakeClient(const std::string& nsp = "/") {
        SocketIoOptions options;
        options.url = server.url();
        options.nsp = nsp;
        auto client = std::make_unique<SocketIoClient>(options);
        client->SetLogSink([this](const std::string& line, bool) { log.push_back(line); });
        return client;
    }
    bool Logged(const std::string& part) const {
        for (const auto& line : log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    TestServer server;
    std::vector<std::string> log;
};

TEST_F(SocketIoClientTest, ConnectsOnlyWhenOpenedAndEmitsWithArgumentsAndAcknowledgements) {
    ASSERT_TRUE(server.Start(0));
    auto client = MakeClient();
    int connects = 0;
    Json welcome, echo, ackReply, answer;
    client->OnConnect([&] { ++connects; });
    client->On("welcome", [&](const Json& args, const SocketIoClient::Ack&) { welcome = args; });
    client->On("echo", [&](const Json& args, const SocketIoClient::Ack&) { echo = args; });
    client->On("question", [&](const Json& args, const SocketIoClient::Ack& ack) {
        ASSERT_TRUE(ack);
        ack(Json::array({"re", args[0]}));
    });
    client->On("answer", [&](const Json& args, const SocketIoClient::Ack&) { answer = args; });

    // Automatic connection is off: nothing happens before Open.
    FramesUntil([] { return false; }, 0.1);
    EXPECT_EQ(client->state(), SocketIoState::Closed);
    // Emitted while not connected: kept and sent once connected.
    client->Emit("echo", Json::array({"early", 1}));
    EXPECT_EQ(client->bufferedPackets(), 1u);

    client->Open();
    EXPECT_EQ(client->state(), SocketIoState::Connecting);
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(client->id().empty());
    ASSERT_TRUE(FramesUntil([&] { return !welcome.is_null() && !echo.is_null(); }, 5));
    EXPECT_EQ(welcome, Json::array({"/", client->id()}));
    EXPECT_EQ(echo, Json::array({"early", 1}));

    Json nested = {{"name", "Ana"}, {"list", {1, 2.5, true, nullptr}}, {"text", "ünïcode ✓"}};
    client->Emit("echo", Json::array({7, "two", nested}));
    ASSERT_TRUE(FramesUntil([&] { return echo.size() == 3; }, 5));
    EXPECT_EQ(echo, Json::array({7, "two", nested}));

    client->Emit("ack", Json::array({"a", 2}), [&](const Json& args) { ackReply = args; });
    ASSERT_TRUE(FramesUntil([&] { return !ackReply.is_null(); }, 5));
    EXPECT_EQ(ackReply, Json::array({"a", 2}));

    // The server asks with an acknowledgement; the handler's answer reaches it.
    client->Emit("ask", Json::array({41}));
    ASSERT_TRUE(FramesUntil([&] { return !answer.is_null(); }, 5));
    EXPECT_EQ(answer, Json::array({"re", 41}));
}

TEST_F(SocketIoClientTest, ConnectsToANamespaceAndReportsARefusedOne) {
    ASSERT_TRUE(server.Start(0));
    auto room = MakeClient("/room");
    Json welcome;
    room->On("welcome", [&](const Json& args, const SocketIoClient::Ack&) { welcome = args; });
    room->Open();
    ASSERT_TRUE(FramesUntil([&] { return !welcome.is_null(); }, 5));
    EXPECT_EQ(welcome[0], "/room");

    auto nowhere = MakeClient("/nowhere");
    std::string error;
    nowhere->OnConnectError([&](const std::string& message) { error = message; });
    nowhere->Open();
    ASSERT_TRUE(FramesUntil([&] { return !error.empty(); }, 5));
    EXPECT_EQ(error, "Invalid namespace");
    EXPECT_EQ(nowhere->state(), SocketIoState::Closed);
}

TEST_F(SocketIoClientTest, AServerDisconnectEndsTheConnectionWithoutReconnecting) {
    ASSERT_TRUE(server.Start(0));
    auto client = MakeClient();
    std::vector<std::string> reasons;
    client->OnDisconnect([&](const std::string& reason) { reasons.push_back(reason); });
    client->Open();
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));
    client->Emit("kick");
    ASSERT_TRUE(FramesUntil([&] { return !reasons.empty(); }, 5));
    EXPECT_EQ(reasons, std::vector<std::string>{"io server disconnect"});
    FramesUntil([] { return false; }, 1.6);  // past any first reconnection delay
    EXPECT_EQ(client->state(), SocketIoState::Closed);
    // Opened again by the game, it connects again.
    client->Open();
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));
    client->Close();
    EXPECT_EQ(reasons.back(), "io client disconnect");
    EXPECT_EQ(client->state(), SocketIoState::Closed);
}

TEST_F(SocketIoClientTest, ReconnectsWithBackoffWhenTheServerIsKilledAndRestarted) {
    ASSERT_TRUE(server.Start(0));
    int port = server.port();
    auto client = MakeClient();
    std::vector<std::string> reasons;
    std::vector<int> attempts, reconnects;
    int connects = 0;
    client->OnConnect([&] { ++connects; });
    client->OnDisconnect([&](const std::string& reason) { reasons.push_back(reason); });
    client->OnReconnectAttempt([&](int attempt) { attempts.push_back(attempt); });
    client->OnReconnect([&](int attempt) {
        reconnects.push_back(attempt);
        client->Emit("echo", Json::array({"back"}));  // sent once the namespace is connected again
    });
    Json echo;
    client->On("echo", [&](const Json& args, const SocketIoClient::Ack&) { echo = args; });
    client->Open();
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));

    server.Kill();
    ASSERT_TRUE(FramesUntil([&] { return !reasons.empty(); }, 5));
    EXPECT_EQ(reasons[0], "transport close");
    EXPECT_EQ(client->state(), SocketIoState::Reconnecting);
    // The first attempt comes 0.5 to 1.5 s after the loss and fails while nobody listens.
    auto lost = Clock::now();
    ASSERT_TRUE(FramesUntil([&] { return !attempts.empty(); }, 2));
    double firstDelay = std::chrono::duration<double>(Clock::now() - lost).count();
    EXPECT_GE(firstDelay, 0.45);
    EXPECT_LE(firstDelay, 1.8);
    ASSERT_TRUE(FramesUntil([&] { return client->reconnectAttempts() >= 2; }, 5));
    EXPECT_EQ(client->state(), SocketIoState::Reconnecting);

    ASSERT_TRUE(server.Start(port));
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 8));
    EXPECT_EQ(connects, 2);
    ASSERT_EQ(reconnects.size(), 1u);
    EXPECT_GE(reconnects[0], 2);
    for (std::size_t i = 0; i < attempts.size(); ++i) EXPECT_EQ(attempts[i], static_cast<int>(i) + 1);
    EXPECT_EQ(client->reconnectAttempts(), 0);
    ASSERT_TRUE(FramesUntil([&] { return !echo.is_null(); }, 5));
    EXPECT_EQ(echo, Json::array({"back"}));
}

TEST_F(SocketIoClientTest, AFirstConnectionThatFailsKeepsTryingUntilClosed) {
    ASSERT_TRUE(server.Start(0));
    int port = server.port();
    server.Kill();  // nobody listens on the port now
    auto client = MakeClient();
    std::vector<std::string> errors;
    std::vector<int> attempts;
    int reconnects = 0;
    client->OnConnectError([&](const std::string& message) { errors.push_back(message); });
    client->OnReconnectAttempt([&](int attempt) { attempts.push_back(attempt); });
    client->OnReconnect([&](int) { ++reconnects; });
    client->Open();
    ASSERT_TRUE(FramesUntil([&] { return !errors.empty(); }, 3));
    EXPECT_EQ(client->state(), SocketIoState::Reconnecting);
    ASSERT_TRUE(FramesUntil([&] { return attempts.size() == 1; }, 3));

    // Closed while waiting: no more attempts.
    client->Close();
    EXPECT_EQ(client->state(), SocketIoState::Closed);
    FramesUntil([] { return false; }, 1.6);
    EXPECT_EQ(attempts.size(), 1u);

    // Opened again with a server there: the first attempt connects, which is no reconnection.
    ASSERT_TRUE(server.Start(port));
    client->Open();
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));
    EXPECT_EQ(reconnects, 0);
    EXPECT_EQ(attempts.size(), 1u);
}

TEST_F(SocketIoClientTest, ASilentServerTimesOutAndTheClientComesBack) {
    ASSERT_TRUE(server.Start(0, 200, 200));
    auto client = MakeClient();
    std::vector<std::string> reasons;
    int reconnects = 0;
    client->OnDisconnect([&](const std::string& reason) { reasons.push_back(reason); });
    client->OnReconnect([&](int) { ++reconnects; });
    client->Open();
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));
    // Pings keep an idle connection open well past the ping window.
    FramesUntil([] { return false; }, 0.9);
    EXPECT_TRUE(client->IsOpen());
    EXPECT_TRUE(reasons.empty());

    server.Pause();  // no more pings
    ASSERT_TRUE(FramesUntil([&] { return !reasons.empty(); }, 3));
    EXPECT_EQ(reasons[0], "ping timeout");
    server.Resume();
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 6));
    EXPECT_EQ(reconnects, 1);
}

TEST_F(SocketIoClientTest, DropsHostilePacketsWithALogLineAndStaysConnected) {
    ASSERT_TRUE(server.Start(0));
    auto client = MakeClient();
    Json after, big;
    std::vector<Json> events;
    client->On("after", [&](const Json& args, const SocketIoClient::Ack&) { after = args; });
    client->On("big", [&](const Json& args, const SocketIoClient::Ack&) { big = args; });
    client->On("x", [&](const Json& args, const SocketIoClient::Ack&) { events.push_back(args); });
    client->Open();
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));

    std::string deep = "42[\"x\"," + std::string(5000, '[') + std::string(5000, ']') + "]";
    Json frames = Json::array({"", "9", "4", "47[\"x\"]", "42[\"x\"", "42{\"x\":1}", "42[1]", "45-[\"x\"]", "43[\"x\"]",
                               "499[1]", "42/other,[\"x\"]", "0{\"sid\":\"again\"}", deep, "42[\"x\",1]"});
    frames.push_back(Json::array({0x34, 0x32, 0x5b, 0x5d}));  // a binary frame
    client->Emit("raw", Json::array({frames}));
    ASSERT_TRUE(FramesUntil([&] { return !after.is_null(); }, 5));
    EXPECT_EQ(after[0], frames.size());
    // Only the one well-formed event arrived.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], Json::array({1}));
    EXPECT_TRUE(Logged("dropped an Engine.IO packet of unknown type"));
    EXPECT_TRUE(Logged("dropped a Socket.IO packet"));
    EXPECT_TRUE(Logged("dropped a binary message"));
    EXPECT_TRUE(Logged("nests too deeply"));

    // A message past the limit is dropped unread; the next one arrives.
    client->Emit("big", Json::array({2 << 20}));
    client->Emit("big", Json::array({1000}));
    ASSERT_TRUE(FramesUntil([&] { return !big.is_null(); }, 5));
    EXPECT_EQ(big[0].get<std::string>().size(), 1000u);
    EXPECT_TRUE(Logged("dropped a message of"));
    EXPECT_TRUE(client->IsOpen());
}

}  // namespace

// The socket client against the npm socket.io 4 server (tests/platform/socketio_server), started
// by each test on 127.0.0.1.

#include "engine/Engine.h"
#include "platform/SocketIoClient.h"
#include "tests/support/SocketIoTestServer.h"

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

std::filesystem::path ServerDir() { return testsupport::SocketIoServerDir(); }
using TestServer = testsupport::SocketIoTestServer;
using testsupport::FramesUntil;

// Runs a server of its own for each test and collects the client's log lines. Clients are locals
// of the test bodies, so they are destroyed before the log that their sink writes to.
class SocketIoClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so missing packages give
        // this one message and not a row of timeouts.
        ASSERT_TRUE(std::filesystem::exists(ServerDir() / "node_modules/socket.io"))
            << "the test server's packages are missing: run npm ci in tests/platform/socketio_server (scripts/setup.sh does)";
    }
    // Builds a client for the running server without opening it. The address is read here, so the
    // server has to be started first; a client meant to survive a restart needs the server back on
    // the same port. The log sink captures the fixture, which must outlive the client.
    std::unique_ptr<SocketIoClient> MakeClient(const std::string& nsp = "/") {
        SocketIoOptions options;
        options.url = server.url();
        options.nsp = nsp;
        auto client = std::make_unique<SocketIoClient>(options);
        client->SetLogSink([this](const std::string& line, bool) { log.push_back(line); });
        return client;
    }
    // Searches the lines logged so far for a part of the text, so a test need not repeat the whole
    // message.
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
    // A default Json is null, which the waits below read as "not arrived yet".
    Json welcome, echo, ackReply, answer;
    client->OnConnect([&] { ++connects; });
    client->On("welcome", [&](const Json& args, const SocketIoClient::Ack&) { welcome = args; });
    client->On("echo", [&](const Json& args, const SocketIoClient::Ack&) { echo = args; });
    // Answers the server's question through the acknowledgement. For "ask" with 41 the handler
    // sends back "re" and 41, and the server returns these in "answer", which proves that the
    // reply made the full round trip.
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
    // Open returns before the connection stands; the frames that follow complete it.
    EXPECT_EQ(client->state(), SocketIoState::Connecting);
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(client->id().empty());
    // The echo is that of the packet buffered before Open, so its arrival shows that the buffer
    // was sent on connecting.
    ASSERT_TRUE(FramesUntil([&] { return !welcome.is_null() && !echo.is_null(); }, 5));
    EXPECT_EQ(welcome, Json::array({"/", client->id()}));
    EXPECT_EQ(echo, Json::array({"early", 1}));

    // Mixes nesting, a fraction, a null and text beyond ASCII, so a loss in either direction shows
    // in the comparison below.
    Json nested = {{"name", "Ana"}, {"list", {1, 2.5, true, nullptr}}, {"text", "ünïcode ✓"}};
    client->Emit("echo", Json::array({7, "two", nested}));
    // The variable still holds the early echo with two elements. Waiting for three tells the new
    // reply from the old one.
    ASSERT_TRUE(FramesUntil([&] { return echo.size() == 3; }, 5));
    EXPECT_EQ(echo, Json::array({7, "two", nested}));

    // The callback gets the server's acknowledgement arguments as one array.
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
    // The welcome event carries the namespace before the id, so this shows that the client joined
    // the room and not the default one.
    EXPECT_EQ(welcome[0], "/room");

    auto nowhere = MakeClient("/nowhere");
    std::string error;
    nowhere->OnConnectError([&](const std::string& message) { error = message; });
    nowhere->Open();
    ASSERT_TRUE(FramesUntil([&] { return !error.empty(); }, 5));
    EXPECT_EQ(error, "Invalid namespace");
    // The server did answer, and its refusal is final: the client closes and does not go on to
    // reconnect.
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
    // The first delay is 1 s changed by at most half, so 1.5 s at the longest. Still being closed
    // after 1.6 s means that no attempt was planned.
    FramesUntil([] { return false; }, 1.6);  // past any first reconnection delay
    EXPECT_EQ(client->state(), SocketIoState::Closed);
    // Opened again by the game, it connects again.
    client->Open();
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 5));
    client->Close();
    // No frames run between Close and this check, so the disconnect handler has to be called
    // within Close itself.
    EXPECT_EQ(reasons.back(), "io client disconnect");
    EXPECT_EQ(client->state(), SocketIoState::Closed);
}

TEST_F(SocketIoClientTest, ReconnectsWithBackoffWhenTheServerIsKilledAndRestarted) {
    ASSERT_TRUE(server.Start(0));
    // The restarted server must take the same port, because the client keeps the address it was
    // made with.
    int port = server.port();
    auto client = MakeClient();
    std::vector<std::string> reasons;
    std::vector<int> attempts, reconnects;
    int connects = 0;
    client->OnConnect([&] { ++connects; });
    client->OnDisconnect([&](const std::string& reason) { reasons.push_back(reason); });
    client->OnReconnectAttempt([&](int attempt) { attempts.push_back(attempt); });
    client->OnReconnect([&](int attempt) {
        // Records the number of the attempt that succeeded, not a count of reconnections.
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
    // A lost transport leads to Reconnecting, whereas a disconnect sent by the server leads to
    // Closed.
    EXPECT_EQ(client->state(), SocketIoState::Reconnecting);
    // The first attempt comes 0.5 to 1.5 s after the loss and fails while nobody listens.
    auto lost = Clock::now();
    ASSERT_TRUE(FramesUntil([&] { return !attempts.empty(); }, 2));
    double firstDelay = std::chrono::duration<double>(Clock::now() - lost).count();
    // The clock starts once the loss has been noticed, slightly after the delay began, so the
    // lower bound sits a little under 0.5 s. The upper one leaves room above 1.5 s for the frames.
    EXPECT_GE(firstDelay, 0.45);
    EXPECT_LE(firstDelay, 1.8);
    // A second attempt can only follow a failed first one, so the server is certain to have been
    // missed at least once.
    ASSERT_TRUE(FramesUntil([&] { return client->reconnectAttempts() >= 2; }, 5));
    EXPECT_EQ(client->state(), SocketIoState::Reconnecting);

    ASSERT_TRUE(server.Start(port));
    // Delays grow up to 5 s, so the next attempt may be that far away when the server returns; the
    // wait has to be longer.
    ASSERT_TRUE(FramesUntil([&] { return client->IsOpen(); }, 8));
    // OnConnect runs for the first connection and again for the reconnection, while OnReconnect
    // runs for the latter alone.
    EXPECT_EQ(connects, 2);
    ASSERT_EQ(reconnects.size(), 1u);
    EXPECT_GE(reconnects[0], 2);
    // Attempts are numbered from 1 without gaps, for example 1, 2, 3.
    for (std::size_t i = 0; i < attempts.size(); ++i) EXPECT_EQ(attempts[i], static_cast<int>(i) + 1);
    // Success sets the counter back, so a later loss starts again with the short delay.
    EXPECT_EQ(client->reconnectAttempts(), 0);
    ASSERT_TRUE(FramesUntil([&] { return !echo.is_null(); }, 5));
    EXPECT_EQ(echo, Json::array({"back"}));
}

TEST_F(SocketIoClientTest, AFirstConnectionThatFailsKeepsTryingUntilClosed) {
    ASSERT_TRUE(server.Start(0));
    int port = server.port();
    // Starting and then killing the server yields a port that was usable a moment ago and now
    // refuses connections.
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
    // A server that cannot be reached is tried again even if no connection ever stood, unlike a
    // refused namespace.
    EXPECT_EQ(client->state(), SocketIoState::Reconnecting);
    // The error came from Open itself, which does not count as an attempt; the first counted one
    // follows after the delay.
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
    // Opening by hand adds no attempt either, so the one from before Close is still the only
    // entry.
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

    // A paused server keeps its connection but falls silent, so the client has to notice by the
    // missing pings. Killing it would give "transport close" instead.
    server.Pause();  // no more pings
    ASSERT_TRUE(FramesUntil([&] { return !reasons.empty(); }, 3));
    EXPECT_EQ(reasons[0], "ping timeout");
    // The server has to run again before the client can get back in.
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

    // The brackets are balanced, so this is valid JSON that must be refused for its depth alone.
    std::string deep = "42[\"x\"," + std::string(5000, '[') + std::string(5000, ']') + "]";
    // In most of these the leading 4 marks an Engine.IO message and the next character is the
    // Socket.IO type. The valid event comes after the malformed texts, so it arrives only if none
    // of them ended the connection.
    Json frames = Json::array({"", "9", "4", "47[\"x\"]", "42[\"x\"", "42{\"x\":1}", "42[1]", "45-[\"x\"]", "43[\"x\"]",
                               "499[1]", "42/other,[\"x\"]", "0{\"sid\":\"again\"}", deep, "42[\"x\",1]"});
    frames.push_back(Json::array({0x34, 0x32, 0x5b, 0x5d}));  // a binary frame
    client->Emit("raw", Json::array({frames}));
    ASSERT_TRUE(FramesUntil([&] { return !after.is_null(); }, 5));
    // The server reports how many frames it sent: fourteen texts and one binary frame, so none was
    // held back on its side.
    EXPECT_EQ(after[0], frames.size());
    // Only the one well-formed event arrived.
    ASSERT_EQ(events.size(), 1u);
    // Handlers get the arguments without the event name, so ["x",1] arrives as [1].
    EXPECT_EQ(events[0], Json::array({1}));
    EXPECT_TRUE(Logged("dropped an Engine.IO packet of unknown type"));
    EXPECT_TRUE(Logged("dropped a Socket.IO packet"));
    EXPECT_TRUE(Logged("dropped a binary message"));
    EXPECT_TRUE(Logged("nests too deeply"));

    // A message past the limit is dropped unread; the next one arrives.
    client->Emit("big", Json::array({2 << 20}));
    client->Emit("big", Json::array({1000}));
    ASSERT_TRUE(FramesUntil([&] { return !big.is_null(); }, 5));
    // A size of 1000 shows that the handler was first reached by the second reply, as the
    // oversized one would have filled the variable before it.
    EXPECT_EQ(big[0].get<std::string>().size(), 1000u);
    EXPECT_TRUE(Logged("dropped a message of"));
    EXPECT_TRUE(client->IsOpen());
}

}  // namespace

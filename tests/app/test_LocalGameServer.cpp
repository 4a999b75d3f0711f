// The Local environment's game server, run by the game process itself: on the environments
// file's port, on a free one when a stranger holds that port (the local addresses follow it), or
// the reference server already answering there. velmora-cli's plays reach it.

#include "app/cli/CliMain.h"
#include "app/local/LocalGameServer.h"
#include "server/AccountStore.h"
#include "server/ReferenceServer.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

// A listening socket on 127.0.0.1 that never answers: the port is someone else's.
class Stranger {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads back which. Connections are never accepted, so a client can connect but waits in vain
    // for an answer.
    Stranger() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no socket for the stranger");
        // The socket address holds the port in network byte order.
        port_ = ntohs(address.sin_port);
    }
    ~Stranger() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// An environments file whose local set names port `port` of this machine.
EnvironmentSettings Settings(const testsupport::TempDir& dir, const std::string& localBase) {
    // Starts from the project's own environments file and changes only the three addresses the
    // game's server answers for. The local socket address and the other environments keep their
    // values, which the tests compare later.
    Json file = Json::parse(std::ifstream(testsupport::SourceDir() / "assets/resources/Config/environments.json"));
    file["environments"]["local"]["baseURL"] = localBase;
    file["environments"]["local"]["plLogURL"] = localBase;
    file["levelEditorURL"] = localBase;
    // The unnamed stream closes at the end of this statement, so the file is complete when Load
    // reads it.
    std::ofstream(dir / "environments.json") << file.dump(2);
    return EnvironmentSettings::Load(dir / "environments.json");
}

std::string Local(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// Both games are alive at once: the first must keep running while the second starts, or the second
// would find the port free and start a server of its own.
TEST(LocalGameServerTest, StartsOnTheLocalSetsPortAndIsFoundThereByTheNextGame) {
    testsupport::TempDir dir{"velmora-local"};
    int port = 0;
    {
        // The inner block closes the probe before Start needs its port, while the number lives on
        // outside.
        Stranger probe;  // a port that is free once the probe closes
        port = probe.port();
    }
    LocalGameServer::Options options;
    options.dataFolder = dir / "game";
    options.settings = Settings(dir, Local(port));
    std::string error;
    auto first = LocalGameServer::Start(options, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(first->startedHere());
    EXPECT_EQ(first->address(), Local(port));
    EXPECT_NE(first->description().find("listens on " + Local(port)), std::string::npos) << first->description();
    EXPECT_TRUE(std::filesystem::exists(dir / "game" / "server" / "server.db")) << "its data lives in the game's folder";

    // A second game on the same machine uses it and starts none.
    options.dataFolder = dir / "other";
    // A different data folder shows that the second game finds the server by its address and not
    // by shared files.
    auto second = LocalGameServer::Start(options, error);
    ASSERT_TRUE(second) << error;
    EXPECT_FALSE(second->startedHere());
    EXPECT_EQ(second->address(), Local(port));
    EXPECT_NE(second->description().find("another process's"), std::string::npos) << second->description();
    // The server got the very port the file names, so reading the file gives the same address as
    // before.
    EXPECT_EQ(EnvironmentSettings::Load(dir / "environments.json").local.baseURL, Local(port)) << "nothing rewritten";
}

// The moved addresses show up in EnvironmentSettings::Load only while the server object lives, so
// the checks on them sit inside the inner block and the last check after it.
TEST(LocalGameServerTest, APortHeldByAStrangerMovesTheLocalAddressesToTheServersPort) {
    testsupport::TempDir dir{"velmora-local"};
    Stranger stranger;
    LocalGameServer::Options options;
    options.dataFolder = dir / "game";
    // The trailing slash is there to show that only the port is exchanged: the addresses read
    // later must still end in one.
    options.settings = Settings(dir, Local(stranger.port()) + "/");
    // Read before Start, so it holds the addresses from before any move and serves as the measure
    // for the later checks.
    const EnvironmentSettings asWritten = EnvironmentSettings::Load(dir / "environments.json");
    std::string error;
    {
        auto local = LocalGameServer::Start(options, error);
        ASSERT_TRUE(local) << error;
        EXPECT_TRUE(local->startedHere());
        EXPECT_NE(local->port(), stranger.port());
        EXPECT_NE(local->description().find("port " + std::to_string(stranger.port()) + " is taken"), std::string::npos)
            << local->description();

        // Whatever reads the environments now reads the server's real port for the local set only.
        const EnvironmentSettings read = EnvironmentSettings::Load(dir / "environments.json");
        EXPECT_EQ(read.local.baseURL, local->address() + "/");
        EXPECT_EQ(read.local.plLogURL, local->address() + "/");
        EXPECT_EQ(read.levelEditorURL, local->address() + "/");
        EXPECT_EQ(read.local.socketURL, asWritten.local.socketURL) << "the collaboration server is not this one";
        EXPECT_EQ(read.production, asWritten.production);
        EXPECT_EQ(read.development, asWritten.development);
    }
    // The local object was destroyed at the end of the block above, which ends the redirection.
    EXPECT_EQ(EnvironmentSettings::Load(dir / "environments.json").local.baseURL, asWritten.local.baseURL)
        << "once the server is gone the file holds again";
}

// Three ways for an address not to name a port here: a host name elsewhere, another machine's
// number with a port, and this machine without a port.
TEST(LocalGameServerTest, ALocalSetOnAnotherMachineStartsNothing) {
    testsupport::TempDir dir{"velmora-local"};
    for (const std::string base : {"https://api.velmora.example", "http://10.0.0.7:8765", "http://127.0.0.1"}) {
        LocalGameServer::Options options;
        options.dataFolder = dir / "game";
        options.settings = Settings(dir, base);
        std::string error;
        // The refusal comes as an empty result with the reason in error.
        EXPECT_FALSE(LocalGameServer::Start(options, error)) << base;
        EXPECT_NE(error.find("not a port of this machine"), std::string::npos) << error;
    }
}

// What one run gave: its exit code, its messages and, only after success, its parsed report.
struct CliOutcome {
    int code = -1;
    std::string err;
    Json report;
};

// Runs the command's main function inside the test process with string streams in place of the
// console, adding the given options to a fixed winning program.
CliOutcome PlayStageOne(std::vector<std::string> more) {
    std::vector<std::string> args{"velmora-cli", "run", "--stage",
                                  (testsupport::SourceDir() / "content/stage_01_first_steps.json").string(),
                                  "--program", "N,N,C,E,E"};
    args.insert(args.end(), more.begin(), more.end());
    // The pointers refer into the strings of args, so args must be complete before this loop and
    // stay unchanged until the call returns.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    CliOutcome o;
    o.code = VelmoraCliMain(static_cast<int>(argv.size()), argv.data(), out, err);
    o.err = err.str();
    // Parsed only after success, because parse throws on text that is not JSON; after a failure
    // the report stays null.
    if (o.code == 0) o.report = Json::parse(out.str());
    return o;
}

// Port 0 lets the system choose, so the message is matched only up to the colon before the port
// number.
TEST(LocalGameServerTest, AHeadlessPlayLogsInAsAGuestAndReachesTheServerItStarts) {
    CliOutcome o = PlayStageOne({"--server-port", "0"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.report["ending"], "won");
    EXPECT_NE(o.err.find("velmora-cli run: the game server listens on http://127.0.0.1:"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("started in this process"), std::string::npos) << o.err;
    // A numeric resultId shows that the play was stored by the server, not just simulated.
    EXPECT_TRUE(o.report["resultId"].is_number_integer()) << o.report.dump() << "\n" << o.err;
}

// The server already runs in this process, so its store can be asked directly what the plays left
// behind.
TEST(LocalGameServerTest, AHeadlessPlayGoesToTheReferenceServerAlreadyAnsweringOnThePort) {
    testsupport::TempDir dir{"velmora-local"};
    server::ServerOptions options;
    options.dataDir = dir / "server";
    options.contentDir = testsupport::SourceDir() / "content";
    options.hashCost = server::Secrets::HashCost::Minimum();
    server::ReferenceServer running(options);
    std::string error;
    ASSERT_TRUE(running.Start(&error)) << error;

    for (int play = 1; play <= 2; ++play) {
        // The port is the one really in use, so the command finds a server answering there and
        // starts none.
        CliOutcome o = PlayStageOne({"--server-port", std::to_string(running.port())});
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_NE(o.err.find("another process's reference server"), std::string::npos) << o.err;
        EXPECT_TRUE(o.report["resultId"].is_number_integer()) << o.err;
    }
    // Each run is a fresh install: a new guest each time, one play each.
    EXPECT_EQ(running.store().CountPlays(1), 1);
    // Accounts are numbered from 1 in the fresh data folder. Had the second run reused the first
    // guest, account 1 would hold two plays and account 2 none.
    EXPECT_EQ(running.store().CountPlays(2), 1);
    running.Stop();
}

}  // namespace

namespace {

// Asked for collaboration, the game's own server also starts the collaboration server on the
// local set's socket port; without Node it says collaboration is unavailable and plays on.
TEST(LocalGameServerTest, StartsTheCollaborationServerOrSaysWhyThereIsNone) {
    // Three starts share one set of options: with a free socket port, with a taken one, and
    // without Node. Each must still give a game server, because collaboration is an extra whose
    // absence is only told in the description.
    testsupport::TempDir dir{"velmora-local"};
    int socketPort = 0;
    {
        Stranger probe;
        socketPort = probe.port();
    }
    LocalGameServer::Options options;
    options.dataFolder = dir / "game";
    // As in the headless play, port 0 leaves the game server's port open, so the test does not
    // need 8765 to be free.
    options.port = 0;
    options.settings = Settings(dir, "http://127.0.0.1:8765");
    options.settings.local.socketURL = "http://127.0.0.1:" + std::to_string(socketPort) + "/socket.io/";
    options.collaboration = true;
    std::string error;
    {
        auto local = LocalGameServer::Start(options, error);
        ASSERT_TRUE(local) << error;
        // Skipping returns from the whole test, so on a machine without Node the two later parts
        // do not run either.
        if (local->description().find("Node is not installed") != std::string::npos) GTEST_SKIP() << local->description();
        ASSERT_NE(local->description().find("the collaboration server listens on http://127.0.0.1:" + std::to_string(socketPort)),
                  std::string::npos)
            << local->description();
        // It serves the teacher's page, and it reaches the game server with their shared secret.
        httplib::Client collab("127.0.0.1", socketPort);
        auto page = collab.Get("/");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("teacher's page"), std::string::npos);
        auto login = collab.Post("/teacher/login", R"({"username":"nobody","password":"x"})", "application/json");
        // A result that tests true means an answer arrived, so the 403 below is a refusal of the
        // unknown name and not a failed connection.
        ASSERT_TRUE(login);
        EXPECT_EQ(login->status, 403);
        std::ifstream secret(dir / "game" / "server" / "collab.secret");
        std::string line;
        ASSERT_TRUE(std::getline(secret, line));
        // getline removes the line end, so the 32 characters are the secret alone.
        EXPECT_EQ(line.size(), 32u);
    }
    // Node starts, but the socket port is someone else's: Node ends, and the reason is told.
    {
        // Declared before local, the holder is destroyed after it and so keeps the port for as
        // long as that server lives.
        Stranger holder;
        options.settings.local.socketURL = "http://127.0.0.1:" + std::to_string(holder.port()) + "/socket.io/";
        auto local = LocalGameServer::Start(options, error);
        ASSERT_TRUE(local) << error;
        EXPECT_NE(local->description().find("collaboration is unavailable: it did not start (port " +
                                            std::to_string(holder.port()) + " taken?)"),
                  std::string::npos)
            << local->description();
        // Back to the free port, so that the last part can fail for want of Node alone.
        options.settings.local.socketURL = "http://127.0.0.1:" + std::to_string(socketPort) + "/socket.io/";
    }
    // Without Node on the path.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder "empty" is never created, so a search along this path finds no program at all.
    setenv("PATH", (dir / "empty").c_str(), 1);
    auto local = LocalGameServer::Start(options, error);
    // Restored before the assertion, which leaves the test when it fails; otherwise later tests in
    // this process would run with the broken path.
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(local) << error;
    EXPECT_NE(local->description().find("collaboration is unavailable: Node is not installed"), std::string::npos) << local->description();
}

}  // namespace

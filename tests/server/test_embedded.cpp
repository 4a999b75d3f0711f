#include "platform/HttpTestServer.h"
#include "support/TestDirs.h"

#include "server/EmbeddedServer.h"

#include <gtest/gtest.h>

namespace {

server::ServerOptions Options(const testsupport::TempDir& data, int port) {
    server::ServerOptions options;
    options.dataDir = data.path();
    options.contentDir = testsupport::SourceDir() / "content";
    options.hashCost = server::Secrets::HashCost::Minimum();
    options.port = port;
    return options;
}

TEST(EmbeddedServer, StartsOnTheWishedPortOrUsesTheServerAlreadyThereOrMovesAsideFromAStranger) {
    testsupport::TempDir data, otherData, thirdData;
    std::string error;
    auto first = server::EmbeddedServer::StartOrFind(Options(data, 0), &error);
    ASSERT_EQ(first->outcome(), server::EmbeddedServer::Outcome::Started) << error;
    ASSERT_NE(first->server(), nullptr);
    EXPECT_TRUE(server::EmbeddedServer::Answers(first->port()));
    EXPECT_EQ(first->baseUrl(), "http://127.0.0.1:" + std::to_string(first->port()) + "/");

    // A second game on the same machine uses the server that answers there.
    auto second = server::EmbeddedServer::StartOrFind(Options(otherData, first->port()), &error);
    EXPECT_EQ(second->outcome(), server::EmbeddedServer::Outcome::FoundRunning);
    EXPECT_EQ(second->port(), first->port());
    EXPECT_EQ(second->server(), nullptr);

    // Something else holds the port: a server of our own on a free one.
    testsupport::HttpTestServer stranger;
    stranger.Start();
    EXPECT_FALSE(server::EmbeddedServer::Answers(stranger.port()));
    auto third = server::EmbeddedServer::StartOrFind(Options(thirdData, stranger.port()), &error);
    ASSERT_EQ(third->outcome(), server::EmbeddedServer::Outcome::StartedOnOtherPort) << error;
    EXPECT_NE(third->port(), stranger.port());
    EXPECT_TRUE(server::EmbeddedServer::Answers(third->port()));
}

TEST(EmbeddedServer, AServerThatCannotOpenItsContentFailsWithTheReason) {
    testsupport::TempDir data, empty;
    auto options = Options(data, 0);
    options.contentDir = empty.path();
    std::string error;
    auto embedded = server::EmbeddedServer::StartOrFind(options, &error);
    EXPECT_EQ(embedded->outcome(), server::EmbeddedServer::Outcome::Failed);
    EXPECT_NE(error.find("levelstage.json"), std::string::npos) << error;
}

}  // namespace

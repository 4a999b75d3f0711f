// The desktop game plays through the game's own account: a stage played at once signs in as a
// guest and its finished play reaches the game server of the Local environment.

#include "app/desktop/DesktopMain.h"
#include "server/AccountStore.h"
#include "server/ReferenceServer.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DesktopAccountTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-desktop-account"};

    int PlayStageOne(const std::vector<std::string>& extra, std::string& errors, const std::string& program = "N,N,C,E,E") {
        std::ofstream(dir / "steps.txt") << "run\nwait 8\nshot won.png\n";
        const std::string stage = (testsupport::SourceDir() / "content" / "stage_01_first_steps.json").string();
        std::vector<std::string> args = {"velmora", "--stage", stage, "--program", program, "--script",
                                         (dir / "steps.txt").string(), "--screenshot", (dir / "shot.png").string(),
                                         "--size", "640x360", "--data-dir", (dir / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        const int rc = VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), out, err);
        errors = err.str();
        return rc;
    }
};

TEST_F(DesktopAccountTest, AStagePlayedAtOnceSignsInAsAGuestAndItsPlayReachesTheServer) {
    server::ServerOptions options;
    options.dataDir = dir / "server";
    options.contentDir = testsupport::SourceDir() / "content";
    options.hashCost = server::Secrets::HashCost::Minimum();
    server::ReferenceServer running(options);
    std::string error;
    ASSERT_TRUE(running.Start(&error)) << error;

    std::string err;
    ASSERT_EQ(PlayStageOne({"--server-port", std::to_string(running.port())}, err), 0) << err;
    EXPECT_NE(err.find("velmora: the game server on http://127.0.0.1:" + std::to_string(running.port()) +
                       " is another process's reference server"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("not sent"), std::string::npos) << err;
    EXPECT_EQ(running.store().CountPlays(1), 1) << "the guest's won play";

    // The next start with the same data folder keeps the stored guest: its play (another
    // program, so another play) joins the first.
    ASSERT_EQ(PlayStageOne({"--server-port", std::to_string(running.port())}, err, "N,N,E,E"), 0) << err;
    EXPECT_EQ(running.store().CountPlays(1), 2);
    EXPECT_FALSE(running.store().FindAccount(2)) << "no second guest";
    running.Stop();
}

}  // namespace

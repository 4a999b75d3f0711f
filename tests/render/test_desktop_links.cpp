// Links of the "velmorazuda" scheme on the desktop: a second start hands its link to the game
// already running on the same data folder, which gives it to the deep-link port; a bad link is
// refused without repeating it.

#include "app/desktop/DeepLinkInbox.h"
#include "app/desktop/DesktopMain.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "model/GameDataCtx.h"
#include "support/GameState.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

int StartGame(std::vector<std::string> args, std::string& out, std::string& err) {
    args.insert(args.begin(), "velmora");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream o, e;
    int rc = VelmoraDesktopMain(static_cast<int>(argv.size()), argv.data(), o, e);
    out = o.str();
    err = e.str();
    return rc;
}

TEST(DesktopLinks, ASecondStartHandsItsLinkToTheRunningGameWithoutAWindow) {
    testsupport::ResetGameState();
    testsupport::TempDir data("velmora-links-data");
    std::vector<std::string> loaded;
    engine::SceneManager::RegisterScene("Login", [&] { loaded.push_back("Login"); });
    engine::SceneManager::RegisterScene("LevelMap", [] {});
    engine::SceneManager::LoadScene("LevelMap");
    engine::Engine::Frame();

    DeepLinkInbox running;  // the game already running on this data folder
    ASSERT_TRUE(running.Open(data.path()));
    const std::string link = "velmorazuda://?token=handed-over-42";
    std::string out, err;
    ASSERT_EQ(StartGame({link, "--data-dir", data.path().string()}, out, err), 0) << err;
    EXPECT_NE(out.find("handed to the game already running"), std::string::npos) << out;
    EXPECT_EQ((out + err).find("handed-over-42"), std::string::npos);

    EXPECT_EQ(running.Poll(), 1);
    EXPECT_EQ(GameDataCtx::ZUDAAppCallAppToken, "handed-over-42");
    engine::Engine::Frame();
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});  // no account stored: on to the login screen
    testsupport::ResetGameState();
}

TEST(DesktopLinks, AnArgumentThatIsNotAGameLinkIsRefusedWithoutRepeatingIt) {
    std::string out, err;
    EXPECT_EQ(StartGame({"https://elsewhere/?token=secret-77"}, out, err), 2);
    EXPECT_NE(err.find("not a velmorazuda:// link"), std::string::npos) << err;
    EXPECT_EQ(err.find("secret-77"), std::string::npos);
    EXPECT_EQ(StartGame({"velmorazuda://?token=secret-77", "--stage", "x.json"}, out, err), 2);
    EXPECT_EQ(err.find("secret-77"), std::string::npos);
}

}  // namespace

#pragma once

// The game's client side as a test against the reference server starts it: the process-wide
// state cleared, the packaged databases prepared in a fresh data folder, fresh preferences and
// the edition chosen; and the reference server in the test's own process on 127.0.0.1.

#include "support/GameState.h"
#include "support/TestDirs.h"

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "server/ReferenceServer.h"
#include "storage/DBCommonManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

// The data folders of the application while a case runs: "persistent" and "prefs.json" under the
// case's folder, the packaged streaming assets; the folders before come back on Close.
class GameClientFolders {
public:
    // Call through ASSERT_NO_FATAL_FAILURE: it fails the case when the databases are not ready.
    void Open(const std::filesystem::path& dir, GameConfigEnum::GameMode mode) {
        engine::Engine::Reset();
        DBCommonManager::CloseConnections();
        Log::Instance().Clear();
        GameDataCtx::ResetToStartValues();
        std::filesystem::create_directories(dir / "persistent");
        previousPersistent_ = engine::Application::persistentDataPath();
        previousStreaming_ = engine::Application::streamingAssetsPath();
        opened_ = true;
        engine::Application::SetPersistentDataPath(dir / "persistent");
        engine::Application::SetStreamingAssetsPath(VELMORA_PACKAGED_DIR);
        engine::Preferences::Open(dir / "prefs.json");
        GameConfig::SetGameMode(mode);
        DBCommonManager::InitDB();
        engine::Engine::RunUntil([] { return DBCommonManager::GetCurrentDBStatus() != DBEnum::DBStatus::NotReady; }, 5);
        ASSERT_EQ(DBCommonManager::GetCurrentDBStatus(), DBEnum::DBStatus::Ready);
    }

    void Close() {
        if (!opened_) return;
        opened_ = false;
        DBCommonManager::CloseConnections();
        engine::Preferences::Close();
        engine::Application::SetPersistentDataPath(previousPersistent_);
        engine::Application::SetStreamingAssetsPath(previousStreaming_);
    }

private:
    bool opened_ = false;
    std::filesystem::path previousPersistent_, previousStreaming_;
};

// What a case's server is started with: its store under the case's folder, a catalogue folder
// (the shipped one unless the case wrote its own), the cheapest password hashing.
inline server::ServerOptions TestServerOptions(const std::filesystem::path& dir,
                                               const std::filesystem::path& contentDir = SourceDir() / "content") {
    server::ServerOptions options;
    options.dataDir = dir / "server";
    options.contentDir = contentDir;
    options.hashCost = server::Secrets::HashCost::Minimum();
    return options;
}

// Starts a server with the options into `server` (stopping the one it held).
inline ::testing::AssertionResult StartTestServer(std::unique_ptr<server::ReferenceServer>& server,
                                                  const server::ServerOptions& options) {
    if (server) server->Stop();
    server = std::make_unique<server::ReferenceServer>(options);
    std::string error;
    if (!server->Start(&error)) return ::testing::AssertionFailure() << "the reference server did not start: " << error;
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport

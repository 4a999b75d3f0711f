#pragma once

// The game's network layer against the reference server started in the test's own process on
// 127.0.0.1: fresh preferences, the packaged databases prepared in a fresh data folder, and the
// API address pointed at the server.

#include "support/TestDirs.h"

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "server/ReferenceServer.h"
#include "storage/DBCommonManager.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

using ErrorType = AccountManager::ErrorType;

// Runs frames, with a short real pause between them, until the predicate holds or the
// wall-clock limit passes.
inline bool PumpUntil(const std::function<bool()>& done, double wallSeconds = 10.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What one wrapped account call ended with.
struct Outcome {
    int successes = 0;
    std::vector<ErrorType> failures;
    bool ended() const { return successes + static_cast<int>(failures.size()) > 0; }
    std::function<void()> ok() {
        return [this] { ++successes; };
    }
    AccountManager::OnJson okJson() {
        return [this](const nlohmann::ordered_json&) { ++successes; };
    }
    AccountManager::OnFailure fail() {
        return [this](ErrorType e) { failures.push_back(e); };
    }
};

class NetTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-net"};
    std::unique_ptr<server::ReferenceServer> server;
    APICallHandler* api = nullptr;
    AccountManager* account = nullptr;
    std::vector<std::function<void()>> popups;  // confirm buttons of the other-device popups shown

    void SetUp() override { SetUpEdition(GameConfigEnum::GameMode::LearningCenter); }

    void SetUpEdition(GameConfigEnum::GameMode mode) {
        engine::Engine::Reset();
        DBCommonManager::CloseConnections();
        Log::Instance().Clear();
        GameDataCtx::ResetToStartValues();
        std::filesystem::create_directories(dir / "persistent");
        previousPersistent_ = engine::Application::persistentDataPath();
        previousStreaming_ = engine::Application::streamingAssetsPath();
        engine::Application::SetPersistentDataPath(dir / "persistent");
        engine::Application::SetStreamingAssetsPath(VELMORA_PACKAGED_DIR);
        engine::Preferences::Open(dir / "prefs.json");
        GameConfig::SetGameMode(mode);
        DBCommonManager::InitDB();
        engine::Engine::RunUntil([] { return DBCommonManager::GetCurrentDBStatus() != DBEnum::DBStatus::NotReady; }, 5);
        ASSERT_EQ(DBCommonManager::GetCurrentDBStatus(), DBEnum::DBStatus::Ready);
        StartServer();
        AccountManager::otherDeviceLoggedInPopup = [this](std::function<void()> confirm) { popups.push_back(confirm); };
        api = engine::Singleton<APICallHandler>::Instance();
        api->SetBaseUrl(server->baseUrl() + "api/");
        account = engine::Singleton<AccountManager>::Instance();
        engine::Engine::Frame();  // both start
    }

    void TearDown() override {
        AccountManager::otherDeviceLoggedInPopup = nullptr;
        engine::Engine::Reset();
        if (server) server->Stop();
        DBCommonManager::CloseConnections();
        engine::Preferences::Close();
        engine::Application::SetPersistentDataPath(previousPersistent_);
        engine::Application::SetStreamingAssetsPath(previousStreaming_);
    }

    void StartServer(int port = 0) {
        server::ServerOptions options;
        options.dataDir = dir / "server";
        options.contentDir = testsupport::SourceDir() / "content";
        options.hashCost = server::Secrets::HashCost::Minimum();
        options.port = port;
        server = std::make_unique<server::ReferenceServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }
    void StopServer() { server->Stop(); }

    // Runs until the outcome has ended; false when it did not within the limit.
    static bool Wait(const Outcome& o, double seconds = 10.0) { return PumpUntil([&] { return o.ended(); }, seconds); }

    // Logs in a new guest and returns its token.
    std::string LogInAsGuest() {
        Outcome o;
        account->GuestLogin(o.okJson(), o.fail());
        EXPECT_TRUE(Wait(o));
        EXPECT_EQ(o.successes, 1);
        return account->Token();
    }

    // A play of a question as the stage result records it.
    static EntireTrial Play(int userId, int questionId, int stars, const std::string& difficulty = "easy") {
        nlohmann::ordered_json trials = {
            {"trialsList",
             nlohmann::ordered_json::array({{{"answer", nlohmann::ordered_json::array()},
                                             {"starCollected", stars},
                                             {"collectablesCollected", 1},
                                             {"timeSpend", 12},
                                             {"order", 1}}})}};
        return EntireTrial::Make(userId, questionId, true, trials.dump(), difficulty);
    }

    static bool Logged(const std::string& text) {
        for (const auto& record : Log::Instance().GetAllLogs())
            if (record.message.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string AllLogs() {
        std::string all;
        for (const auto& record : Log::Instance().GetAllLogs()) all += record.message + "\n";
        return all;
    }

    std::vector<int> QueueStates() {
        std::vector<int> states;
        for (const auto& row : api->entireTrialLogs()) states.push_back(row.is_sent_to_server);
        return states;
    }

private:
    std::filesystem::path previousPersistent_, previousStreaming_;
};

}  // namespace nettest

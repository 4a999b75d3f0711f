#pragma once

// The game's network layer against the reference server started in the test's own process on
// 127.0.0.1: fresh preferences, the packaged databases prepared in a fresh data folder, and the
// API address pointed at the server.

#include "support/GameClient.h"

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

using testsupport::PumpUntil;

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
        ASSERT_NO_FATAL_FAILURE(folders_.Open(dir.path(), mode));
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
        folders_.Close();
    }

    void StartServer(int port = 0) {
        server::ServerOptions options = testsupport::TestServerOptions(dir.path());
        options.port = port;
        ASSERT_TRUE(testsupport::StartTestServer(server, options));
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

    static bool Logged(const std::string& text) { return testsupport::Logged(text); }
    static std::string AllLogs() { return testsupport::AllLogs(); }
    std::vector<int> QueueStates() {
        std::vector<int> states;
        for (const auto& row : api->entireTrialLogs()) states.push_back(row.is_sent_to_server);
        return states;
    }

private:
    testsupport::GameClientFolders folders_;
};

}  // namespace nettest

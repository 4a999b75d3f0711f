#pragma once

// The start-up screens as the game loads them, against the reference server started in the
// test's own process on 127.0.0.1: fresh preferences, the packaged databases in a fresh data
// folder, the API address pointed at the server, the level map a recorder, and the store
// address recorded instead of opened.

#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/UIInputField.h"
#include "engine/UISelectable.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "platform/UrlOpener.h"
#include "scenes/Scenes.h"
#include "server/AccountStore.h"
#include "server/ReferenceServer.h"
#include "shell/TNCPanelManager.h"
#include "shell/TNCPanelView.h"
#include "storage/DBCommonManager.h"
#include "support/GameClient.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class StartupTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-startup"};
    std::unique_ptr<server::ReferenceServer> server;
    server::ServerOptions options;
    std::vector<std::string> loaded;  // the scenes after the start-up screen
    std::vector<std::string> opened;  // store addresses handed to the system

    void SetUpEdition(GameConfigEnum::GameMode mode) {
        ASSERT_NO_FATAL_FAILURE(folders_.Open(dir.path(), mode));
        options = testsupport::TestServerOptions(dir.path());
        platform::UrlOpener::SetRecorder([this](const std::string& url) { opened.push_back(url); });
        Scenes::RegisterAll();
        for (const char* name : {"LevelMap", "LearningCenterLevel"})
            engine::SceneManager::RegisterScene(name, [this, name] { loaded.push_back(name); });
        engine::Singleton<APICallHandler>::Instance();
        engine::Singleton<AccountManager>::Instance();
        engine::Engine::Frame();
    }

    void TearDown() override {
        platform::UrlOpener::SetRecorder(nullptr);
        engine::Engine::Reset();
        if (server) server->Stop();
        folders_.Close();
    }

    // Starts the server (again on the same port when it ran before, with the same store).
    void StartServer() {
        options.port = server ? server->port() : 0;
        ASSERT_TRUE(testsupport::StartTestServer(server, options));
        engine::Singleton<APICallHandler>::Instance()->SetBaseUrl(server->baseUrl() + "api/");
    }
    void StopServer() { server->Stop(); }
    // An address where nothing answers (the server was never started).
    static void PointAtNothing() { engine::Singleton<APICallHandler>::Instance()->SetBaseUrl("http://127.0.0.1:9/api/"); }

    static AccountManager& account() { return *engine::Singleton<AccountManager>::Instance(); }

    void Open(const std::string& scene) {
        engine::SceneManager::LoadScene(scene);
        engine::Engine::RunFrames(2);  // loaded at the end of the first, started in the second
    }

    static bool PumpUntil(const std::function<bool()>& done, double wallSeconds = 15.0) {
        return testsupport::PumpUntil(done, wallSeconds);
    }
    static bool Shown(const std::string& name) {
        engine::GameObject* g = engine::GameObject::Find(name);
        return g && g->activeInHierarchy();
    }
    static bool WaitShown(const std::string& name) { return PumpUntil([&] { return Shown(name); }); }
    static void Click(const std::string& name) {
        engine::GameObject* g = engine::GameObject::Find(name);
        ASSERT_NE(g, nullptr) << name;
        ASSERT_TRUE(g->activeInHierarchy()) << name;
        engine::Input::Click(g);
        engine::Engine::RunFrames(2);
    }
    static void Type(const std::string& field, const std::string& text) {
        engine::GameObject* g = engine::GameObject::Find(field);
        ASSERT_NE(g, nullptr) << field;
        g->GetComponent<engine::InputField>()->SetText(text);
    }
    static TNCPanelManager* TermsPanel() {
        for (TNCPanelManager* p : engine::GameObject::FindObjectsOfType<TNCPanelManager>(true))
            if (!p->gameObject()->isTemplate() && p->view && p->view->wholePanelObject &&
                p->view->wholePanelObject->activeInHierarchy()) return p;
        return nullptr;
    }
    // Accepts the terms as a child does: ticks the box, presses accept.
    static void AcceptTerms() {
        TNCPanelManager* panel = TermsPanel();
        ASSERT_NE(panel, nullptr);
        engine::Input::Click(panel->view->acceptToggle->gameObject());
        engine::Engine::Frame();
        engine::Input::Click(panel->view->acceptBtn->gameObject());
        engine::Engine::RunFrames(2);
    }
    bool WaitLoaded(const std::string& scene) {
        return PumpUntil([&] { return !loaded.empty() && loaded.back() == scene; });
    }
    static bool Logged(const std::string& text) { return testsupport::Logged(text); }
    static std::string AllLogs() { return testsupport::AllLogs(); }

private:
    testsupport::GameClientFolders folders_;
};

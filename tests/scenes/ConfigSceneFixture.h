#pragma once

// The configuration scene "GameConfig" as the game loads it, driven by injected clicks, with the
// desktop permission service set by each test and a content bootstrap the test decides.

#include "config/FrameworkConstant.h"
#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/UIDropdown.h"
#include "platform/Permissions.h"
#include "scenes/GameConfigSceneManager.h"
#include "scenes/Scenes.h"
#include "shell/AndroidPermissionManager.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ConfigSceneTest : public ::testing::Test {
protected:
    testsupport::TempDir data{"velmora-config-scene"};
    std::filesystem::path previousData;
    bool previousDebug = true;
    std::vector<std::string> loaded;  // scenes loaded after the configuration scene
    int bootstraps = 0;               // content bootstraps the scene ran
    bool bootstrapSucceeds = true;

    void SetUp() override {
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        platform::Permissions::Reset();
        previousData = engine::Application::persistentDataPath();
        previousDebug = engine::Application::isDebugBuild();
        engine::Application::SetPersistentDataPath(data.path());
        engine::Application::SetDebugBuild(true);
        engine::Application::SetQuitting(false);
        Scenes::RegisterAll();
        for (const char* name : {"Login", "VerifyAppData", "VerifyAppData_RYX"})
            engine::SceneManager::RegisterScene(name, [this, name] { loaded.push_back(name); });
    }

    void TearDown() override {
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        platform::Permissions::Reset();
        engine::Application::SetPersistentDataPath(previousData);
        engine::Application::SetDebugBuild(previousDebug);
        engine::Application::SetQuitting(false);
    }

    // Loads the scene; the bootstrap is the test's, set before the scene starts, unless the
    // scene's own (the packaged content of the build) is asked for.
    GameConfigSceneManager* Open(bool realBootstrap = false) {
        engine::SceneManager::LoadScene(GameConfigSceneManager::kSceneName);
        engine::Engine::Frame();  // the load happens at the end of this frame
        auto* manager = engine::GameObject::FindObjectOfType<GameConfigSceneManager>();
        EXPECT_NE(manager, nullptr);
        if (!manager) return nullptr;
        if (!realBootstrap)
            manager->contentBootstrap = [this](engine::Component&, std::function<void(bool)> done) {
            ++bootstraps;
            done(bootstrapSucceeds);
        };
        engine::Engine::RunFrames(2);
        return manager;
    }

    static engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }
    static void Click(const std::string& name) {
        engine::GameObject* g = Find(name);
        ASSERT_NE(g, nullptr) << name;
        ASSERT_TRUE(g->activeInHierarchy()) << name;
        engine::Input::Click(g);
        engine::Engine::RunFrames(3);
    }
    static bool Shown(const std::string& name) {
        engine::GameObject* g = Find(name);
        return g && g->activeInHierarchy();
    }
    // Opens a row's list and presses one of its options, as a finger would.
    static void Choose(const std::string& rowKey, int option) {
        engine::GameObject* row = Find(rowKey);
        ASSERT_NE(row, nullptr) << rowKey;
        auto* list = row->GetComponentInChildren<engine::Dropdown>();
        ASSERT_NE(list, nullptr);
        engine::Input::Click(list->gameObject());
        engine::Engine::RunFrames(2);
        engine::Transform* found = list->gameObject()->transform.Find("OptionList/Option" + std::to_string(option));
        engine::GameObject* choice = found ? found->gameObject() : nullptr;
        ASSERT_NE(choice, nullptr) << rowKey << " option " << option;
        ASSERT_TRUE(choice->activeInHierarchy());
        engine::Input::Click(choice);
        engine::Engine::RunFrames(2);
    }
    static std::vector<std::string> Captions(const GameConfigSceneManager& m) {
        std::vector<std::string> out;
        for (const auto& list : m.allDropdowns) out.push_back(list && list->captionText ? list->captionText->text : "?");
        return out;
    }
};

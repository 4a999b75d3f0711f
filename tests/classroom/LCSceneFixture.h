/*
 * Runs the level screen as a whole client in a Google Test process, with its own folders, server
 * and guest account. SetUp goes from folders to catalogue to server to login, since the login
 * needs the server's address. A test then calls Open, reads the built objects through Scene, and
 * drives them with Tap, which clicks and runs one frame. Chapters and Missions walk the object
 * tree that Open left, so they need an Open that showed chapters. TearDown empties the static
 * hooks and the stage catalogue, which outlive the fixture object.
 */
#pragma once

// The learning centre's level screen against the reference server started in the test's own
// process on 127.0.0.1. Client and server read the one shipped catalogue (the client's copy in
// the local JSON folder, as the start-up unpacks it). A guest is logged in.

#include "support/GameClient.h"

#include "classroom/LCLevelManager.h"
#include "classroom/LearningCenterLevelManager.h"
#include "classroom/LearningCenterLoginManager.h"
#include "config/FrameworkConstant.h"
#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "model/EntireTrial.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "progression/LCStageInfo.h"
#include "scenes/LearningCenterLevelSceneBuilder.h"
#include "scenes/Scenes.h"
#include "server/AccountStore.h"
#include "server/ReferenceServer.h"
#include "shell/LanguageManager.h"
#include "storage/DBCommonManager.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace lc_test {

namespace fs = std::filesystem;

using testsupport::PumpUntil;

class LCSceneTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the server and folders_ are gone before the temporary
    // directory is.
    testsupport::TempDir dir{"velmora-lc-scene"};
    // Empty until StartServer succeeds, and TearDown also runs after a SetUp that stopped early,
    // hence its null check.
    std::unique_ptr<server::ReferenceServer> server;
    AccountManager* account = nullptr;

    void SetUp() override {
        // A fatal assertion leaves just the function it stands in; this wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(folders_.Open(dir.path(), GameConfigEnum::GameMode::LearningCenter));
        // The client's copy of the shipped catalogue, as the start-up unpacks it.
        const fs::path json = dir / "persistent" / FrameworkConstant::LocalJSONFileFolderName;
        // copy_file does not create parent folders, so this has to come before it.
        fs::create_directories(json);
        fs::copy_file(testsupport::SourceDir() / "content" / "level_details" / GameDataConstant::LevelDetailsJSONFileName,
                      json / GameDataConstant::LevelDetailsJSONFileName);
        ASSERT_NO_FATAL_FAILURE(StartServer());
        Scenes::RegisterAll();
        account = engine::Singleton<AccountManager>::Instance();
        // English is chosen before a screen is built, because tests compare labels with en_US
        // names and texts such as "Level 1".
        engine::Singleton<LanguageManager>::Instance()->SetLang(LangType::English);
        engine::Engine::Frame();
        bool loggedIn = false;
        // The failure callback does nothing: a refused login leaves loggedIn false, and the
        // assertion below reports it once PumpUntil gives up.
        account->GuestLogin([&](const nlohmann::ordered_json&) { loggedIn = true; }, [](AccountManager::ErrorType) {});
        ASSERT_TRUE(PumpUntil([&] { return loggedIn; }));
    }

    void TearDown() override {
        engine::Engine::Reset();
        if (server) server->Stop();
        folders_.Close();
        // These statics are shared by the whole process; an isPlayWithFriendsAvailable left behind
        // by one test would change what the next one sees.
        AccountManager::makeLevelManager_LC = nullptr;
        LCStageCatalogue::Reset();
        LearningCenterLevelManager::enterCollaborationGame = nullptr;
        LearningCenterLevelManager::isPlayWithFriendsAvailable = nullptr;
    }

    // Port 0 lets the system pick a free port. A test that stops the server passes the old port to
    // bring it back at the same address.
    void StartServer(int port = 0) {
        server::ServerOptions options = testsupport::TestServerOptions(dir.path());
        options.port = port;
        ASSERT_TRUE(testsupport::StartTestServer(server, options));
        engine::Singleton<APICallHandler>::Instance()->SetBaseUrl(server->baseUrl() + "api/");
    }

    // Dereferences Current() unchecked, so a manager has to be installed by then.
    static LCLevelManager& Catalogue() { return *LCLevelManager::Current(); }
    static const LearningCenterLevelScene& Scene() { return LearningCenterLevelSceneBuilder::Last(); }
    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }

    // Opens the screen and runs until its chapters are shown (or the error message is).
    static bool Open() {
        // True means that something was shown, either chapters or the error message, so a test
        // that cares must check which.
        engine::SceneManager::LoadScene(LearningCenterLevelSceneBuilder::kSceneName);
        if (!PumpUntil([] { return !engine::SceneManager::IsLoadPending(); }, 5)) return false;
        // Loading the level screen can end in another scene, as a started collaborative game does;
        // there are no chapters to wait for then.
        if (ActiveScene() != LearningCenterLevelSceneBuilder::kSceneName) return false;
        return PumpUntil([] {
            const auto& s = Scene();
            return (s.chapterParent && s.chapterParent->activeInHierarchy() && s.chapterArrows[0] &&
                    s.chapterArrows[0]->transform.parent()->gameObject()->activeInHierarchy()) ||
                   (s.generalErrorMessage && s.generalErrorMessage->activeInHierarchy());
        });
    }

    // Requires a visible object but does not ask whether it is interactable, so tapping a disabled
    // button is allowed. A failed assertion here ends Tap, not the test.
    static void Tap(engine::GameObject* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy()) << button->name;
        engine::Input::Click(button);
        engine::Engine::Frame();
    }

    // The chapter cards in order, and the missions of one.
    static std::vector<engine::GameObject*> Chapters() {
        std::vector<engine::GameObject*> out;
        for (int i = 0; i < Scene().chapterParent->transform.childCount(); ++i) {
            engine::GameObject* card = Scene().chapterParent->transform.GetChild(i)->gameObject();
            // A prefix test: rfind from position 0 can match at the start alone, which skips the
            // parent's other children.
            if (card->name.rfind("Chapter", 0) == 0) out.push_back(card);
        }
        // Sorts by the number after the seven letters of "Chapter": as text, Chapter10 would come
        // before Chapter2.
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return std::stoi(a->name.substr(7)) < std::stoi(b->name.substr(7)); });
        return out;
    }
    static std::vector<engine::GameObject*> Missions(engine::GameObject* chapter) {
        std::vector<engine::GameObject*> out;
        engine::Transform* container = chapter->transform.Find("MissionContainer");
        // A card without a MissionContainer gives an empty list, because the loop condition checks
        // the pointer first.
        for (int i = 0; container && i < container->childCount(); ++i) out.push_back(container->GetChild(i)->gameObject());
        return out;
    }

    static bool Logged(const std::string& text) { return testsupport::Logged(text); }
    static std::string AllLogs() { return testsupport::AllLogs(); }
    // Whether an active label anywhere shows the word of the key.
    static bool ShowsWord(const std::string& key) {
        const std::string word = engine::Singleton<LanguageManager>::Instance()->GetWord(key);
        for (auto* label : engine::GameObject::FindObjectsOfType<engine::Label>())
            if (label->text == word && label->gameObject()->activeInHierarchy()) return true;
        return false;
    }

    static bool ShowsText(const std::string& text) {
        for (auto* label : engine::GameObject::FindObjectsOfType<engine::Label>())
            if (label->text == text && label->gameObject()->activeInHierarchy()) return true;
        return false;
    }

    // A play of one trial in which just the stars vary; the trials travel inside the record as
    // JSON text.
    static EntireTrial Win(int userId, int questionId, int stars) {
        nlohmann::ordered_json trials = {
            {"trialsList", nlohmann::ordered_json::array({{{"answer", nlohmann::ordered_json::array()},
                                                           {"starCollected", stars},
                                                           {"collectablesCollected", 1},
                                                           {"timeSpend", 12},
                                                           {"order", 1}}})}};
        return EntireTrial::Make(userId, questionId, true, trials.dump(), "easy");
    }

private:
    testsupport::GameClientFolders folders_;
};

}  // namespace lc_test

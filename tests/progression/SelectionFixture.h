/*
 * Gives each test a private server, a logged-in account and registered scenes, so that screens can
 * be driven as a player would. SetUp writes the catalogue to a temporary folder, starts the server
 * on it, points the game's addresses at that server and only then logs in. Tests go on from there
 * with Load and Tap, and wait with PumpUntil for whatever arrives later. A test that replaces the
 * server has to call SetBaseUrls again before the game talks to it. TearDown resets the engine
 * before it stops the server and closes the folders.
 */
#pragma once

// The level and chapter screens against the reference server started in the test's own
// process on 127.0.0.1, serving a catalogue made for the case: level 1 has one chapter of nine
// questions (more than a page has buttons), level 2 has nine chapters of two questions each.
// A guest is logged in; the game's scenes are registered.

#include "support/GameClient.h"

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "scenes/Scenes.h"
#include "server/ReferenceServer.h"
#include "shell/LanguageManager.h"
#include "storage/DBCommonManager.h"
#include "telemetry/Log.h"
#include "telemetry/PLLogManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace selection_test {

namespace fs = std::filesystem;

constexpr int kOneChapterLevel = 1;
constexpr int kNineChapterLevel = 2;
// Tests use these counts for their expectations as well: the whole catalogue has 9 + 2 * 9 = 27
// questions.
constexpr int kQuestionsInOneChapter = 9;
constexpr int kChapters = 9;

using testsupport::PumpUntil;

// The prefix tells a test which language a screen shows: "Lone moon" stays as it is for en_US and
// becomes "es Lone moon" for es_MX.
inline nlohmann::ordered_json InEveryLanguage(const std::string& english) {
    return {{"en_US", english}, {"es_MX", "es " + english}, {"zh_CN", "sc " + english},
            {"zh_HK", "tc " + english}, {"th_TH", "th " + english}};
}

// The catalogue of the cases; question 1001 is the first content stage (won by N,N,C,E,E),
// and its objective has five characters.
inline void WriteCatalogue(const fs::path& dir) {
    const fs::path source = testsupport::SourceDir() / "content";
    // Also creates dir itself, which must exist before the copies below.
    fs::create_directories(dir / "level_details");
    fs::copy(source / "tncpp", dir / "tncpp", fs::copy_options::recursive);
    const std::vector<std::string> stageFiles = {"stage_01_first_steps.json", "stage_02_mind_the_crack.json",
                                                 "stage_03_up_the_steps.json"};
    for (const auto& file : stageFiles) fs::copy_file(source / file, dir / file);
    std::string sources;
    int next = 0;
    // Builds one question and adds its "id||file" line to sources. The counter runs on across both
    // levels, so the three stage files are dealt out in turn: 1001, 1002 and 1003 get the first,
    // second and third, 1004 the first again, and 2011, the tenth question, also the first.
    auto question = [&](int id, const std::string& order, nlohmann::ordered_json info) {
        sources += std::to_string(id) + "||" + stageFiles[static_cast<size_t>(next++ % 3)] + "\n";
        return nlohmann::ordered_json{{"id", id}, {"order", order}, {"showTutorial", false},
                                      {"fileName", "question_" + std::to_string(id) + ".json"}, {"info", info}};
    };
    auto briefing = [](const std::string& objective, const std::string& image, const std::string& text) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        // Without an image and a text the list stays an empty array, as for the "Go" questions.
        // With only one of them the entry is written and the other is an empty string, as for
        // question 1002.
        if (!image.empty() || !text.empty())
            entries.push_back({{"image", {{"en_US", image}, {"es_MX", image}, {"zh_CN", image}, {"zh_HK", image}, {"th_TH", image}}},
                               {"text", InEveryLanguage(text)}});
        return nlohmann::ordered_json{{"objective", InEveryLanguage(objective)}, {"imagesAndText", entries}};
    };
    nlohmann::ordered_json one = nlohmann::ordered_json::array();
    for (int q = 1; q <= kQuestionsInOneChapter; ++q) {
        nlohmann::ordered_json info = q == 1   ? briefing("Hello", "/images/question_1001.png", "First steps")
                                      : q == 2 ? briefing("Mind the crack", "", "Only a text")
                                               : briefing("Go", "", "");
        one.push_back(question(1000 + q, std::to_string(q), info));
    }
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    // The only chapter holds questions 1001 to 1009 at three stars each, so totalStars is 27.
    levels.push_back({{"id", kOneChapterLevel},
                      {"order", 1},
                      {"levelName", InEveryLanguage("Lone moon")},
                      {"stages", {{{"id", 101}, {"name", "1"}, {"order", 1},
                                   {"learningObjective", InEveryLanguage("Only chapter")},
                                   {"totalStars", 3 * kQuestionsInOneChapter}, {"questions", one}}}}});
    nlohmann::ordered_json nine = nlohmann::ordered_json::array();
    for (int c = 1; c <= kChapters; ++c) {
        nlohmann::ordered_json questions = nlohmann::ordered_json::array();
        // The ids carry the chapter: chapter 1 has 2011 and 2012, chapter 9 has 2091 and 2092.
        // With two questions a chapter the steps of ten cannot collide.
        for (int q = 1; q <= 2; ++q) questions.push_back(question(2000 + 10 * c + q, std::to_string(q), briefing("Go", "", "")));
        nine.push_back({{"id", 200 + c}, {"name", std::to_string(c)}, {"order", c},
                        {"learningObjective", InEveryLanguage("Chapter " + std::to_string(c))},
                        {"totalStars", 6}, {"questions", questions}});
    }
    levels.push_back({{"id", kNineChapterLevel}, {"order", 2}, {"levelName", InEveryLanguage("Big planet")},
                      {"stages", nine}});
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // server is started on it.
    std::ofstream(dir / "level_details" / "levelstage.json") << nlohmann::ordered_json{{"levels", levels}}.dump(2);
    std::ofstream(dir / "level_details" / "question_sources.txt") << sources;
}

class SelectionTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-levels"};
    std::unique_ptr<server::ReferenceServer> server;
    AccountManager* account = nullptr;
    std::string developerCredential;  // the server's; empty: the developer list is not offered

    // The order matters: the server needs the catalogue, the addresses need the running server,
    // and the login needs the addresses. ASSERT_NO_FATAL_FAILURE is required because an ASSERT
    // inside a helper leaves only that helper.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(folders_.Open(dir.path(), GameConfigEnum::GameMode::ZUDA));
        WriteCatalogue(dir / "content");
        ASSERT_NO_FATAL_FAILURE(StartServer());
        SetBaseUrls();
        account = engine::Singleton<AccountManager>::Instance();
        engine::Singleton<LanguageManager>::Instance()->SetLang(LangType::English);
        engine::Engine::Frame();
        bool loggedIn = false;
        // The failure callback does nothing; a failed login shows as the wait below running out.
        account->GuestLogin([&](const nlohmann::ordered_json&) { loggedIn = true; }, [](AccountManager::ErrorType) {});
        ASSERT_TRUE(PumpUntil([&] { return loggedIn; }));
        Scenes::RegisterAll();
    }

    void TearDown() override {
        engine::Engine::Reset();
        // TearDown runs even when SetUp stopped early, so there may be no server yet.
        if (server) server->Stop();
        folders_.Close();
    }

    // Copies developerCredential into the options, so a changed credential takes effect only with
    // a newly started server.
    void StartServer(int port = 0) {
        server::ServerOptions options = testsupport::TestServerOptions(dir.path(), dir / "content");
        options.port = port;
        options.developerCredential = developerCredential;
        ASSERT_TRUE(testsupport::StartTestServer(server, options));
    }

    // The game's addresses of the server: the API's, and the root one (as the environments give
    // it, without the last "/") that pictures are fetched from.
    void SetBaseUrls() {
        std::string root = server->baseUrl();
        // "api/" is appended without a separator, so the closing "/" may be removed only after
        // this line.
        engine::Singleton<APICallHandler>::Instance()->SetBaseUrl(root + "api/");
        if (!root.empty() && root.back() == '/') root.pop_back();
        GameConfig::SetBaseURL(root);
    }

    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }

    // Loads a scene and runs until it is the active one.
    static bool Load(const std::string& name) {
        engine::SceneManager::LoadScene(name);
        // Returns false when the scene is not active within the limit, so callers should assert
        // the result.
        return PumpUntil([&] { return ActiveScene() == name; }, 5);
    }

    // A finger tap on a button, handled in the next frame.
    static void Tap(engine::GameObject* button) {
        // A failed ASSERT here ends only Tap; the calling test is marked as failed but runs on.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy()) << button->name;
        engine::Input::Click(button);
        engine::Engine::Frame();
    }

    static bool Logged(const std::string& text) { return testsupport::Logged(text); }
    std::vector<std::string> Trackers() const {
        std::vector<std::string> names;
        // Without a logger the list is empty, which looks the same as nothing having been logged.
        if (auto* log = engine::Singleton<PLLogManager>::Instance())
            for (const auto& e : log->loggedEvents()) names.push_back(e.name);
        return names;
    }

private:
    testsupport::GameClientFolders folders_;
};

}  // namespace selection_test

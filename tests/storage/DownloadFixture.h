#pragma once

// The content update against the reference server on 127.0.0.1: a catalogue made by the test
// (a small stage 10 and a large stage 20, whose package takes many frames to arrive, and the
// repository's terms), the server's version answer, and the update run to its end.

#include "StorageFixture.h"

#include "engine/Singleton.h"
#include "platform/HttpClient.h"
#include "server/ReferenceServer.h"
#include "storage/AssetChecksumTable.h"
#include "storage/DownloadAssetManager.h"
#include "storage/DownloadHandler.h"
#include "storage/GameUtil.h"
#include "telemetry/Log.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include <csignal>
#include <sys/resource.h>

namespace storagetest {

// Text of 0.9 MB (a stage file may not be larger than 1 MB) that deflate cannot shrink much (a repeat lies far beyond its window).
inline const std::string& RandomMegabyte() {
    static const std::string text = [] {
        std::mt19937 random(7);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string s(900000, 'x');
        for (char& c : s) c = alphabet[random() % 64];
        return s;
    }();
    return text;
}

// Stage 10 holds question 101; stage 20 holds questions 201.. with 0.9 MB each.
inline void MakeContent(const std::filesystem::path& content, const std::string& question101Text, int largeQuestions,
                        const std::string& variant) {
    namespace fs = std::filesystem;
    fs::create_directories(content / "level_details");
    fs::copy(testsupport::SourceDir() / "content" / "tncpp", content / "tncpp", fs::copy_options::recursive);
    std::ofstream sources(content / "level_details" / "question_sources.txt");
    auto question = [&](int id, const std::string& text) {
        std::string name = "stage_q" + std::to_string(id) + ".json";
        std::ofstream(content / name) << text;
        sources << id << "||" << name << "\n";
        return nlohmann::ordered_json{{"id", id}, {"order", std::to_string(id % 100)}, {"fileName", "question_" + std::to_string(id) + ".json"}};
    };
    nlohmann::ordered_json small = nlohmann::ordered_json::array({question(101, question101Text)});
    nlohmann::ordered_json large = nlohmann::ordered_json::array();
    for (int i = 0; i < largeQuestions; ++i)
        large.push_back(question(201 + i, nlohmann::ordered_json{{"players", nlohmann::ordered_json::array()}, {"n", i}, {"v", variant}, {"padding", RandomMegabyte()}}.dump()));
    nlohmann::ordered_json catalogue = {
        {"levels", {{{"id", 1}, {"order", 1}, {"stages", {{{"id", 10}, {"questions", small}}, {{"id", 20}, {"questions", large}}}}}}}};
    std::ofstream(content / "level_details" / "levelstage.json") << catalogue.dump();
}

class DownloadTest : public StorageTest {
protected:
    using Json = nlohmann::ordered_json;
    testsupport::TempDir serverDir{"velmora-download-server"};

    void SetUp() override {
        StorageTest::SetUp();
        ASSERT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
        platform::HttpClient::Shared().SetLogSink([](const std::string&, bool) {});
        auto* holder = engine::GameObject::Create("DownloadAssetManager");
        manager = holder->AddComponent<DownloadAssetManager>();
    }
    void TearDown() override {
        if (server) server->Stop();
        StorageTest::TearDown();
    }

    // (Re)starts the server over a catalogue whose question 101 reads `question101Text`.
    void StartServer(const std::string& question101Text = R"({"v":1})", int largeQuestions = 2, const std::string& variant = "1") {
        if (server) server->Stop();
        std::filesystem::remove_all(serverDir / "content");
        MakeContent(serverDir / "content", question101Text, largeQuestions, variant);
        server::ServerOptions options;
        options.dataDir = serverDir / "data";
        options.contentDir = serverDir / "content";
        options.hashCost = server::Secrets::HashCost::Minimum();
        server = std::make_unique<server::ReferenceServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }
    std::filesystem::path PackageFile(const std::string& name) const { return server->PackageFile(name); }

    // The "content" member of the server's version answer.
    Json Content() {
        httplib::Client client("127.0.0.1", server->port());
        auto r = client.Post("/api/version", httplib::Params{{"appVersion", "1.0.0"}});
        EXPECT_TRUE(r);
        if (!r) return Json();
        return Json::parse(r->body)["result"]["content"];
    }

    // Runs frames (a real pause between them so the server's bytes arrive) until the update
    // reports; its result, or none after 30 s.
    std::optional<bool> RunUpdate(const std::function<void()>& eachFrame = nullptr) {
        std::optional<bool> result;
        manager->UpdateNeedUpdateItems([&](bool ok) { result = ok; });
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!result && std::chrono::steady_clock::now() < end) {
            engine::Engine::Frame();
            if (eachFrame) eachFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }

    std::optional<std::string> Recorded(DownloadEnum::DownloadAssetType type, std::optional<std::string> info = std::nullopt) {
        return AssetChecksumTable::GetAssetChecksum(type, info);
    }
    int AssetRows() {
        return static_cast<int>(DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)->Query("SELECT * FROM asset_checksum;").size());
    }
    std::filesystem::path JsonFolder() const { return persistent / "JSON"; }
    static std::string Read(const std::filesystem::path& file) { return platform::Files::ReadText(file).value_or(""); }
    // Every file under the writable folder except the databases, with its bytes.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(persistent))
            if (e.is_regular_file() && e.path().extension() != ".db" && e.path().filename().string().find(".db-") == std::string::npos)
                out[std::filesystem::relative(e.path(), persistent).string()] = Read(e.path());
        return out;
    }
    std::string AllAssetRows() {
        std::string out;
        for (auto& row : DBCommonManager::GetSqlDB(DBEnum::DBType::GameDB)->Query("SELECT * FROM asset_checksum ORDER BY id;")) {
            for (const auto& [k, v] : row) out += k + "=" + (v.isNull() ? "NULL" : v.ToString()) + " ";
            out += "\n";
        }
        return out;
    }
    static bool Logged(const std::string& text) {
        for (const auto& m : Log::Instance().GetAllLogs())
            if (m.message.find(text) != std::string::npos) return true;
        return false;
    }
    Quorvane::Networking::DownloadHandler* Handler() { return engine::Singleton<GameUtil>::Instance()->downloadHandlerInstance(); }

    std::unique_ptr<server::ReferenceServer> server;
    DownloadAssetManager* manager = nullptr;
};

}  // namespace storagetest

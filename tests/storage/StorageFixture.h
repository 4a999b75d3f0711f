#pragma once

// A start of the game in a fresh folder: the packaged content the build made, copied into the
// test's own "streaming" folder (so that a test may break it), an empty writable folder, and
// preferences of its own.

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "platform/Files.h"
#include "platform/SqliteDatabase.h"
#include "storage/DBCommonManager.h"
#include "storage/StreamingAssetsHandler.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace storagetest {

inline std::filesystem::path PackagedDir() { return VELMORA_PACKAGED_DIR; }

inline bool ErrorLogged(const std::string& text) {
    for (const auto& [type, message] : engine::Debug::History())
        if (type == engine::LogType::Error && message.find(text) != std::string::npos) return true;
    return false;
}

// Column name, type, not-null, default and key of every column, and the columns of every
// index, table by table: two databases with equal shapes have equal schemas.
inline std::map<std::string, std::string> SchemaOf(platform::SqliteDatabase& db) {
    std::map<std::string, std::string> out;
    auto tables = db.Query("SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name;");
    for (auto& t : tables) {
        const std::string name = t["name"].ToString();
        std::string shape = t["type"].ToString() + " on " + t["tbl_name"].ToString() + ":";
        const std::string pragma = t["type"].ToString() == "table" ? "table_info" : "index_info";
        for (auto& c : db.Query("SELECT * FROM pragma_" + pragma + "(?);", {name})) {
            for (const auto& [k, v] : c) shape += " " + k + "=" + (v.isNull() ? "NULL" : v.ToString());
            shape += ";";
        }
        out[name] = shape;
    }
    return out;
}

class StorageTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-storage"};
    std::filesystem::path persistent = dir / "persistent";
    std::filesystem::path streaming = dir / "streaming";

    void SetUp() override {
        engine::Engine::Reset();
        DBCommonManager::CloseConnections();
        engine::Debug::ClearHistory();
        std::filesystem::create_directories(persistent);
        std::filesystem::copy(PackagedDir(), streaming, std::filesystem::copy_options::recursive);
        previousPersistent_ = engine::Application::persistentDataPath();
        previousStreaming_ = engine::Application::streamingAssetsPath();
        engine::Application::SetPersistentDataPath(persistent);
        engine::Application::SetStreamingAssetsPath(streaming);
        engine::Preferences::Open(dir / "prefs.json");
        GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
    }
    void TearDown() override {
        engine::Engine::Reset();
        DBCommonManager::CloseConnections();
        engine::Preferences::Close();
        engine::Application::SetPersistentDataPath(previousPersistent_);
        engine::Application::SetStreamingAssetsPath(previousStreaming_);
    }

    // Runs the databases' preparation to its end; the status it ended with.
    DBEnum::DBStatus PrepareDatabases() {
        DBCommonManager::InitDB();
        engine::Engine::RunUntil([] { return DBCommonManager::GetCurrentDBStatus() != DBEnum::DBStatus::NotReady; }, 5);
        return DBCommonManager::GetCurrentDBStatus();
    }

    // Runs the whole bootstrap as the configuration scene does; its report, or none.
    std::optional<bool> Bootstrap() {
        auto* holder = engine::GameObject::Create("StreamingAssets");
        auto* handler = holder->AddComponent<StreamingAssetsHandler>();
        std::optional<bool> result;
        handler->HandleStreamingAssets([&result](bool ok) { result = ok; });
        engine::Engine::RunUntil([&] { return result.has_value(); }, 10);
        engine::GameObject::Destroy(holder);
        engine::Engine::Frame();
        return result;
    }

    // A working game database built from a schema of content/db at a given version.
    void MakeGameDB(const std::string& schemaFile, int version) {
        platform::SqliteDatabase db(persistent / "coding.db");
        db.ExecuteScript(platform::Files::ReadText(testsupport::SourceDir() / "content/db" / schemaFile).value());
        db.SetUserVersion(version);
    }

    static int VersionOf(const std::filesystem::path& file) {
        platform::SqliteDatabase db(file, platform::SqliteDatabase::Mode::ReadOnly);
        return db.UserVersion();
    }

private:
    std::filesystem::path previousPersistent_, previousStreaming_;
};

}  // namespace storagetest

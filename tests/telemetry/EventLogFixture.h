#pragma once

// The event log over a real "PLLog.db" prepared by the game's database start-up in a fresh
// folder, and the reference server on 127.0.0.1 as its event-log server.

#include "platform/HttpTestServer.h"
#include "storage/StorageFixture.h"

#include "engine/Singleton.h"
#include "platform/HttpClient.h"
#include "server/ReferenceServer.h"
#include "telemetry/DataContent.h"
#include "telemetry/Log.h"
#include "telemetry/PLLog.h"
#include "telemetry/PLLogManager.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class EventLogTest : public storagetest::StorageTest {
protected:
    void SetUp() override {
        storagetest::StorageTest::SetUp();
        Log::Instance().Clear();
        ASSERT_EQ(PrepareDatabases(), DBEnum::DBStatus::Ready);
        server::ServerOptions options;
        options.dataDir = serverData.path();
        options.contentDir = testsupport::SourceDir() / "content";
        options.hashCost = server::Secrets::HashCost::Minimum();
        reference = std::make_unique<server::ReferenceServer>(options);
        std::string error;
        ASSERT_TRUE(reference->Start(&error)) << error;
        GameConfig::SetPLLogURL(reference->baseUrl().substr(0, reference->baseUrl().size() - 1));
        manager = engine::Singleton<PLLogManager>::Instance();
    }
    void TearDown() override {
        platform::HttpClient::Shared().DropAll();
        reference->Stop();
        storagetest::StorageTest::TearDown();
    }

    std::string PixelUrl() const { return reference->baseUrl() + "api/v1/pixel"; }
    PLLog& EventLog() { return *engine::Singleton<PLLog>::Instance(); }
    void Init(int frequency, const std::string& url) { manager->initWithUserInfo("com.velmora.test", "1.2.3", "", "", frequency, url); }

    // The rows of "DB_Logger", in row order.
    std::vector<platform::SqliteRow> Rows() {
        platform::SqliteDatabase db(persistent / "PLLog.db", platform::SqliteDatabase::Mode::ReadOnly);
        return db.Query("SELECT * FROM DB_Logger ORDER BY id;");
    }
    // What the event-log server stored, in the order it came.
    std::vector<nlohmann::json> Received() {
        platform::SqliteDatabase db(serverData / "events.db", platform::SqliteDatabase::Mode::ReadOnly);
        std::vector<nlohmann::json> out;
        for (auto& row : db.Query("SELECT content_json FROM micro_behaviour ORDER BY id;"))
            out.push_back(nlohmann::json::parse(row["content_json"].ToString()));
        return out;
    }
    // The "Label" of each event the server stored.
    std::vector<std::string> ReceivedLabels() {
        std::vector<std::string> labels;
        for (const auto& r : Received()) labels.push_back(r["body"]["data"].value("Label", ""));
        return labels;
    }
    bool WaitUploadDone() {
        return testsupport::PumpUntil([this] { return !EventLog().isUploading(); });
    }
    // A screen event with its number as label: one row each, easy to tell apart.
    void Post(int n) { manager->LogEvent("tap_mission", "n", std::to_string(n)); }
    static std::string NumberLabel(int n) { return "{\"n\":\"" + std::to_string(n) + "\"}"; }

    bool LogHas(const std::string& text) {
        for (const auto& m : Log::Instance().GetAllLogs())
            if (m.message.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::TempDir serverData{"velmora-eventlog-server"};
    std::unique_ptr<server::ReferenceServer> reference;
    PLLogManager* manager = nullptr;
};

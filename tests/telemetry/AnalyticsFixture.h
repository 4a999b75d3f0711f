#pragma once

// The analytics service over its real sinks: JSON-lines files in a fresh data folder, or an HTTP
// server on 127.0.0.1.

#include "LogFixture.h"
#include "platform/HttpTestServer.h"

#include "config/GameConfig.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "platform/HttpClient.h"
#include "platform/SqliteDatabase.h"
#include "server/ReferenceServer.h"
#include "telemetry/FileAnalyticsSink.h"
#include "telemetry/FirebaseServices.h"
#include "telemetry/PLLogManager.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

class AnalyticsTest : public LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType::Firebase);
    }
    void TearDown() override {
        platform::HttpClient::Shared().DropAll();
        FirebaseServices::SetSinkFactory(nullptr);
        FirebaseServices::SetAndroidAPILevelSource(nullptr);
        LogTest::TearDown();  // the engine's reset ends the service, and with it its status
    }

    // The JSON lines of a file of the data folder, in order; none when it is not there.
    std::vector<nlohmann::ordered_json> Lines(const std::string& name) const {
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(data / name);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }
    std::vector<nlohmann::ordered_json> Events() const { return Lines(FileAnalyticsSink::EventsFileName); }
    std::vector<nlohmann::ordered_json> Crashes() const { return Lines(FileAnalyticsSink::CrashFileName); }

    // "name {params}" of each event line (user properties left out).
    std::vector<std::string> EventTexts() const {
        std::vector<std::string> out;
        for (const auto& e : Events())
            if (e.contains("event")) out.push_back(e["event"].get<std::string>() + " " + e["params"].dump());
        return out;
    }

    static FirebaseServices::Status Now() { return FirebaseServices::CurrentStatus(); }
    static bool WaitStartOver() {
        return testsupport::PumpUntil([] { return Now() != FirebaseServices::Status::Starting; });
    }
    bool LogHas(const std::string& text) const {
        for (const auto& m : Log::Instance().GetAllLogs())
            if (m.message.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::PersistentDataDir data{"velmora-analytics"};
};

#pragma once

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "shell/GameSetting.h"
#include "shell/LanguageManager.h"
#include "support/TestDirs.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace shelltest {

using testsupport::SourceDir;
std::filesystem::path ShippedResources();

// A resources folder of its own, removed with the fixture.
class TempResources {
public:
    const std::filesystem::path& path() const { return dir_.path(); }
    void Write(const std::string& relative, const std::string& content) const;

private:
    testsupport::TempDir dir_{"velmora-shell"};
};

// A language table with these Key/String pairs.
std::string Table(const std::vector<std::pair<std::string, std::string>>& words);

// The records of the in-memory log whose message contains the text.
std::vector<LogMessage> LogsContaining(const std::string& text);
// Whether the engine console received a message of that type containing the text.
bool ConsoleHas(engine::LogType type, const std::string& text);

}  // namespace shelltest

// Every case starts with an empty world, empty preferences and log, no language listeners, the
// shipped resources, a device set to English and the given edition.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The manager, created now (loading the tables of the current resources folder).
    static LanguageManager* Manager() { return engine::Singleton<LanguageManager>::Instance(); }
    static void Edition(GameConfigEnum::GameMode mode) { GameConfig::SetGameMode(mode); }
};

/*
 * Gives the shell tests a common starting state, file and XML builders, and searches over the app
 * log and the engine console. Set-up and tear-down both go through resetAll, so a case that stops
 * halfway still has its state cleared. Set-up then picks the Kestrin edition, which a test may
 * override.
 */
#include "ShellFixture.h"

#include "support/EngineState.h"

#include <fstream>

namespace shelltest {

std::filesystem::path ShippedResources() { return SourceDir() / "assets" / "resources"; }

void TempResources::Write(const std::string& relative, const std::string& content) const {
    auto file = dir_ / relative;
    // An ofstream does not create missing folders, so a nested relative path needs them made
    // first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string Table(const std::vector<std::pair<std::string, std::string>>& words) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Data>\n";
    // Words go in unescaped, so callers pass text already fit for an XML attribute.
    for (const auto& [key, text] : words) xml += "  <D Key=\"" + key + "\" String=\"" + text + "\" />\n";
    return xml + "</Data>\n";
}

std::vector<LogMessage> LogsContaining(const std::string& text) {
    std::vector<LogMessage> found;
    for (const LogMessage& m : Log::Instance().GetAllLogs())
        if (m.message.find(text) != std::string::npos) found.push_back(m);
    return found;
}

bool ConsoleHas(engine::LogType type, const std::string& text) {
    for (const auto& [t, message] : engine::Debug::History())
        if (t == type && message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace shelltest

namespace {
void resetAll() {
    testsupport::ResetEngineState();
    Log::Instance().Clear();
    LanguageManager::onLangChangeEvent.Clear();
    engine::Application::SetResourcesPath(shelltest::ShippedResources());
    GameSetting::SetSystemLanguage("en_US");
}
}  // namespace

void ShellTest::SetUp() {
    resetAll();
    Edition(GameConfigEnum::GameMode::Kestrin);
}

void ShellTest::TearDown() {
    resetAll();
    // Must follow resetAll, which sets en_US again.
    GameSetting::SetSystemLanguage(std::nullopt);
}

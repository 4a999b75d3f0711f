#include "ConfigTestSupport.h"

#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

#include <cstdlib>
#include <fstream>

namespace configtest {

std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("VELMORA_SOURCE_DIR"); dir && *dir) return dir;
    return VELMORA_SOURCE_DIR;
}

std::filesystem::path ShippedEnvironmentsFile() {
    return SourceDir() / "assets" / "resources" / "Config" / "environments.json";
}

const std::filesystem::path& ProcessDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-config-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        return std::filesystem::path(pattern);
    }();
    return dir;
}

std::filesystem::path PersistentDir() { return ProcessDir() / "persistent"; }
std::filesystem::path StreamingDir() { return ProcessDir() / "streaming"; }

bool ErrorLogged(const std::string& text) {
    for (const auto& [type, message] : engine::Debug::History()) {
        if (type == engine::LogType::Error && message.find(text) != std::string::npos) return true;
    }
    return false;
}

void WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

namespace {
// Stands in for the configuration step of a start: folders chosen, configuration stored,
// and only then the shared constants used for the first time.
class StartUp : public ::testing::Environment {
public:
    void SetUp() override {
        using engine::Application;
        Application::SetResourcesPath(SourceDir() / "assets" / "resources");
        Application::SetPersistentDataPath(PersistentDir());
        Application::SetStreamingAssetsPath(StreamingDir());
        engine::Preferences::Open(ProcessDir() / "startup-prefs.json");
        engine::Preferences::SetString("QV_BASE_URL", kFirstBaseURL);
        engine::Preferences::SetString("QV_PLLOG_URL", kFirstPLLogURL);
        (void)GameDataConstant::APIBaseURL();
        engine::Preferences::Close();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(ProcessDir(), ec);
    }
};
[[maybe_unused]] auto* const startUp = ::testing::AddGlobalTestEnvironment(new StartUp);
}  // namespace

}  // namespace configtest

void ConfigTest::SetUp() {
    engine::Engine::Reset();
    engine::Debug::ClearHistory();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    prefsFile = configtest::ProcessDir() / "prefs" / (std::string(info->test_suite_name()) + "." + info->name() + ".json");
    std::error_code ec;
    std::filesystem::remove(prefsFile, ec);
    engine::Preferences::Open(prefsFile);
}

void ConfigTest::TearDown() {
    engine::Preferences::Close();
    engine::Engine::Reset();
}

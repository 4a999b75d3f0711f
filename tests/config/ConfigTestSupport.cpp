/*
 * Gives the configuration tests their folders, a log search, a file writer and a two-level set-up.
 * Once per process, before the first test, the start-up environment chooses the folders, stores
 * the URLs and makes the first use of the shared constants. After that, each test opens a
 * preferences file of its own, under the one temporary folder they all share.
 */
#include "ConfigTestSupport.h"

#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "support/EngineState.h"

#include <fstream>

namespace configtest {

std::filesystem::path ShippedEnvironmentsFile() {
    return SourceDir() / "assets" / "resources" / "Config" / "environments.json";
}

// The folder is made on the first call and then kept for the whole process, so every path built
// from it agrees.
const std::filesystem::path& ProcessDir() {
    static const testsupport::TempDir dir("velmora-config");
    return dir.path();
}

std::filesystem::path PersistentDir() { return ProcessDir() / "persistent"; }
std::filesystem::path StreamingDir() { return ProcessDir() / "streaming"; }

bool ErrorLogged(const std::string& text) {
    for (const auto& [type, message] : engine::Debug::History()) {
        if (type == engine::LogType::Error && message.find(text) != std::string::npos) return true;
    }
    return false;
}

// Missing parent folders are created first, since opening a stream does not create them. Binary
// mode keeps line ends exactly as given, and old content is replaced.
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
};
// Initialising this variable registers the environment before main runs the tests. GoogleTest owns
// the object from then on, so it must not be deleted here.
[[maybe_unused]] auto* const startUp = ::testing::AddGlobalTestEnvironment(new StartUp);
}  // namespace

}  // namespace configtest

void ConfigTest::SetUp() {
    testsupport::ResetEngineState();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together give each test its own file. Removing it first means a repeated
    // run in the same process starts without stored values.
    prefsFile = configtest::ProcessDir() / "prefs" / (std::string(info->test_suite_name()) + "." + info->name() + ".json");
    std::error_code ec;
    std::filesystem::remove(prefsFile, ec);
    engine::Preferences::Open(prefsFile);
}

void ConfigTest::TearDown() {
    engine::Preferences::Close();
    testsupport::ResetEngineState();
}

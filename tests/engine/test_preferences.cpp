#include "EngineFixture.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"

#include <filesystem>
#include <fstream>
#include <limits>

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct PreferencesTest : EngineTest {
    fs::path dir;
    fs::path file;
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() /
              ("velmora-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override {
        Preferences::Close();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    static int warningsMentioning(const std::string& word) {
        int n = 0;
        for (auto& [t, m] : Debug::History())
            if (t == LogType::Warning && m.find(word) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(PreferencesTest, ValuesSurviveReopeningAndKeepTheirKinds) {
    Preferences::Open(file);
    Preferences::SetString("USER_TOKEN", "a\"b\\c");
    Preferences::SetInt("SETTING_LANG", 3);
    Preferences::SetFloat("volume", 0.25f);
    Engine::RunFrames(1);  // flushed at the end of the frame
    EXPECT_FALSE(Preferences::IsDirty());
    Preferences::Close();
    EXPECT_EQ(Preferences::GetString("USER_TOKEN"), "");

    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetString("USER_TOKEN"), "a\"b\\c");
    EXPECT_EQ(Preferences::GetInt("SETTING_LANG"), 3);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("volume"), 0.25f);
    // A key read as another kind gives the default.
    EXPECT_EQ(Preferences::GetInt("USER_TOKEN", -7), -7);
    EXPECT_EQ(Preferences::GetString("missing", "dflt"), "dflt");

    Preferences::DeleteAll();
    Preferences::Save();
    Preferences::Close();
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::HasKey("SETTING_LANG"));
}

TEST_F(PreferencesTest, ACrashMidWriteLeavesTheLastCompleteFile) {
    Preferences::Open(file);
    Preferences::SetString("QV_BASE_URL", "http://127.0.0.1:8765");
    Preferences::Save();
    Preferences::Close();
    // A crash while writing leaves only a torn temporary file beside the real one.
    write(fs::path(file.string() + ".tmp"), "{\"QV_BASE_URL\":{\"t\":\"s\",\"v\":\"http://ev");
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetString("QV_BASE_URL"), "http://127.0.0.1:8765");
    // The next save replaces the stale temporary file.
    Preferences::SetInt("n", 1);
    Preferences::Save();
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(PreferencesTest, CorruptOrTruncatedFileIsReportedOnceAndTreatedAsEmpty) {
    for (const char* text : {"{\"a\":{\"t\":\"s\",\"v\":\"x", "not json at all", "[1,2,3]", ""}) {
        Debug::ClearHistory();
        write(file, text);
        Preferences::Open(file);
        EXPECT_FALSE(Preferences::HasKey("a")) << text;
        EXPECT_EQ(warningsMentioning("corrupt"), 1) << text;
        Preferences::SetString("a", "fresh");
        Preferences::Save();
        Preferences::Close();
        Preferences::Open(file);
        EXPECT_EQ(Preferences::GetString("a"), "fresh");
        EXPECT_EQ(warningsMentioning("corrupt"), 1);
        Preferences::Close();
    }
}

// A file that cannot be written: the player's values stay for this run, the failure is told once
// (a warning and the listener), and a later change tries again.
TEST_F(PreferencesTest, AFileThatCannotBeWrittenIsToldOnceAndTheValuesStay) {
    write(dir / "plain-file", "x");
    fs::create_directories(dir / "folder-named-like-the-file.json" / "inside");
    const fs::path cases[] = {
        dir / "folder-named-like-the-file.json",  // the file's name is taken by a folder
        dir / "plain-file" / "prefs.json",        // its folder is a file
    };
    int told = 0;
    std::string lastWhy;
    Preferences::SetWriteFailureListener([&](const std::string& why) {
        ++told;
        lastWhy = why;
    });
    for (const fs::path& path : cases) {
        SCOPED_TRACE(path.string());
        Debug::ClearHistory();
        told = 0;
        Preferences::Open(path);
        EXPECT_EQ(Preferences::WriteFailure(), "");
        for (int i = 0; i < 5; ++i) {
            Preferences::SetInt("volume", i);
            Engine::Frame();  // each frame saves what changed
        }
        EXPECT_EQ(told, 1);
        EXPECT_EQ(warningsMentioning("Settings cannot be saved"), 1);
        EXPECT_NE(lastWhy.find("Settings cannot be saved"), std::string::npos) << lastWhy;
        EXPECT_EQ(Preferences::WriteFailure(), lastWhy);
        EXPECT_EQ(Preferences::GetInt("volume"), 4) << "kept in memory";
        EXPECT_FALSE(fs::exists(fs::path(path.string() + ".tmp"))) << "no half-written file left";
        Preferences::Close();
    }
    Preferences::SetWriteFailureListener(nullptr);
    // A file that can be written again clears the failure.
    Preferences::Open(file);
    Preferences::SetInt("volume", 1);
    Preferences::Save();
    EXPECT_EQ(Preferences::WriteFailure(), "");
    EXPECT_TRUE(fs::exists(file));
}

// A file larger than the cap is not read: reported, and treated as empty.
TEST_F(PreferencesTest, AFileLargerThanTheCapIsNotRead) {
    write(file, "{\"name\":{\"t\":\"s\",\"v\":\"" + std::string(Preferences::kMaxFileBytes, 'x') + "\"}}");
    Debug::ClearHistory();
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::HasKey("name"));
    EXPECT_EQ(warningsMentioning("larger than 1 MiB"), 1);
}

// A file edited by hand: numbers beyond what the stored kinds hold are clamped, and a value that
// is read survives the next write (a float beyond the float range read as infinity, was written
// as null and was lost; a huge integer wrapped around).
TEST_F(PreferencesTest, OutOfRangeNumbersInTheFileAreClampedAndSurviveTheNextWrite) {
    write(file, R"({"far": {"t": "f", "v": 1e300}, "low": {"t": "f", "v": -1e39},)"
                R"( "big": {"t": "i", "v": 99999999999}, "huge": {"t": "i", "v": 18446744073709551615},)"
                R"( "small": {"t": "i", "v": -99999999999}, "fine": {"t": "f", "v": 0.5}})");
    for (int pass = 0; pass < 2; ++pass) {
        Preferences::Open(file);
        EXPECT_EQ(Preferences::GetFloat("far"), std::numeric_limits<float>::max()) << pass;
        EXPECT_EQ(Preferences::GetFloat("low"), std::numeric_limits<float>::lowest()) << pass;
        EXPECT_EQ(Preferences::GetInt("big"), std::numeric_limits<int>::max()) << pass;
        EXPECT_EQ(Preferences::GetInt("huge"), std::numeric_limits<int>::max()) << pass;
        EXPECT_EQ(Preferences::GetInt("small"), std::numeric_limits<int>::min()) << pass;
        EXPECT_EQ(Preferences::GetFloat("fine"), 0.5f) << pass;
        Preferences::SetString("touched", std::to_string(pass));  // forces the write
        Preferences::Close();
    }
}

}  // namespace

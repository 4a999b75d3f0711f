/*
 * Checks the decisions that depend on the edition, the active scene and the chosen language: which
 * scene comes first, whether level details are loaded, and which terms file is shown. The cases
 * steer them by writing the game mode and language straight into the preferences, then asking
 * GameManager. The terms cases also control which files exist, since both the existence checks and
 * the choice for display look at the folder.
 */
#include "ConfigTestSupport.h"

#include "config/GameDataConstant.h"
#include "config/GameManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"

#include <filesystem>

using engine::Preferences;
namespace fs = std::filesystem;

namespace {
// Takes a raw integer under the key GameConfig reads its mode from: 0 is ZUDA, 1 Kestrin and 2
// LearningCenter.
void SetMode(int mode) { Preferences::SetInt("GAME_CONFIG_GAME_MODE", mode); }
void SetLanguage(LangType lang) { Preferences::SetInt("SETTING_LANG", static_cast<int>(lang)); }

// A terms folder with the files of the given codes and nothing else.
class TermsFolderTest : public ConfigTest {
protected:
    // The folder path is fixed for the whole process, so files left by another case would be found
    // again unless they are removed first.
    void SetUp() override {
        ConfigTest::SetUp();
        folder = GameDataConstant::LocalTNCPPFolderPath();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Cleans the folder before the base tear-down, in the reverse order of the set-up.
    void TearDown() override {
        fs::remove_all(folder);
        ConfigTest::TearDown();
    }
    // Creates the file and returns its path, whereas PathOf only works out the path. Use PathOf
    // where the file's absence is part of the case.
    std::string Make(const std::string& code) {
        fs::path file = folder / (code + ".txt");
        configtest::WriteFile(file, "terms " + code);
        return file.string();
    }
    std::string PathOf(const std::string& code) const { return (folder / (code + ".txt")).string(); }
    fs::path folder;
};
}  // namespace

using GameManagerTest = ConfigTest;

TEST_F(GameManagerTest, FirstSceneOfEachEdition) {
    const std::pair<int, std::string> cases[] = {{0, "Login"}, {1, "VerifyAppData_RYX"}, {2, "VerifyAppData"}};
    for (const auto& [mode, scene] : cases) {
        SetMode(mode);
        EXPECT_EQ(GameManager::GetFirstSceneName(), scene) << "mode " << mode;
    }
}

TEST_F(GameManagerTest, LevelDetailsAreLoadedEverywhereButTheConfigurationScene) {
    engine::SceneManager::RegisterScene("GameConfig", [] {});
    engine::SceneManager::RegisterScene("Login", [] {});
    engine::SceneManager::LoadScene("GameConfig");
    // LoadScene only requests the change, which takes effect as the frame runs. Asking for the
    // active scene before that would still give the previous one.
    engine::Engine::RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "GameConfig");
    EXPECT_FALSE(GameManager::GetIsExplicitInitLevelDetails());
    engine::SceneManager::LoadScene("Login");
    engine::Engine::RunFrames(1);
    EXPECT_TRUE(GameManager::GetIsExplicitInitLevelDetails());
}

TEST_F(GameManagerTest, OSAndVersionForTheSocketLogin) {
    EXPECT_EQ(GameManager::GetOSAndVersionString(), "Android_" + engine::Application::version());
}

using TermsTest = TermsFolderTest;

TEST_F(TermsTest, FileOfEachLanguageIsNamedByItsTermsCode) {
    const std::pair<LangType, std::string> cases[] = {{LangType::English, "en_US"},
                                                      {LangType::TraditionalChinese, "zh_HK"},
                                                      {LangType::SimplifiedChinese, "zh_CN"},
                                                      {LangType::Spanish, "es_MX"},
                                                      {LangType::Thai, "th_TH"}};
    // Each round asks before and after creating the file, so the answer is tied to that language's
    // own file and not to those of earlier rounds.
    for (const auto& [lang, code] : cases) {
        EXPECT_EQ(GameManager::GetTNCPPTxtFilePath(lang), PathOf(code));
        EXPECT_FALSE(GameManager::CheckIsTNCPPFileExist(lang));
        Make(code);
        EXPECT_TRUE(GameManager::CheckIsTNCPPFileExist(lang)) << code;
    }
    // Portuguese has no terms code, so the path is empty and the existence check reports false
    // instead of failing.
    EXPECT_EQ(GameManager::GetTNCPPTxtFilePath(LangType::Portuguese), "");
    EXPECT_FALSE(GameManager::CheckIsTNCPPFileExist(LangType::Portuguese));
}

// The path exists but is a directory, so a bare test for existence would wrongly report a terms
// file.
TEST_F(TermsTest, AFolderOfTheFileNameIsNoFile) {
    fs::create_directories(folder / "en_US.txt");
    EXPECT_FALSE(GameManager::CheckIsTNCPPFileExist(LangType::English));
}

// Mode 0 looks for zh_HK and mode 2 for en_US. With only zh_HK present the answer changes from
// true to false on the switch of mode, and back to true once en_US is added.
TEST_F(TermsTest, RootLanguageDependsOnTheEdition) {
    Make("zh_HK");
    SetMode(0);
    EXPECT_TRUE(GameManager::CheckIsRootLangTNCPPFileExist());
    SetMode(2);
    EXPECT_FALSE(GameManager::CheckIsRootLangTNCPPFileExist());
    Make("en_US");
    EXPECT_TRUE(GameManager::CheckIsRootLangTNCPPFileExist());
    SetMode(1);
    EXPECT_TRUE(GameManager::CheckIsRootLangTNCPPFileExist());
}

TEST_F(TermsTest, DisplayShowsTheCurrentLanguageWhenItsFileExists) {
    // The English file is present too, so getting the zh_CN path shows a real choice and not the
    // fallback.
    Make("en_US");
    std::string simplified = Make("zh_CN");
    SetLanguage(LangType::SimplifiedChinese);
    EXPECT_EQ(GameManager::GetTNCPPFilePathForDisplay(), simplified);
}

// The English path is returned even when that file is absent, so a caller cannot take the result
// as proof that there is something to open.
TEST_F(TermsTest, DisplayFallsBackToEnglishWhetherOrNotThatFileExists) {
    SetLanguage(LangType::Thai);
    EXPECT_EQ(GameManager::GetTNCPPFilePathForDisplay(), PathOf("en_US"));  // no file at all
    Make("en_US");
    EXPECT_EQ(GameManager::GetTNCPPFilePathForDisplay(), PathOf("en_US"));
    SetLanguage(LangType::Portuguese);  // a language without terms
    EXPECT_EQ(GameManager::GetTNCPPFilePathForDisplay(), PathOf("en_US"));
}

// Both candidate files exist, so the mode alone decides: zh_HK for 0 and en_US for 2. The final
// check makes sure that working out this default does not store a language, which would fix the
// choice for later modes.
TEST_F(TermsTest, WithoutAStoredLanguageTheEditionsRootLanguageIsShown) {
    Make("en_US");
    std::string traditional = Make("zh_HK");
    SetMode(0);
    EXPECT_EQ(GameManager::GetTNCPPFilePathForDisplay(), traditional);
    SetMode(2);
    EXPECT_EQ(GameManager::GetTNCPPFilePathForDisplay(), PathOf("en_US"));
    EXPECT_FALSE(Preferences::HasKey("SETTING_LANG"));
}

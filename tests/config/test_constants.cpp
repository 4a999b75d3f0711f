/*
 * Checks the addresses, paths and the user agent that the program derives from its configuration,
 * its folders and its environments file. Server addresses and local paths are worked out on first
 * use and then stay fixed for the whole process. For that reason the expected addresses are those
 * the process-wide set-up stored, even though each case starts with its own empty preferences. Any
 * case here may run first without changing the result, as long as that set-up came before it.
 */
#include "ConfigTestSupport.h"

#include "config/EnvironmentSettings.h"
#include "config/FrameworkConstant.h"
#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"

using engine::Application;

using ConstantsTest = ConfigTest;

// Each derived address is a stored base plus a fixed ending, so the stored base must not end in a
// slash or the result would contain two.
TEST_F(ConstantsTest, ServerAddressesComeFromTheConfigurationStoredBeforeFirstUse) {
    EXPECT_EQ(GameDataConstant::APIBaseURL(), configtest::kFirstBaseURL + "/api/");
    EXPECT_EQ(GameDataConstant::APIPostMicroBehaviour(), configtest::kFirstPLLogURL + "/api/v1/pixel");
}

TEST_F(ConstantsTest, DerivedValuesDoNotFollowLaterChanges) {
    // These reads make sure the values exist before the settings change, and the copies keep the
    // old text for the comparison.
    const std::string api = GameDataConstant::APIBaseURL();
    const std::string pixel = GameDataConstant::APIPostMicroBehaviour();
    const std::string localDB = GameDataConstant::LocalPLLogDBPath();
    const std::string jsonFolder = FrameworkConstant::LocalJSONFileFolderPath();

    GameConfig::SetBaseURL("https://changed-api.velmora.test");
    GameConfig::SetPLLogURL("https://changed-log.velmora.test");
    // The data path is shared by the whole process, so it is put back at the end. The checks in
    // between are EXPECT, which lets the case go on to that line after a mismatch.
    const auto persistent = Application::persistentDataPath();
    Application::SetPersistentDataPath(configtest::ProcessDir() / "elsewhere");

    EXPECT_EQ(GameDataConstant::APIBaseURL(), api);
    EXPECT_EQ(GameDataConstant::APIPostMicroBehaviour(), pixel);
    EXPECT_EQ(GameDataConstant::LocalPLLogDBPath(), localDB);
    EXPECT_EQ(FrameworkConstant::LocalJSONFileFolderPath(), jsonFolder);
    Application::SetPersistentDataPath(persistent);
}

TEST_F(ConstantsTest, PathsOfTheShippedAndTheWritableFolders) {
    // s is the folder of shipped files and p the writable one. Some names differ between them:
    // stage_images.zip is stage_images_temp.zip on the writable side.
    const std::string s = configtest::StreamingDir().string();
    const std::string p = configtest::PersistentDir().string();
    const std::pair<std::string, std::string> cases[] = {
        {GameDataConstant::StreamingAssetsPLLogDBPath(), s + "/PLLog.db"},
        {GameDataConstant::LocalPLLogDBPath(), p + "/PLLog.db"},
        {GameDataConstant::StreamingAssetsStageImagesZipPath(), s + "/stage_images.zip"},
        {GameDataConstant::LocalStageImagesZipPath(), p + "/stage_images_temp.zip"},
        {GameDataConstant::LocalStageImagesAfterUnZipFolderPath(), p},
        {GameDataConstant::StreamingAssetsLevelDetailsJSONsZipPath(), s + "/level_details.zip"},
        {GameDataConstant::StreamingAssetsLevelDetailsChecksumFilePath(), s + "/level_details_leveldetails_checksum"},
        {GameDataConstant::StreamingAssetsQuestionsByStageChecksumFilePath(),
         s + "/level_details_questionsbystage_checksum"},
        {GameDataConstant::StreamingAssetsTNCPPZipPath(), s + "/tncpp.zip"},
        {GameDataConstant::StreamingAssetsTNCPPChecksumFilePath(), s + "/tncpp_version_and_checksum"},
        {GameDataConstant::LocalTNCPPAfterUnZipFolderPath(), p},
        {GameDataConstant::LocalTNCPPFolderPath(), p + "/tncpp"},
        {FrameworkConstant::LocalJSONFileFolderPath(), p + "/JSON"},
        {FrameworkConstant::TempFilePathBeforeUnzip(), p + "/Temp/file.zip"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// Expected addresses are read from the file itself, so editing them there needs no change here.
// The ASSERT stops the case if loading fell back to built-in values, which would make the
// comparison meaningless.
TEST_F(ConstantsTest, AddressesOutsideTheEnvironmentSetsComeFromTheEnvironmentsFile) {
    EnvironmentSettings file = EnvironmentSettings::Load(configtest::ShippedEnvironmentsFile());
    ASSERT_TRUE(file.loadedFromFile);
    EXPECT_EQ(GameDataConstant::GetAllLevelURL(), file.levelEditorURL + "/GetAllLevels.php");
    EXPECT_EQ(GameDataConstant::AboutUsUrl_EN(), file.aboutUsUrl_EN);
    EXPECT_EQ(GameDataConstant::AboutUsUrl_ZH(), file.aboutUsUrl_ZH);
    EXPECT_EQ(GameDataConstant::DeveloperAuthorization(), "");
}

TEST_F(ConstantsTest, UserAgentNamesTheDeviceAndTheVersion) {
    const std::string expected = Application::deviceType() + " " + Application::deviceModel() + " " +
                                 Application::operatingSystem() + " v" + Application::version();
    EXPECT_EQ(FrameworkConstant::UserAgent(), expected);
    // Equal addresses mean that both calls return a reference to the same string, not a newly
    // built one.
    EXPECT_EQ(&FrameworkConstant::UserAgent(), &FrameworkConstant::UserAgent());
}

/*
 * Builds the paths and addresses that depend on the device or the running configuration, and hands
 * them out by reference. The first accessor called makes derived() run Derive(), which joins the
 * two data folders, the GameConfig addresses and the environment settings into one Derived object.
 * Later calls read that same object, so the strings stay fixed and the returned references stay
 * valid until the program shuts down. GameConfig therefore has to hold its final addresses before
 * the first call, whichever accessor that is.
 */
#include "config/GameDataConstant.h"

#include "config/EnvironmentSettings.h"
#include "config/GameConfig.h"
#include "engine/Application.h"

namespace {
// Holds the results of one Derive() run. A field added here needs its assignment there, otherwise
// its accessor returns an empty string.
struct Derived {
    std::string streamingAssetsPLLogDBPath;
    std::string localPLLogDBPath;
    std::string apiBaseURL;
    std::string apiPostMicroBehaviour;
    std::string getAllLevelURL;
    std::string streamingAssetsStageImagesZipPath;
    std::string localStageImagesZipPath;
    std::string localStageImagesAfterUnZipFolderPath;
    std::string streamingAssetsLevelDetailsJSONsZipPath;
    std::string streamingAssetsLevelDetailsChecksumFilePath;
    std::string streamingAssetsQuestionsByStageChecksumFilePath;
    std::string streamingAssetsTNCPPZipPath;
    std::string streamingAssetsTNCPPChecksumFilePath;
    std::string localTNCPPAfterUnZipFolderPath;
    std::string localTNCPPFolderPath;
    std::string aboutUsUrl_EN;
    std::string aboutUsUrl_ZH;
    std::string developerAuthorization;
};

Derived Derive() {
    const auto& streamingPath = engine::Application::streamingAssetsPath();
    const auto& persistentPath = engine::Application::persistentDataPath();
    const std::string streaming = streamingPath.string();
    const std::string persistent = persistentPath.string();
    // Loaded along with the paths, so edits to the environments file during a run do not reach the
    // values below.
    const EnvironmentSettings settings = EnvironmentSettings::Load(EnvironmentSettings::DefaultFile());

    Derived d;
    d.streamingAssetsPLLogDBPath = streaming + "/" + GameDataConstant::PLLogDBName;
    d.localPLLogDBPath = persistent + "/" + GameDataConstant::PLLogDBName;
    // Plain joining does not look at slashes: a base address that ends in "/" would give "//api/".
    d.apiBaseURL = GameConfig::BaseURL() + "/api/";
    d.apiPostMicroBehaviour = GameConfig::PLLogURL() + "/api/v1/pixel";
    d.getAllLevelURL = settings.levelEditorURL + "/GetAllLevels.php";
    d.streamingAssetsStageImagesZipPath = streaming + "/stage_images.zip";
    d.localStageImagesZipPath = persistent + "/stage_images_temp.zip";
    // The data folder itself is the target because the picture archive's entries already begin
    // with "images/" and "Resources/".
    d.localStageImagesAfterUnZipFolderPath = persistent;
    d.streamingAssetsLevelDetailsJSONsZipPath = streaming + "/level_details.zip";
    d.streamingAssetsLevelDetailsChecksumFilePath = streaming + "/level_details_leveldetails_checksum";
    d.streamingAssetsQuestionsByStageChecksumFilePath = streaming + "/level_details_questionsbystage_checksum";
    d.streamingAssetsTNCPPZipPath = (streamingPath / "tncpp.zip").string();
    d.streamingAssetsTNCPPChecksumFilePath = (streamingPath / "tncpp_version_and_checksum").string();
    // Entries of the terms archive begin with "tncpp/", so unpacking into the data folder puts
    // en_US.txt in the folder that localTNCPPFolderPath names. Changing one of the two paths alone
    // would part the reader from the unpacked files.
    d.localTNCPPAfterUnZipFolderPath = persistent;
    d.localTNCPPFolderPath = (persistentPath / "tncpp").string();
    d.aboutUsUrl_EN = settings.aboutUsUrl_EN;
    d.aboutUsUrl_ZH = settings.aboutUsUrl_ZH;
    d.developerAuthorization = settings.developerAuthorization;
    return d;
}

// A function-local static is initialised once even if several threads make the first call
// together; the others wait. If Derive() throws, nothing is kept and the next call tries again.
const Derived& derived() {
    static const Derived d = Derive();
    return d;
}
}  // namespace

const std::string& GameDataConstant::StreamingAssetsPLLogDBPath() { return derived().streamingAssetsPLLogDBPath; }
const std::string& GameDataConstant::LocalPLLogDBPath() { return derived().localPLLogDBPath; }
const std::string& GameDataConstant::APIBaseURL() { return derived().apiBaseURL; }
const std::string& GameDataConstant::APIPostMicroBehaviour() { return derived().apiPostMicroBehaviour; }
const std::string& GameDataConstant::GetAllLevelURL() { return derived().getAllLevelURL; }
const std::string& GameDataConstant::StreamingAssetsStageImagesZipPath() {
    return derived().streamingAssetsStageImagesZipPath;
}
const std::string& GameDataConstant::LocalStageImagesZipPath() { return derived().localStageImagesZipPath; }
const std::string& GameDataConstant::LocalStageImagesAfterUnZipFolderPath() {
    return derived().localStageImagesAfterUnZipFolderPath;
}
const std::string& GameDataConstant::StreamingAssetsLevelDetailsJSONsZipPath() {
    return derived().streamingAssetsLevelDetailsJSONsZipPath;
}
const std::string& GameDataConstant::StreamingAssetsLevelDetailsChecksumFilePath() {
    return derived().streamingAssetsLevelDetailsChecksumFilePath;
}
const std::string& GameDataConstant::StreamingAssetsQuestionsByStageChecksumFilePath() {
    return derived().streamingAssetsQuestionsByStageChecksumFilePath;
}
const std::string& GameDataConstant::StreamingAssetsTNCPPZipPath() { return derived().streamingAssetsTNCPPZipPath; }
const std::string& GameDataConstant::StreamingAssetsTNCPPChecksumFilePath() {
    return derived().streamingAssetsTNCPPChecksumFilePath;
}
const std::string& GameDataConstant::LocalTNCPPAfterUnZipFolderPath() { return derived().localTNCPPAfterUnZipFolderPath; }
const std::string& GameDataConstant::LocalTNCPPFolderPath() { return derived().localTNCPPFolderPath; }
const std::string& GameDataConstant::AboutUsUrl_EN() { return derived().aboutUsUrl_EN; }
const std::string& GameDataConstant::AboutUsUrl_ZH() { return derived().aboutUsUrl_ZH; }
const std::string& GameDataConstant::DeveloperAuthorization() { return derived().developerAuthorization; }

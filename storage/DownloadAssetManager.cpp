/*
 * Supplies the per-type answers the base class needs to run an update. The base asks for the node
 * and its extra keys while it lists the outdated packages, for the record's additional text when
 * it looks up or writes a checksum, and for the follow-up action once a package is in place. The
 * stage id kept while listing is what separates one question package's checksum record from
 * another's.
 */
#include "storage/DownloadAssetManager.h"

#include "config/FrameworkConstant.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Preferences.h"

#include <algorithm>

namespace {

// dump() writes a JSON string with its quotes and a number without them, so removing them turns
// both "12" and 12 into the same text.
std::string WithoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

}  // namespace

DownloadAssetManagerBase::NodeTypeOnAPI DownloadAssetManager::GetNodeTypeOnAPI(DownloadAssetType type) {
    return type == DownloadAssetType::QuestionsByStage ? NodeTypeOnAPI::JSONArray : NodeTypeOnAPI::JSONObject;
}

std::string DownloadAssetManager::GetNodeNameOnAPI(DownloadAssetType type) {
    switch (type) {
        case DownloadAssetType::LevelDetails: return "level";
        case DownloadAssetType::QuestionsByStage: return "question";
        case DownloadAssetType::TNCPP: return "tncpp";
    }
    return "";
}

std::vector<std::string> DownloadAssetManager::GetAdditionalInfoKeyList(DownloadAssetType type) {
    switch (type) {
        case DownloadAssetType::QuestionsByStage: return {QuestionsByStageStageIdString};
        case DownloadAssetType::TNCPP: return {TNCVersionString};
        default: return {};
    }
}

std::optional<std::string> DownloadAssetManager::ConvertWholeAdditionalInfoToString(const UpdateItem& item) {
    // The other types have a single package each, so their checksum is looked up by type alone.
    if (item.assetType != DownloadAssetType::QuestionsByStage) return std::nullopt;
    auto it = item.additionalInfoDict.find(QuestionsByStageStageIdString);
    if (it == item.additionalInfoDict.end()) return std::nullopt;
    return WithoutQuotes(it->second.dump());
}

std::string DownloadAssetManager::GetItemDestPath(const UpdateItem& item) {
    const auto persistent = engine::Application::persistentDataPath();
    switch (item.assetType) {
        case DownloadAssetType::LevelDetails:
        case DownloadAssetType::QuestionsByStage:
            return (persistent / FrameworkConstant::LocalJSONFileFolderName).string();
        case DownloadAssetType::TNCPP: return persistent.string();
    }
    return "";
}

// Runs before the base records the checksum. Every path returns true, so a missing refresher or
// version does not fail the package.
bool DownloadAssetManager::PostUpdateAction(const UpdateItem& item) {
    switch (item.assetType) {
        case DownloadAssetType::LevelDetails:
            if (levelDetailsRefresher_) levelDetailsRefresher_();
            else QVLOG_Minor("No level details to refresh", Log::Category::System);
            break;
        case DownloadAssetType::QuestionsByStage: break;
        case DownloadAssetType::TNCPP: {
            auto it = item.additionalInfoDict.find(TNCVersionString);
            if (it != item.additionalInfoDict.end())
                engine::Preferences::SetString(GameDataConstant::CachedTNCPPVersionKey, WithoutQuotes(it->second.dump()));
            break;
        }
    }
    return true;
}

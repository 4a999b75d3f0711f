#pragma once

#include "engine/Task.h"
#include "storage/DownloadEnum.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The content update: reads the server's description of its content packages, finds those
// whose checksum differs from the one recorded in the game database, and downloads and
// unpacks them one at a time, recording each new checksum once its package is in place.
// Derived classes say where each kind of package is described, goes and what follows it.
//
// A package that fails (download, unpacking, the action after it, or its record) stops the
// update with false; its checksum is not recorded, so the next update fetches it again.
class DownloadAssetManagerBase : public Quorvane::LogableMonoBahaviour {
public:
    using Json = nlohmann::ordered_json;
    using DownloadAssetType = DownloadEnum::DownloadAssetType;
    enum class NodeTypeOnAPI { JSONObject = 0, JSONArray = 1 };

    struct UpdateItem {
        DownloadAssetType assetType = DownloadAssetType::LevelDetails;
        std::string checksum;
        std::string url;
        int32_t size = 0;  // bytes
        std::map<std::string, Json> additionalInfoDict;

        void AddAdditionalInfo(const std::string& key, Json value) { additionalInfoDict[key] = std::move(value); }
    };

    // Rebuilds the list of outdated packages from the "content" member of the version answer
    // (nothing when it is absent).
    void ResetNeedUpdateItemList(const Json* needUpdateItemsInfo);
    int GetNeedUpdateItemsCount() const { return static_cast<int>(needUpdateItemList.size()); }
    // The outdated packages' sizes together, in MiB truncated toward zero.
    int GetTotalUpdateItemSize() const;
    float GetCurrentDownloadProgress() const { return currentDownloadProgress; }
    int GetCurrentUpdatingItemIndex() const { return currentUpdatingItemIndex; }
    int GetCurrentDownloadRequestId() const { return currentDownloadRequestId; }
    bool IsUpdating() const { return isUpdating; }
    const std::vector<UpdateItem>& GetNeedUpdateItemList() const { return needUpdateItemList; }

    // Updates every outdated package in turn; true only when all of them succeeded. A second
    // call while one runs is refused with false.
    void UpdateNeedUpdateItems(std::function<void(bool)> onFinished);

protected:
    virtual NodeTypeOnAPI GetNodeTypeOnAPI(DownloadAssetType type) = 0;
    virtual std::string GetNodeNameOnAPI(DownloadAssetType type) = 0;
    virtual std::vector<std::string> GetAdditionalInfoKeyList(DownloadAssetType type) = 0;
    virtual Json ConvertAdditionalInfoValue(DownloadAssetType, const std::string&, const Json& value) { return value; }
    // The record's "additional_info"; nothing for a type without one.
    virtual std::optional<std::string> ConvertWholeAdditionalInfoToString(const UpdateItem& item) = 0;
    virtual bool GetIsValidUpdateItem(const UpdateItem&) { return true; }
    virtual std::string GetItemDestPath(const UpdateItem& item) = 0;
    virtual bool GetIsNeedUnzip(const UpdateItem& item) = 0;
    virtual bool PostUpdateAction(const UpdateItem& item) = 0;

private:
    engine::Task UpdateTask(std::function<void(bool)> onFinished);
    void StartUpdateItem(const UpdateItem& item);
    bool IsUpToDate(const UpdateItem& item);

    std::vector<UpdateItem> needUpdateItemList;
    std::vector<UpdateItem> updatingItemList;
    bool isUpdating = false;
    int currentUpdatingItemIndex = -1;
    int currentDownloadRequestId = -1;
    float currentDownloadProgress = -1;
    bool isCurrentUpdatingItemDownloadFinished = true;
    bool isCurrentUpdatingItemUpdateFinished = true;
    bool isUpdateFailed = false;
};

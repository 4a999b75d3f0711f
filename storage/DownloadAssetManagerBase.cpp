/*
 * Compares the server's package descriptions with the recorded checksums and fetches what differs,
 * one package after another. ResetNeedUpdateItemList builds the list of outdated items, and
 * UpdateNeedUpdateItems starts a coroutine that works through a copy of it. For each item
 * StartUpdateItem lowers two flags and hands the work to GameUtil, whose callbacks raise them
 * again while the coroutine polls. The flags, the failure mark and the current index belong to a
 * single run, which is why a second update is refused while one is active.
 */
#include "storage/DownloadAssetManagerBase.h"

#include "engine/Singleton.h"
#include "storage/AssetChecksumTable.h"
#include "storage/DownloadHandler.h"
#include "storage/GameUtil.h"

#include <exception>

namespace {

constexpr auto kCategory = Log::Category::Network;

// A missing or null member gives an empty string. A value that is not a string gives its JSON
// text, so a checksum sent as 42 reads as "42".
std::string TextOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// A missing or non-numeric member counts as 0, so a size sent as text adds nothing to the total.
int32_t IntegerOf(const nlohmann::ordered_json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return 0;
    return it->get<int32_t>();
}

}  // namespace

void DownloadAssetManagerBase::ResetNeedUpdateItemList(const Json* needUpdateItemsInfo) {
    QVLOG_Normal("Start ResetNeedUpdateItemList", kCategory);
    needUpdateItemList.clear();
    if (needUpdateItemsInfo && needUpdateItemsInfo->is_object()) {
        for (DownloadAssetType type : DownloadEnum::kAllDownloadAssetTypes) {
            auto node = needUpdateItemsInfo->find(GetNodeNameOnAPI(type));
            if (node == needUpdateItemsInfo->end()) continue;
            // Both node shapes are reduced to one list of entries, and a node of the wrong shape
            // leaves it empty. The pointers refer into the caller's JSON, so nothing is copied
            // here.
            std::vector<const Json*> entries;
            if (GetNodeTypeOnAPI(type) == NodeTypeOnAPI::JSONObject) {
                if (node->is_object()) entries.push_back(&*node);
            } else if (node->is_array()) {
                for (const auto& e : *node)
                    if (e.is_object()) entries.push_back(&e);
            }
            for (const Json* entry : entries) {
                UpdateItem item;
                item.assetType = type;
                item.checksum = TextOf(*entry, "checksum");
                item.url = TextOf(*entry, "url");
                item.size = IntegerOf(*entry, "size");
                for (const auto& key : GetAdditionalInfoKeyList(type)) {
                    auto value = entry->find(key);
                    // A key the entry lacks still goes through the conversion, as JSON null, so
                    // the derived class finds every key it asked for.
                    item.AddAdditionalInfo(key, ConvertAdditionalInfoValue(type, key, value == entry->end() ? Json() : *value));
                }
                if (GetIsValidUpdateItem(item) && !IsUpToDate(item)) needUpdateItemList.push_back(std::move(item));
            }
        }
    }
    QVLOG_Normal("!!!!!!!!Finished ResetNeedUpdateItemList. Current count of NeedUpdateItem : " +
                     std::to_string(needUpdateItemList.size()),
                 kCategory);
}

bool DownloadAssetManagerBase::IsUpToDate(const UpdateItem& item) {
    try {
        // A package without a record counts as outdated, like one whose checksum differs. An
        // unreadable table is treated the same way, which costs a repeated download rather than a
        // missed update.
        auto stored = AssetChecksumTable::GetAssetChecksum(item.assetType, ConvertWholeAdditionalInfoToString(item));
        return stored && *stored == item.checksum;
    } catch (const std::exception& e) {
        QVLOG_Important(std::string("Cannot read the asset checksums: ") + e.what(), kCategory);
        return false;
    }
}

int DownloadAssetManagerBase::GetTotalUpdateItemSize() const {
    // The sum needs 64 bits: three packages of 1 GiB make 3221225472 bytes, too much for a 32-bit
    // int, yet give 3072 after the division.
    int64_t bytes = 0;
    for (const auto& item : needUpdateItemList) bytes += item.size;
    return static_cast<int>(bytes / 1048576);
}

void DownloadAssetManagerBase::UpdateNeedUpdateItems(std::function<void(bool)> onFinished) {
    if (isUpdating) {
        QVLOG_Important("It is already updating something. Please wait until previous update finished and try again.",
                        kCategory);
        if (onFinished) onFinished(false);
        return;
    }
    StartCoroutine(UpdateTask(std::move(onFinished)));
}

engine::Task DownloadAssetManagerBase::UpdateTask(std::function<void(bool)> onFinished) {
    QVLOG_Normal("Start to update all need update items", kCategory);
    updatingItemList.clear();
    currentUpdatingItemIndex = -1;
    currentDownloadRequestId = -1;
    currentDownloadProgress = -1;
    isCurrentUpdatingItemDownloadFinished = true;
    isCurrentUpdatingItemUpdateFinished = true;
    isUpdateFailed = false;
    isUpdating = true;
    // The run uses its own copy, so a ResetNeedUpdateItemList in the meantime cannot shift the
    // indexes or remove the item in use.
    updatingItemList = needUpdateItemList;

    GameUtil* util = engine::Singleton<GameUtil>::Instance();
    auto* handler = util ? util->downloadHandlerInstance() : nullptr;
    for (int index = 0; index < static_cast<int>(updatingItemList.size()) && util; ++index) {
        currentUpdatingItemIndex = index;
        StartUpdateItem(updatingItemList[index]);
        while (!isCurrentUpdatingItemDownloadFinished) {
            currentDownloadProgress = handler->GetDownloadProgress(currentDownloadRequestId);
            co_await engine::WaitForFixedUpdate{};
        }
        // The loop can end before it has read the last stored progress, so it is read once more.
        currentDownloadProgress = handler->GetDownloadProgress(currentDownloadRequestId);
        // A failed download raises both flags and the failure mark, so the run ends here. The
        // second wait covers the work after the download, which can fail on its own and is checked
        // again.
        if (isUpdateFailed) break;
        while (!isCurrentUpdatingItemUpdateFinished) co_await engine::WaitForFixedUpdate{};
        if (isUpdateFailed) break;
    }
    // Without the shared object the loop never ran, so even an empty list reports false; with it,
    // an empty list succeeds.
    if (!util) isUpdateFailed = true;

    // Cleared before the callback, so that onFinished may start another update at once.
    isUpdating = false;
    const bool isSuccess = !isUpdateFailed;
    QVLOG_Normal(std::string("Finish to update all need update items : isSuccess : ") + (isSuccess ? "True" : "False"),
                 kCategory);
    if (onFinished) onFinished(isSuccess);
}

void DownloadAssetManagerBase::StartUpdateItem(const UpdateItem& item) {
    // Both flags must be lowered before the request is made, because the callbacks only raise
    // them: lowering them afterwards could wipe out a report that had already come.
    isCurrentUpdatingItemDownloadFinished = false;
    isCurrentUpdatingItemUpdateFinished = false;
    const std::string dest = GetItemDestPath(item);
    const bool unzip = GetIsNeedUnzip(item);
    QVLOG_Normal("Start download update item : \nsourcePath : " + item.url + "\ndestPath : " + dest +
                     "\nisNeedUnzip : " + (unzip ? "True" : "False"),
                 kCategory);
    GameUtil* util = engine::Singleton<GameUtil>::Instance();
    currentDownloadRequestId = util->DownlaodFile(
        item.url, dest, unzip,
        // The handler lives on the shared object: its report may outlive this component.
        [this, life = lifeToken(), item](DownloadEnum::DownloadResultType result) {
            if (life.expired()) return;
            isCurrentUpdatingItemDownloadFinished = true;
            if (result == DownloadEnum::DownloadResultType::Success) {
                if (PostUpdateAction(item)) {
                    try {
                        AssetChecksumTable::AddOrUpdateAssetChecksum(item.assetType, item.checksum,
                                                                     ConvertWholeAdditionalInfoToString(item));
                    } catch (const std::exception& e) {
                        QVLOG_Important(std::string("Cannot record the checksum: ") + e.what(), kCategory);
                        isUpdateFailed = true;
                    }
                } else {
                    isUpdateFailed = true;
                }
            } else {
                isUpdateFailed = true;
            }
            // Raised last, so that once the coroutine sees it, isUpdateFailed already holds the
            // item's outcome.
            isCurrentUpdatingItemUpdateFinished = true;
        },
        [this, life = lifeToken()] {
            if (!life.expired()) isCurrentUpdatingItemDownloadFinished = true;
        });
}

#include "net/AccountManager.h"

#include "engine/GameObject.h"
#include "storage/DownloadAssetManager.h"

DownloadAssetManager* AccountManager::downloadAssetManager() {
    auto* manager = gameObject()->GetComponent<DownloadAssetManager>();
    return manager ? manager : gameObject()->AddComponent<DownloadAssetManager>();
}

void AccountManager::CheckAndUpdateContents(const nlohmann::ordered_json& resultData, std::function<void(bool)> onFinished) {
    QVLOG_Normal("CheckAndUpdateContents", Log::Category::Network);
    DownloadAssetManager* manager = downloadAssetManager();
    const nlohmann::ordered_json* content =
        resultData.is_object() && resultData.contains("content") ? &resultData["content"] : nullptr;
    manager->ResetNeedUpdateItemList(content);
    if (manager->GetNeedUpdateItemsCount() == 0) {
        if (onFinished) onFinished(true);
        return;
    }
    manager->UpdateNeedUpdateItems(std::move(onFinished));
}

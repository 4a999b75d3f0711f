/*
 * Connects the account to the content-update manager, a component on the same game object.
 * CheckAndUpdateContents drives a whole update: it rebuilds the list of outdated packages, then
 * either reports success at once or starts the update. The remaining methods forward single steps
 * and progress figures.
 */
#include "net/AccountManager.h"

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "storage/DownloadAssetManager.h"

// Looks the component up on each call, so the account stores no pointer and adds a second manager
// in no case.
DownloadAssetManager* AccountManager::downloadAssetManager() {
    auto* manager = gameObject()->GetComponent<DownloadAssetManager>();
    if (manager) return manager;
    manager = gameObject()->AddComponent<DownloadAssetManager>();
    // A new level-details package reloads the learning-centre catalogue.
    engine::Ref<AccountManager> self(this);
    // Captures a Ref instead of this, because the manager keeps the callback and may run it when
    // the account is gone; the callback then does nothing.
    manager->SetLevelDetailsRefresher([self] {
        if (auto* status = self ? self->LevelManagerLC() : nullptr) status->InitOrRefreshDetails();
    });
    return manager;
}

void AccountManager::CheckAndUpdateContents(const nlohmann::ordered_json& resultData, std::function<void(bool)> onFinished) {
    QVLOG_Normal("CheckAndUpdateContents", Log::Category::Network);
    // Points into resultData without copying; null when there is no "content".
    const nlohmann::ordered_json* content =
        resultData.is_object() && resultData.contains("content") ? &resultData["content"] : nullptr;
    // Must precede the count below, which reads the list rebuilt here.
    ResetNeedUpdateItemList(content);
    if (GetNeedUpdateItemsCount() == 0) {
        if (onFinished) onFinished(true);
        return;
    }
    UpdateNeedUpdateItems(std::move(onFinished));
}

void AccountManager::ResetNeedUpdateItemList(const nlohmann::ordered_json* assetsNode) {
    downloadAssetManager()->ResetNeedUpdateItemList(assetsNode);
}

void AccountManager::UpdateNeedUpdateItems(std::function<void(bool)> onFinished) {
    downloadAssetManager()->UpdateNeedUpdateItems(std::move(onFinished));
}

int AccountManager::GetNeedUpdateItemsCount() { return downloadAssetManager()->GetNeedUpdateItemsCount(); }

float AccountManager::GetCurrentDownloadProgress() { return downloadAssetManager()->GetCurrentDownloadProgress(); }

int AccountManager::GetCurrentUpdatingItemIndex() { return downloadAssetManager()->GetCurrentUpdatingItemIndex(); }

int AccountManager::GetTotalUpdateItemSize() { return downloadAssetManager()->GetTotalUpdateItemSize(); }

/*
 * Turns the download manager's item index and the current item's fraction into one percentage on a
 * label, and hides the label when nothing is being updated.
 */
#include "scenes/ContentUpdateProgress.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"
#include "engine/UIGraphics.h"
#include "net/AccountManager.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "storage/DownloadAssetManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

void ShowContentUpdateProgress(engine::Label& text, AccountManager* account) {
    DownloadAssetManager* downloads = account ? account->gameObject()->GetComponent<DownloadAssetManager>() : nullptr;
    const bool updating = downloads && downloads->IsUpdating() && downloads->GetNeedUpdateItemsCount() > 0;
    text.gameObject()->SetActive(updating);
    if (!updating) return;
    const int count = downloads->GetNeedUpdateItemsCount();
    const float item = std::clamp(downloads->GetCurrentDownloadProgress(), 0.0f, 1.0f);
    const int index = std::max(0, downloads->GetCurrentUpdatingItemIndex());
    // The index counts as whole items done: index 1, item 0.5 and count 4 give 37.5, floored to
    // 37. The early return above has already turned away a zero count.
    const int percent = std::clamp(static_cast<int>(std::floor((index + item) * 100.0f / count)), 0, 100);
    if (auto* language = engine::Singleton<LanguageManager>::Instance())
        text.text = language->GetWord(WordKeys::UpdatingContent, std::vector<std::string>{std::to_string(percent)});
}

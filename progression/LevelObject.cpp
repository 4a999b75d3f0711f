/*
 * Fills one entry of the level list and finds its picture. SetLevelObjectValues looks for the file
 * at once and, if it is missing, requests a download and leaves a coroutine to look again until
 * the picture is settled. The download callback only records failure; success is noticed by the
 * file appearing on disk. A tap stores the level in the account and opens the stage map.
 */
#include "progression/LevelObject.h"

#include "engine/Application.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "progression/SelectionScreens.h"
#include "shell/GeneralLoadingScreen.h"
#include "storage/DownloadManager.h"
#include "telemetry/PLLogManager.h"

#include <filesystem>

using engine::Ref;
using engine::Singleton;

void LevelObject::RemapReferences(const engine::CloneMap& map) {
    map.Remap(levelNumberText);
    map.Remap(levelNameText);
    map.Remap(starsText);
    map.Remap(levelImage);
}

void LevelObject::SetLevelObjectValues(int key, int id, const std::string& levelNumber, const std::string& name,
                                       int collectedStars, int totalStars, const std::string& path) {
    levelKey = key;
    levelId = id;
    imagePath = path;
    UpdateTextValues(levelNumber, name);
    if (starsText) starsText->text = std::to_string(collectedStars) + "/" + std::to_string(totalStars);
    // The default picture goes in first, so something is shown while the real one is awaited and
    // it simply stays if that never comes.
    if (levelImage) levelImage->sprite = DefaultLevelImage;
    if (imagePath.empty()) {
        imageSettled_ = true;  // the level has no picture of its own
        return;
    }
    if (AddLevelImage()) return;
    if (auto* downloads = Singleton<DownloadManager>::Instance()) {
        Ref<LevelObject> self(this);
        downloads->DownloadImage(imagePath, [self](bool saved) {
            if (self && !saved) self->downloadFailed_ = true;
        });
    } else {
        // With nobody to download the file, the coroutine makes one more look and then gives up.
        downloadFailed_ = true;
    }
    waiting_ = true;
    // An inactive object leaves waiting_ set instead, and OnEnable starts the coroutine later.
    if (gameObject()->activeInHierarchy()) StartCoroutine(WaitForLevelImage());
}

void LevelObject::OnEnable() {
    // An entry made while its list was hidden looks for its picture once it is shown.
    if (waiting_ && !imageSettled_) StartCoroutine(WaitForLevelImage());
}

void LevelObject::UpdateTextValues(const std::string& levelNumber, const std::string& name) {
    levelName = name;
    if (levelNumberText) levelNumberText->text = levelNumber;
    if (levelNameText) levelNameText->text = name;
}

bool LevelObject::AddLevelImage() {
    ++imageTries_;
    // relative_path drops a leading slash. Joining "/images/a.png" as it stands would discard the
    // data folder and point at the root of the disk.
    const std::filesystem::path file = engine::Application::persistentDataPath() / std::filesystem::path(imagePath).relative_path();
    // Passing an error code keeps a file system error from throwing; it counts as a missing file.
    std::error_code ec;
    if (imagePath.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
    if (levelImage) {
        levelImage->sprite = file.string();
        levelImage->color = engine::Color::white();  // the picture as it is
    }
    imageSettled_ = true;
    return true;
}

engine::Task LevelObject::WaitForLevelImage() {
    // Cleared at the start so that a later OnEnable does not launch a second coroutine.
    waiting_ = false;
    while (!imageSettled_) {
        co_await engine::WaitForSeconds(kImageRetrySeconds);
        if (AddLevelImage()) co_return;
        // Tested after the look, so a file that is present wins over a reported failure. The look
        // in SetLevelObjectValues counts as the first, so the limit of 30 is reached after 29
        // waits.
        if (downloadFailed_ || imageTries_ >= kMaxImageTries) {
            QVLOG_Important("the picture of level " + std::to_string(levelId) + " cannot be had (" + imagePath +
                                "); showing the default picture",
                            Log::Category::Network);
            imageSettled_ = true;
        }
    }
}

void LevelObject::SelectLevel() {
    if (auto* account = Singleton<AccountManager>::Instance()) {
        account->SetChosenLevelKey(levelKey);
        account->SetChosenLevelId(levelId);
        account->SetChosenLevelName(levelName);
    }
    SelectionScreens::Track("tap_stage");
    SelectionScreens::ShowLoading();
    engine::SceneManager::LoadScene(SelectionScreens::StageMapScene);
}

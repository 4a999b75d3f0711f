/*
 * Finds the permissions that are still missing and asks for them in turn. The caller passes the
 * missing list to HasGrantedAllRequiredPermission, which starts a coroutine that waits for each
 * answer before asking the next. The platform callbacks and the coroutine meet in pendingAnswer_,
 * and isRefused_ ends the loop. Both are members, so only one such run may be under way at a time.
 */
#include "shell/AndroidPermissionManager.h"

#include "config/GameConfig.h"
#include "engine/Application.h"
#include "engine/Debug.h"


void AndroidPermissionManager::RemapReferences(const engine::CloneMap& map) { map.Remap(androidPermissionUiManager); }

bool AndroidPermissionManager::CheckHasPermission(AndroidPermission androidPermission) {
    return platform::Permissions::IsGranted(androidPermission);
}

void AndroidPermissionManager::RequestPermission(AndroidPermission androidPermission,
                                                 const std::function<void(PermissionResult)>& onRequestCallback) {
    // One of three callbacks reports the answer, each translated into a PermissionResult. An empty
    // onRequestCallback is allowed and leaves just the log line.
    platform::Permissions::Request(
        androidPermission,
        [onRequestCallback] {
            engine::Debug::Log("allow permission");
            if (onRequestCallback) onRequestCallback(PermissionResult::Allow);
        },
        [onRequestCallback] {
            engine::Debug::Log("show we need permission");
            if (onRequestCallback) onRequestCallback(PermissionResult::Deny);
        },
        [onRequestCallback] {
            engine::Debug::Log("show we need permission, never ask again");
            if (onRequestCallback) onRequestCallback(PermissionResult::DenyAndNeverAskAgain);
        });
}

std::vector<AndroidPermissionManager::AndroidPermission> AndroidPermissionManager::GetUnauthorizedRequiredPermissionsBeforeGame()
    const {
    const bool learningCentre = GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter;
    const bool googlePlay = GameConfig::AndroidAppPlatform() == GameConfigEnum::AndroidAppPlatform::GooglePlay;
    // Any store other than Google Play takes the Amazon lists, and any mode other than
    // LearningCenter takes the ZUDA lists. LearningCenter on Google Play, for example, reads
    // googlePlayRequiredPermissions_LC.
    const std::vector<AndroidPermission>& required =
        googlePlay ? (learningCentre ? googlePlayRequiredPermissions_LC : googlePlayRequiredPermissions_ZUDA)
                   : (learningCentre ? amazonRequiredPermissions_LC : amazonRequiredPermissions_ZUDA);
    std::vector<AndroidPermission> missing;
    for (AndroidPermission p : required)
        if (!CheckHasPermission(p)) missing.push_back(p);
    return missing;
}

void AndroidPermissionManager::HasGrantedAllRequiredPermission(std::vector<AndroidPermission> unauthorizedPermissionList,
                                                               std::function<void(bool)> hasGrantedAllPermissions) {
    StartCoroutine(RequestRequiredPermissions(std::move(unauthorizedPermissionList), std::move(hasGrantedAllPermissions)));
}

// The parameters are taken by value so that they live in the coroutine's own frame; references
// could dangle once it has suspended.
engine::Task AndroidPermissionManager::RequestRequiredPermissions(std::vector<AndroidPermission> list,
                                                                  std::function<void(bool)> hasGrantedAllPermissions) {
    isRefused_ = false;
    // The first refusal ends the asking: if the second of three is refused, the third is never
    // requested.
    for (size_t i = 0; i < list.size() && !isRefused_; ++i) {
        // Cleared before the request, not after. An old answer would end the wait at once, and an
        // answer given during the request call itself would be lost by a later reset.
        pendingAnswer_.reset();
        RequestPermission(list[i], [self = engine::Ref<AndroidPermissionManager>(this)](PermissionResult result) {
            if (self) self->pendingAnswer_ = result;
        });
        co_await engine::WaitUntil([this] { return pendingAnswer_.has_value(); });
        if (*pendingAnswer_ != PermissionResult::Allow) {
            QVLOG_Normal("refused: " + platform::AndroidPermissionName(list[i]), Log::Category::System);
            isRefused_ = true;
        }
    }
    // With an empty list this is the only wait before the callback.
    co_await engine::NextFrame{};
    // A refusal does not reach the caller: hasGrantedAllPermissions is not called with false, it
    // is not called at all.
    if (isRefused_) {
        ShowNoPermissionAlertPopup();
        co_return;
    }
    if (hasGrantedAllPermissions) hasGrantedAllPermissions(true);
}

void AndroidPermissionManager::ShowNoPermissionAlertPopup() {
    if (androidPermissionUiManager) androidPermissionUiManager->OpenAndroidPermissionPanel();
    else QVLOG_Critical("no no-permission panel to open", Log::Category::GUI);
}

void AndroidPermissionManager::OnApplicationQuitBtn() {
    QVLOG_Normal("quit: a required permission is missing", Log::Category::System);
    engine::Application::SetQuitting(true);
}

void AndroidPermissionManager::OnGameConfigSceneOpenSettingBtnClick() {
    // The flag stays set until SetHasClickOpenSettingsBtn clears it.
    hasClickOpenSettingsBtn = true;
    platform::Permissions::OpenAppSettings();
}

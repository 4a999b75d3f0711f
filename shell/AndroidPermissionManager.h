#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "platform/Permissions.h"
#include "shell/AndroidPermissionUIManager.h"
#include "telemetry/LogableClass.h"

#include <functional>
#include <optional>
#include <vector>

// The runtime permissions the edition needs before the game is entered: which are missing,
// asking for them one after another, and the no-permission panel on a refusal.
class AndroidPermissionManager : public engine::Component, public Quorvane::LogableClass {
public:
    enum class PermissionResult : int { Allow = 0, Deny = 1, DenyAndNeverAskAgain = 2 };
    using AndroidPermission = platform::AndroidPermission;

    engine::Ref<AndroidPermissionUIManager> androidPermissionUiManager;
    bool hasClickOpenSettingsBtn = false;
    std::vector<AndroidPermission> googlePlayRequiredPermissions_LC;
    std::vector<AndroidPermission> amazonRequiredPermissions_LC;
    std::vector<AndroidPermission> googlePlayRequiredPermissions_ZUDA;
    std::vector<AndroidPermission> amazonRequiredPermissions_ZUDA;

    static bool CheckHasPermission(AndroidPermission androidPermission);
    static void RequestPermission(AndroidPermission androidPermission, const std::function<void(PermissionResult)>& onRequestCallback);
    // The required permissions of the stored edition and store that are not granted, in list order.
    std::vector<AndroidPermission> GetUnauthorizedRequiredPermissionsBeforeGame() const;
    // Asks for the permissions one after another; all granted calls hasGrantedAllPermissions(true),
    // a refusal opens the no-permission panel instead.
    void HasGrantedAllRequiredPermission(std::vector<AndroidPermission> unauthorizedPermissionList,
                                         std::function<void(bool)> hasGrantedAllPermissions);
    void ShowNoPermissionAlertPopup();
    bool GetHasClickOpenSettingsBtn() const { return hasClickOpenSettingsBtn; }
    void SetHasClickOpenSettingsBtn(bool newValue) { hasClickOpenSettingsBtn = newValue; }

    // The panel's buttons.
    void OnApplicationQuitBtn();
    void OnGameConfigSceneOpenSettingBtnClick();

    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Task RequestRequiredPermissions(std::vector<AndroidPermission> unauthorizedPermissionList,
                                            std::function<void(bool)> hasGrantedAllPermissions);
    bool isRefused_ = false;
    std::optional<PermissionResult> pendingAnswer_;  // the answer to the permission being asked for
};

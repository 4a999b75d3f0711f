#pragma once

#include "shell/SettingsPanelAccount.h"

// The settings panel's view of the player's account (AccountManager).
class PlayerSettingsAccount : public SettingsPanelAccount {
public:
    bool IsGuest() const override;
    std::string DisplayName() const override;
    int UserGender() const override;
    int LearningCenterTutorialState() const override;
    void Logout(std::function<void()> onSuccess, std::function<void(int errorType)> onFailure) override;
    void ForceLogout() override;
};

#pragma once

#include <functional>
#include <string>

// What the settings panel needs of the player's account. The account lives above the app shell,
// so the scene that places the panel hands it one of these.
class SettingsPanelAccount {
public:
    // The account's error kinds the panel tells apart: none (-1) and another device's login (2)
    // are handled by the account itself.
    static constexpr int kErrorNone = -1;
    static constexpr int kErrorOtherDeviceLoggedIn = 2;

    virtual ~SettingsPanelAccount() = default;
    virtual bool IsGuest() const = 0;
    virtual std::string DisplayName() const = 0;
    // 0 boy, 1 girl.
    virtual int UserGender() const = 0;
    // The learning-centre introduction: 0 while it has not finished.
    virtual int LearningCenterTutorialState() const = 0;
    // Asks the server to log out (sending what waits to be sent first); the account is cleared on
    // success. onFailure gets the error kind.
    virtual void Logout(std::function<void()> onSuccess, std::function<void(int errorType)> onFailure) = 0;
    // Clears the account without asking the server.
    virtual void ForceLogout() = 0;
};

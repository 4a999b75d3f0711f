/*
 * Answers the settings panel by passing its questions to the AccountManager singleton, looked up
 * anew on each call; the tutorial state comes from Preferences instead. With no manager the player
 * counts as a guest with an empty name and gender 0.
 */
#include "scenes/PlayerSettingsAccount.h"

#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "net/AccountManager.h"

namespace {
AccountManager* Account() { return engine::Singleton<AccountManager>::Instance(); }
}  // namespace

bool PlayerSettingsAccount::IsGuest() const {
    auto* account = Account();
    return !account || account->IsGuestAccount() != 0;
}

std::string PlayerSettingsAccount::DisplayName() const {
    auto* account = Account();
    return account ? account->DisplayName() : std::string();
}

int PlayerSettingsAccount::UserGender() const {
    auto* account = Account();
    return account ? account->UserGender() : 0;
}

int PlayerSettingsAccount::LearningCenterTutorialState() const {
    return engine::Preferences::GetInt(GameDataConstant::LearningCenterTutorialStateKey, 0);
}

// Without a manager, onFailure gets GeneralError and onSuccess does not run. Error types cross
// this interface as plain ints, and an empty onFailure is allowed.
void PlayerSettingsAccount::Logout(std::function<void()> onSuccess, std::function<void(int errorType)> onFailure) {
    auto* account = Account();
    if (!account) {
        if (onFailure) onFailure(static_cast<int>(AccountManager::ErrorType::GeneralError));
        return;
    }
    account->Logout(std::move(onSuccess), [onFailure](AccountManager::ErrorType type) {
        if (onFailure) onFailure(static_cast<int>(type));
    });
}

void PlayerSettingsAccount::ForceLogout() {
    if (auto* account = Account()) account->ForceLogout();
}

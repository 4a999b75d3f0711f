#pragma once

#include "net/AccountManager.h"
#include "model/EntireTrial.h"

#include <optional>

// The account of a headless play: everything as the game's own account does it, and it keeps
// the last record of a whole play it was asked to send, so that the player can report it.
class ObservedAccountManager : public AccountManager {
public:
    std::optional<EntireTrial> lastSentEntireTrial;

    void SendResultToServer(const EntireTrial& entireTrial, std::function<void()> onSuccess,
                            OnFailure onFailure) override {
        lastSentEntireTrial = entireTrial;
        AccountManager::SendResultToServer(entireTrial, std::move(onSuccess), std::move(onFailure));
    }

    // Installs it as the process's account (before anything asks for one).
    static ObservedAccountManager* Install();
};

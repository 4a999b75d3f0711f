#pragma once

#include "net/AccountManager.h"
#include "model/EntireTrial.h"

#include <optional>

// The account of a headless play: everything as the game's own account does it, and it keeps
// the last record of a whole play it was asked to send, so that the player can report it.
class ObservedAccountManager : public AccountManager {
public:
    std::optional<EntireTrial> lastSentEntireTrial;
    // How the last send ended: none while it is under way (or when nothing was sent).
    std::optional<ErrorType> lastSendOutcome;
    int lastResultId = 0;  // the id the server gave the last play it took
    // Whether the play has a game server to send to; without one the record is kept for the
    // report and the send fails at once, so nothing reaches whatever may listen on the address.
    bool hasServer = true;

    void SendResultToServer(const EntireTrial& entireTrial, std::function<void()> onSuccess,
                            OnFailure onFailure) override {
        lastSentEntireTrial = entireTrial;
        lastSendOutcome.reset();
        lastResultId = 0;
        if (!hasServer) {
            QVLOG_Normal("SendResultToServer : not sent, this play has no game server", Log::Category::Network);
            lastSendOutcome = ErrorType::NetworkError;
            if (onFailure) onFailure(ErrorType::NetworkError);
            return;
        }
        AccountManager::SendResultToServer(
            entireTrial,
            [this, onSuccess = std::move(onSuccess)] {
                lastSendOutcome = ErrorType::None;
                lastResultId = ResultId();
                if (onSuccess) onSuccess();
            },
            [this, onFailure = std::move(onFailure)](ErrorType type) {
                lastSendOutcome = type;
                if (onFailure) onFailure(type);
            });
    }

    // Installs it as the process's account (before anything asks for one).
    static ObservedAccountManager* Install();
};

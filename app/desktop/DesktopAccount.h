#pragma once

#include "net/AccountManager.h"

// The account of the developer entry: a guest playing one stage file on this machine, with no
// server to report to. A finished play is kept in the local table of whole plays (where a later
// synchronisation finds it unsent), and the game goes on to its result panel instead of asking
// the child to retry a connection that does not exist.
class DesktopAccount : public AccountManager {
public:
    void SendResultToServer(const EntireTrial& entireTrial, std::function<void()> onSuccess,
                            OnFailure onFailure) override;
    void SendDifficultyToServer(int resultId, const std::string& difficulty, std::function<void()> onSuccess,
                                OnFailure onFailure) override;

    int keptPlays() const { return kept_; }

    // Installs it as the process's account (before anything asks for one).
    static DesktopAccount* Install();

private:
    int kept_ = 0;
};

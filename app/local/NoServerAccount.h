#pragma once

#include "net/AccountManager.h"

// The account of a play started with --no-server: there is no game server, so sending a
// finished play or its difficulty is not offered (the log says so) and the game goes on to its
// result panel instead of asking the child to retry a connection that does not exist.
class NoServerAccount : public AccountManager {
public:
    bool HasGameServer() const override { return false; }

    // Installs it as the process's account (before anything asks for one).
    static NoServerAccount* Install();
};

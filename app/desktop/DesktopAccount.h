#pragma once

#include "net/AccountManager.h"

// The account of the developer entry: a guest playing one stage file on this machine, with no
// game server. Sending a finished play or its difficulty is not offered (the log says so), and
// the game goes on to its result panel instead of asking the child to retry a connection that
// does not exist. Nothing of the play is kept.
class DesktopAccount : public AccountManager {
public:
    bool HasGameServer() const override { return false; }

    // Installs it as the process's account (before anything asks for one).
    static DesktopAccount* Install();
};

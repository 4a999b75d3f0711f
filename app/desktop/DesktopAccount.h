#pragma once

#include "app/local/LocalGameServer.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

// The desktop game's game server and account. A run that can play in the Local environment (a
// stage played at once, or a development start whose form offers the Local set) runs the Local
// environment's game server in this process, or uses the one that already answers on its port.
// A stage played at once always plays in the Local environment, through the game's own account:
// before the stage opens it signs in (the stored account, or a new guest), so that the finished
// play and its difficulty reach the server; with --no-server it plays with an account that
// offers no sending. The start of the whole game leaves the environment and the login to its
// own screens.
class DesktopAccount {
public:
    struct Options {
        std::filesystem::path dataFolder;
        bool directPlay = false;         // --stage
        bool productionStart = false;    // a release start: the production environment, no local server
        bool noServer = false;           // --no-server
        std::optional<int> serverPort;   // --server-port
    };

    // Messages (where the server listens, what failed) go to log, one line each.
    void Connect(const Options& options, std::ostream& log);
    const LocalGameServer* server() const { return server_.get(); }

private:
    std::unique_ptr<LocalGameServer> server_;
};

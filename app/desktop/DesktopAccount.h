#pragma once

#include "app/local/LocalGameServer.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The desktop game's game server and account. A run that can play in the Local environment (a
// stage played at once, or a development start whose form offers the Local set) runs the Local
// environment's game server in this process, or uses the one that already answers on its port.
// A stage played at once always plays in the Local environment, through the game's own account:
// before the stage opens it signs in (the stored account, or a new guest), so that the finished
// play and its difficulty reach the server; with --no-server it plays with an account that
// offers no sending. The start of the whole game leaves the environment and the login to its
// own screens.
//
// The server starts beside the game's own start (Start, while the window opens); Connect waits
// for it and does what needs the engine. Where the servers listen is said when the account goes.
class DesktopAccount {
public:
    struct Options {
        std::filesystem::path dataFolder;
        bool directPlay = false;         // --stage
        bool productionStart = false;    // a release start: the production environment, no local server
        bool noServer = false;           // --no-server
        std::optional<int> serverPort;   // --server-port
    };

    DesktopAccount() = default;
    ~DesktopAccount();
    DesktopAccount(const DesktopAccount&) = delete;
    DesktopAccount& operator=(const DesktopAccount&) = delete;

    // Starts the game server on a thread of its own (when the run has one); messages (where the
    // servers listen, what failed) go to log, one line each, which must outlive the account.
    void Start(const Options& options, std::ostream& log);
    // Waits for the server's start, then (a stage played at once) signs in for the play. Start
    // must have been called.
    void Connect();
    const LocalGameServer* server() const { return server_.get(); }

private:
    void Say(const std::string& line);
    Options options_;
    std::ostream* log_ = nullptr;
    std::thread starting_;
    std::unique_ptr<LocalGameServer> server_;
    std::string startError_;
};

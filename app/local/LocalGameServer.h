#pragma once

#include "config/EnvironmentSettings.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class EmbeddedLink;
class LocalCollabServer;

// The game server of the "Local" environment, run by the game process itself: the reference
// server on 127.0.0.1, on the port the environments file gives the local set (or on a free one
// when something else holds that port, and then the local set's addresses are read with the
// real port), its data under the game's data folder. When a reference server already answers
// on that port, that one is used and none is started.
class LocalGameServer {
public:
    struct Options {
        std::filesystem::path dataFolder;  // the game's; the server keeps its data in "server" inside it
        std::filesystem::path contentDir;  // the catalogue it serves; empty: the source tree's content/
        std::optional<int> port;           // instead of the file's (0: any free port)
        EnvironmentSettings settings;      // the local set names the address
        // Also start the collaboration server (server/collab under Node) on the local set's
        // socket address, when this process starts the game server.
        bool collaboration = false;
    };

    // The server, or null with the reason (the local set is not on this machine, the server
    // cannot start).
    static std::unique_ptr<LocalGameServer> Start(const Options& options, std::string& error);
    ~LocalGameServer();  // stops the server this process runs; the file's addresses hold again
    LocalGameServer(const LocalGameServer&) = delete;
    LocalGameServer& operator=(const LocalGameServer&) = delete;

    // "http://127.0.0.1:N": the local set's API (and event-log) address as it now is.
    const std::string& address() const { return address_; }
    int port() const;
    bool startedHere() const;
    // One line for the log: where it listens, and whose it is (and, when asked for, where the
    // collaboration server listens or why collaboration is unavailable: this waits until the
    // collaboration server has said so, at most its start-up limit, unless told not to wait:
    // then a server still starting is said to be starting).
    std::string description(bool waitForCollaboration = true) const;

    // For a run that plays in the Local environment: stores the local set as the running
    // configuration and points the API client at this server.
    void UseForThisRun() const;

private:
    LocalGameServer() = default;
    std::unique_ptr<EmbeddedLink> embedded_;
    std::unique_ptr<LocalCollabServer> collab_;
    std::string address_;
    std::string description_;       // the game server's part
    std::string collabUnavailable_;  // why no collaboration server was started, when asked for one
    bool collaboration_ = false;
    bool rewritten_ = false;
};

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// The collaboration server of the "Local" environment: server/collab under Node, started by the
// game as a child process on the port of the local set's socket address, checking the players'
// tokens against the game server of this process through the secret they share. It goes when
// the game goes (also when the game could not stop it).
class LocalCollabServer {
public:
    struct Options {
        std::filesystem::path dataFolder;  // the game server's; the rooms and the log are kept there
        std::string apiAddress;            // "http://127.0.0.1:N", the game server it checks tokens with
        std::string socketURL;             // the local set's socket address, "http://127.0.0.1:P/socket.io/"
        std::filesystem::path scriptDir;   // empty: the source tree's server/collab
    };

    // The running server, or null with the reason: Node or the server's npm packages are
    // missing, the address is not on this machine, the server did not start.
    static std::unique_ptr<LocalCollabServer> Start(const Options& options, std::string& why);
    // The secret the two servers share: the first line of "collab.secret" in the folder, made
    // (random, readable by this user only) when there is none; nullopt with the reason.
    static std::optional<std::string> SharedSecret(const std::filesystem::path& dataFolder, std::string& why);
    ~LocalCollabServer();
    LocalCollabServer(const LocalCollabServer&) = delete;
    LocalCollabServer& operator=(const LocalCollabServer&) = delete;

    int port() const { return port_; }

private:
    LocalCollabServer() = default;
    int pid_ = -1;
    int port_ = 0;
};

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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

    // Node started on the server (it reports where it listens a little later, see
    // WaitUntilListening), or null with the reason: Node or the server's npm packages are
    // missing, the address is not on this machine, Node cannot be started. Start does not wait
    // for Node to come up: a game goes on opening its window meanwhile.
    static std::unique_ptr<LocalCollabServer> Start(const Options& options, std::string& why);
    // The secret the two servers share: the first line of "collab.secret" in the folder, made
    // (random, readable by this user only) when there is none; nullopt with the reason.
    static std::optional<std::string> SharedSecret(const std::filesystem::path& dataFolder, std::string& why);
    ~LocalCollabServer();
    LocalCollabServer(const LocalCollabServer&) = delete;
    LocalCollabServer& operator=(const LocalCollabServer&) = delete;

    // Waits until the server has said it listens (its port) or has ended without listening (0,
    // with the reason in why), at most the start-up limit.
    int WaitUntilListening(std::string* why = nullptr) const;
    // Whether that is known already (never waits).
    bool Settled() const;

private:
    struct Startup;
    LocalCollabServer();
    int pid_ = -1;
    std::shared_ptr<Startup> startup_;
    std::thread reader_;
};

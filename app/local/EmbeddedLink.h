#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The reference server as the game side of this executable reaches it. The desktop game and the
// tests link the server's code in; velmora-cli opens it from a module beside the executable only
// when a play needs a server, so a run without one never loads the server's libraries
// (PostgreSQL, TLS, HTTP server, password hashing).
class EmbeddedLink {
public:
    enum class Outcome { Started, StartedOnOtherPort, FoundRunning, Failed };

    // How the server is started: on the wished port of 127.0.0.1 (or a free one), its data and
    // request log in dataDir.
    struct Start {
        std::filesystem::path dataDir;
        std::filesystem::path contentDir;
        int port = 0;
        std::function<void(const std::string&)> log;
        std::string collabSecret;  // empty: the collaboration endpoints are not offered
    };

    virtual ~EmbeddedLink() = default;
    virtual Outcome outcome() const = 0;
    virtual int port() const = 0;
    // Whether the server runs in this process (not another process's found on the port).
    virtual bool runsHere() const = 0;
    virtual void Stop() = 0;

    // The server started here, or the one already answering on the port; null (and `error`)
    // when neither.
    static std::unique_ptr<EmbeddedLink> StartOrFind(const Start& start, std::string* error);
    // 128 random bits as 32 hexadecimal digits, from the server's secrets; empty (and `error`)
    // when the server's code cannot be reached.
    static std::string NewSecret(std::string* error);
};

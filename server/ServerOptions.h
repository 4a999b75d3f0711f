#pragma once

#include "server/Secrets.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace server {

// How a reference server runs.
struct ServerOptions {
    std::filesystem::path dataDir;     // its database and built packages
    std::filesystem::path contentDir;  // the catalogue it serves
    // Where accounts, tokens, results and events are kept: "sqlite:PATH" (the event log goes
    // beside it, in "events.db") or "postgres:CONNINFO", shared by every process that names it.
    // Empty: "server.db" and "events.db" in dataDir.
    std::string store;
    std::size_t storeConnections = 16;  // PostgreSQL connections a process keeps at most
    std::string host = "127.0.0.1";
    int port = 0;                        // 0: any free port
    std::size_t maxBodyBytes = 1 << 20;  // a larger request is refused (413)
    int workerThreads = 32;              // connections served at once (a kept-alive one holds its worker)
    int maxJsonDepth = 64;               // a body nested deeper is refused
    Secrets::HashCost hashCost = Secrets::HashCost::Interactive();
    // Where the game downloads packages from; empty: the address the request came to.
    std::string publicBaseUrl;
    // The newest app version; an older "appVersion" is told to update (empty: never).
    std::string latestAppVersion;
    std::string appUrl;
    // Whether that update is forced (the game cannot go on without it).
    bool forceAppUpdate = false;
    // The "Authorization" header that opens the developer's question list; empty: not offered.
    std::string developerCredential;
    // The secret the collaboration server shows in "X-Collab-Secret" to reach the internal
    // endpoints (token checks, groups); empty: they are not offered. Never logged.
    std::string collabSecret;
    // One line per request (method, path, status) and per problem; never a body, password or token.
    std::function<void(const std::string&)> log;
};

}  // namespace server

#pragma once

#include "server/ReferenceServer.h"

#include <memory>
#include <string>

namespace server {

// The reference server a game process runs for itself on 127.0.0.1: on the port it was asked
// for, or on a free one when that port is taken by something else, unless a reference server
// already answers on it (then that one is used and none is started).
class EmbeddedServer {
public:
    enum class Outcome { Started, StartedOnOtherPort, FoundRunning, Failed };

    // options.port is the wished port; options.host is forced to 127.0.0.1.
    static std::unique_ptr<EmbeddedServer> StartOrFind(ServerOptions options, std::string* error = nullptr);

    Outcome outcome() const { return outcome_; }
    int port() const { return port_; }
    // "http://127.0.0.1:N/": the address to put in place of the configured one.
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The server this process runs, or null when another process's server is used.
    ReferenceServer* server() const { return server_.get(); }

    // Whether a reference server answers the version check on that port of 127.0.0.1.
    static bool Answers(int port, double timeoutSeconds = 1.0);

private:
    Outcome outcome_ = Outcome::Failed;
    int port_ = 0;
    std::unique_ptr<ReferenceServer> server_;
};

}  // namespace server

/*
 * Gives a game process a reference server on the loopback address, starting one when none is
 * found. StartOrFind probes the wished port with Answers first, then tries to listen on it, then
 * falls back to any free port. The object it returns is never null: when no start works it still
 * reads Failed, with port 0, so callers look at outcome() before they use the address.
 */
#include "server/EmbeddedServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace server {

bool EmbeddedServer::Answers(int port, double timeoutSeconds) {
    if (port <= 0) return false;
    httplib::Client client("127.0.0.1", port);
    auto seconds = static_cast<time_t>(timeoutSeconds);
    // The timeout is split into whole seconds and the rest in microseconds: 1.5 gives 1 and
    // 500000.
    auto micros = static_cast<time_t>((timeoutSeconds - static_cast<double>(seconds)) * 1e6);
    client.set_connection_timeout(seconds, micros);
    client.set_read_timeout(seconds, micros);
    auto answer = client.Post("/api/version", httplib::Params{{"appVersion", ""}});
    if (!answer || answer->status != 200) return false;
    // With exceptions turned off, text that is not JSON gives a discarded value, which fails the
    // is_object test below.
    auto body = nlohmann::json::parse(answer->body, nullptr, false);
    return body.is_object() && body.value("success", false) && body["result"].is_object() &&
           body["result"].contains("content");
}

std::unique_ptr<EmbeddedServer> EmbeddedServer::StartOrFind(ServerOptions options, std::string* error) {
    auto embedded = std::unique_ptr<EmbeddedServer>(new EmbeddedServer());
    options.host = "127.0.0.1";
    int wished = options.port;
    if (wished > 0 && Answers(wished)) {
        embedded->outcome_ = Outcome::FoundRunning;
        embedded->port_ = wished;
        return embedded;
    }
    auto server = std::make_unique<ReferenceServer>(options);
    std::string why;
    if (server->Start(&why)) {
        embedded->outcome_ = Outcome::Started;
    } else if (wished > 0 && why.rfind("cannot listen", 0) == 0) {
        // The port is someone else's: any free one, and the caller rewrites its addresses.
        options.port = 0;
        server = std::make_unique<ReferenceServer>(options);
        if (!server->Start(&why)) {
            if (error) *error = why;
            return embedded;
        }
        embedded->outcome_ = Outcome::StartedOnOtherPort;
    } else {
        if (error) *error = why;
        return embedded;
    }
    embedded->port_ = server->port();
    embedded->server_ = std::move(server);
    return embedded;
}

}  // namespace server

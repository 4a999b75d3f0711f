/*
 * Wraps a server::EmbeddedServer as an EmbeddedLink, so that callers need only the small interface
 * and none of the server's headers. StartOrFind copies the start settings into the server's own
 * options, lets the server start or find a running one, and gives the result to a Linked, which
 * owns it from then on. The other calls on the link are answered from that object.
 */
#include "app/embedded/ServerLink.h"

#include "server/EmbeddedServer.h"
#include "server/Secrets.h"

namespace serverlink {
namespace {

class Linked final : public EmbeddedLink {
public:
    explicit Linked(std::unique_ptr<server::EmbeddedServer> s) : server_(std::move(s)) {}
    Outcome outcome() const override {
        switch (server_->outcome()) {
            case server::EmbeddedServer::Outcome::Started: return Outcome::Started;
            case server::EmbeddedServer::Outcome::StartedOnOtherPort: return Outcome::StartedOnOtherPort;
            case server::EmbeddedServer::Outcome::FoundRunning: return Outcome::FoundRunning;
            case server::EmbeddedServer::Outcome::Failed: break;
        }
        // Reached for Failed, and for a value the switch does not list.
        return Outcome::Failed;
    }
    int port() const override { return server_->port(); }
    bool runsHere() const override { return server_->server() != nullptr; }
    void Stop() override {
        // A server found in another process has no server object here, so stopping the link leaves
        // it running.
        if (server_->server()) server_->server()->Stop();
    }

private:
    std::unique_ptr<server::EmbeddedServer> server_;
};

}  // namespace

std::unique_ptr<EmbeddedLink> StartOrFind(const EmbeddedLink::Start& start, std::string* error) {
    server::ServerOptions options;
    options.dataDir = start.dataDir;
    options.contentDir = start.contentDir;
    options.port = start.port;
    options.log = start.log;
    options.collabSecret = start.collabSecret;
    auto embedded = server::EmbeddedServer::StartOrFind(options, error);
    if (!embedded) return nullptr;
    return std::make_unique<Linked>(std::move(embedded));
}

std::string NewSecret() { return server::Secrets::NewToken(); }

}  // namespace serverlink

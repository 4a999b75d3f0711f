/*
 * Obtains a game server for the Local environment through EmbeddedLink, either run by this process
 * or found already running, and can put the collaboration server beside it. Start takes the wanted
 * port from the configured base address, starts or finds the server, and rewrites the local
 * addresses if the real port differs. The collaboration server comes last because it is given the
 * final address. The object owns both servers' handles, and its address and descriptions are fixed
 * by the time Start returns.
 */
#include "app/local/LocalGameServer.h"

#include "app/local/EmbeddedLink.h"
#include "app/local/LocalCollabServer.h"

#include "config/GameConfigSetManager.h"
#include "engine/Singleton.h"
#include "net/APICallHandler.h"

#include <charconv>
#include <fstream>
#include <mutex>

namespace {

// "http://HOST:PORT" of an address on this machine, and its port; none for any other address.
struct Origin {
    std::string text;
    int port = 0;
};

std::optional<Origin> LoopbackOrigin(const std::string& address) {
    const std::string scheme = "http://";
    if (address.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    const std::size_t hostStart = scheme.size();
    const std::size_t end = address.find('/', hostStart);
    const std::string hostPort = address.substr(hostStart, end == std::string::npos ? std::string::npos : end - hostStart);
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string host = hostPort.substr(0, colon);
    if (host != "127.0.0.1" && host != "localhost") return std::nullopt;
    int port = 0;
    const char* first = hostPort.data() + colon + 1;
    const char* last = hostPort.data() + hostPort.size();
    // The number must fill the rest of the text: "80x" stops early, an empty port is a parse
    // error, and a value too big for int is reported as out of range. The range test then drops
    // zero, negatives and anything above 65535.
    auto [stop, fault] = std::from_chars(first, last, port);
    if (fault != std::errc() || stop != last || port <= 0 || port > 65535) return std::nullopt;
    return Origin{scheme + hostPort, port};
}

// The server's request lines (method, path, status; never a body) go to a file beside its data.
std::function<void(const std::string&)> FileLog(const std::filesystem::path& file) {
    // std::function needs a copyable callable, and neither a stream nor a mutex can be copied, so
    // both sit behind shared pointers. Copies of the function append to one file under one lock.
    auto out = std::make_shared<std::ofstream>(file, std::ios::app);
    auto lock = std::make_shared<std::mutex>();
    return [out, lock](const std::string& line) {
        std::lock_guard<std::mutex> hold(*lock);
        *out << line << '\n' << std::flush;
    };
}

}  // namespace

std::unique_ptr<LocalGameServer> LocalGameServer::Start(const Options& options, std::string& error) {
    const std::string& named = options.settings.local.baseURL;
    std::optional<Origin> origin = LoopbackOrigin(named);
    if (!origin) {
        error = "the Local environment's address " + named + " is not a port of this machine; no game server is started";
        return nullptr;
    }
    const std::filesystem::path data = options.dataFolder / "server";
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (ec) {
        error = "the game server's folder " + data.string() + " cannot be made: " + ec.message();
        return nullptr;
    }
    EmbeddedLink::Start serverOptions;
    serverOptions.dataDir = data;
    serverOptions.contentDir =
        options.contentDir.empty() ? std::filesystem::path(VELMORA_SOURCE_DIR) / "content" : options.contentDir;
    // A port given in the options wins over the address's own. origin->port keeps the configured
    // value for the comparison further down.
    serverOptions.port = options.port.value_or(origin->port);
    serverOptions.log = FileLog(data / "requests.log");
    std::string why;
    if (options.collaboration) {
        // The game server lets the collaboration server check tokens with this secret.
        std::string secretWhy;
        serverOptions.collabSecret = LocalCollabServer::SharedSecret(data, secretWhy).value_or("");
    }
    auto embedded = EmbeddedLink::StartOrFind(serverOptions, &why);
    if (!embedded || embedded->outcome() == EmbeddedLink::Outcome::Failed) {
        error = "the game server cannot start: " + why;
        return nullptr;
    }

    auto local = std::unique_ptr<LocalGameServer>(new LocalGameServer());
    local->address_ = "http://127.0.0.1:" + std::to_string(embedded->port());
    if (embedded->port() != origin->port) {
        EnvironmentSettings::RewriteLocalAddresses(origin->text, local->address_);
        local->rewritten_ = true;
    }
    using Outcome = EmbeddedLink::Outcome;
    switch (embedded->outcome()) {
        case Outcome::Started:
            local->description_ = "the game server listens on " + local->address_ + " (started in this process, data in " +
                                  data.string() + ")";
            break;
        case Outcome::StartedOnOtherPort:
            local->description_ = "the game server listens on " + local->address_ + " (started in this process, data in " +
                                  data.string() + "; port " + std::to_string(serverOptions.port) +
                                  " is taken, so the Local environment's addresses now name port " +
                                  std::to_string(embedded->port()) + ")";
            break;
        case Outcome::FoundRunning:
            local->description_ = "the game server on " + local->address_ +
                                  " is another process's reference server; none is started";
            break;
        case Outcome::Failed: break;
    }
    // Has to be moved in before the collaboration step, because startedHere reads the member and
    // not the local variable.
    local->embedded_ = std::move(embedded);
    if (options.collaboration) {
        local->collaboration_ = true;
        if (!local->startedHere())
            local->collabUnavailable_ = "the game server is another process's";
        else
            local->collab_ = LocalCollabServer::Start({data, local->address_, options.settings.local.socketURL, {}},
                                                      local->collabUnavailable_);
    }
    return local;
}

std::string LocalGameServer::description(bool waitForCollaboration) const {
    if (!collaboration_) return description_;
    // The one path that reports without blocking: past this point WaitUntilListening may hold the
    // caller up to the start-up limit.
    if (collab_ && !waitForCollaboration && !collab_->Settled())
        return description_ + "; the collaboration server is starting";
    // Begins with the reason Start kept; if a collaboration server exists, the wait below can put
    // its own reason here.
    std::string why = collabUnavailable_;
    int port = collab_ ? collab_->WaitUntilListening(&why) : 0;
    if (port > 0)
        return description_ + "; the collaboration server listens on http://127.0.0.1:" + std::to_string(port) +
               " (teacher's page there)";
    return description_ + "; collaboration is unavailable: " + why;
}

LocalGameServer::~LocalGameServer() {
    // The collaboration server checks tokens against the game server, so it goes first while that
    // one still runs.
    collab_.reset();
    if (embedded_) embedded_->Stop();
    if (rewritten_) EnvironmentSettings::RewriteLocalAddresses("", "");
}

int LocalGameServer::port() const { return embedded_ ? embedded_->port() : 0; }

bool LocalGameServer::startedHere() const { return embedded_ && embedded_->runsHere(); }

void LocalGameServer::UseForThisRun() const {
    GameConfigSetManager environments;
    environments.SetRuntimeGameConfig(environments.gameConfigSet_Local);
    // The API address is derived once per process; a run that always plays in the Local
    // environment names it to the handler itself.
    if (APICallHandler* api = engine::Singleton<APICallHandler>::Instance()) api->SetBaseUrl(address_ + "/api/");
}

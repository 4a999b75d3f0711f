#include "app/desktop/DesktopAccount.h"

#include "app/local/GuestSignIn.h"
#include "engine/Debug.h"

#include <ostream>

namespace {
constexpr const char* kPrefix = "velmora: ";
}

DesktopAccount::~DesktopAccount() {
    if (starting_.joinable()) starting_.join();
    if (server_) Say(server_->description(false));
}

void DesktopAccount::Say(const std::string& line) {
    engine::Debug::Log("[DesktopAccount] " + line);
    if (log_) *log_ << kPrefix << line << "\n";
}

void DesktopAccount::Start(const Options& o, std::ostream& log) {
    options_ = o;
    log_ = &log;
    if (o.noServer) return;  // the session's account offers no sending then
    if (!o.directPlay && o.productionStart) return;  // the production environment's servers are elsewhere
    LocalGameServer::Options serverOptions;
    serverOptions.dataFolder = o.dataFolder;
    serverOptions.port = o.serverPort;
    serverOptions.settings = EnvironmentSettings::Load(EnvironmentSettings::DefaultFile());
    serverOptions.collaboration = !o.directPlay;  // a stage played directly has no room
    // Nothing of the engine is touched on this thread: only the server's files, databases and socket.
    starting_ = std::thread([this, serverOptions] { server_ = LocalGameServer::Start(serverOptions, startError_); });
}

void DesktopAccount::Connect() {
    if (starting_.joinable()) starting_.join();
    if (!server_) {
        if (!startError_.empty()) Say(startError_ + (options_.directPlay ? "; the play is not sent" : ""));
        return;
    }
    if (!options_.directPlay) return;
    server_->UseForThisRun();
    if (std::string problem = SignInForPlay(); !problem.empty()) Say(problem + "; the play is not sent");
}

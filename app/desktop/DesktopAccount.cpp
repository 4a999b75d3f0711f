#include "app/desktop/DesktopAccount.h"

#include "app/local/GuestSignIn.h"
#include "engine/Debug.h"

#include <ostream>

namespace {
constexpr const char* kPrefix = "velmora: ";
}

void DesktopAccount::Connect(const Options& o, std::ostream& log) {
    auto say = [&log](const std::string& line) {
        engine::Debug::Log("[DesktopAccount] " + line);
        log << kPrefix << line << "\n";
    };
    if (o.noServer) return;  // the session's account offers no sending then
    if (!o.directPlay && o.productionStart) return;  // the production environment's servers are elsewhere
    LocalGameServer::Options serverOptions;
    serverOptions.dataFolder = o.dataFolder;
    serverOptions.port = o.serverPort;
    serverOptions.settings = EnvironmentSettings::Load(EnvironmentSettings::DefaultFile());
    serverOptions.collaboration = !o.directPlay;  // a stage played directly has no room
    std::string error;
    server_ = LocalGameServer::Start(serverOptions, error);
    if (!server_) {
        say(error + (o.directPlay ? "; the play is not sent" : ""));
        return;
    }
    say(server_->description());
    if (!o.directPlay) return;
    server_->UseForThisRun();
    if (std::string problem = SignInForPlay(); !problem.empty()) say(problem + "; the play is not sent");
}

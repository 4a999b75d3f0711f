/*
 * Sender and listener derive the same socket path from the data folder, and arriving links are
 * filtered by scheme before delivery.
 */
#include "app/desktop/DeepLinkInbox.h"

#include "engine/Singleton.h"
#include "scenes/AppCallAppLoginPort.h"

// Searching back from position 0 can match only at the start, making this a case-sensitive prefix
// test.
bool DeepLinkInbox::IsGameLink(const std::string& text) { return text.rfind("velmorazuda://", 0) == 0; }

bool DeepLinkInbox::HandToRunningGame(const std::filesystem::path& dataFolder, const std::string& link) {
    return platform::LocalLinkSocket::Deliver(SocketPath(dataFolder), link);
}

bool DeepLinkInbox::Open(const std::filesystem::path& dataFolder, std::string* error) {
    return socket_.Listen(SocketPath(dataFolder), error);
}

int DeepLinkInbox::Poll() {
    int n = 0;
    for (const std::string& link : socket_.Poll()) {
        if (!IsGameLink(link)) continue;
        Deliver(link);
        ++n;
    }
    return n;
}

void DeepLinkInbox::Deliver(const std::string& link) {
    // Without a port instance the link is dropped, not kept for a later poll.
    if (auto* port = engine::Singleton<AppCallAppLoginPort>::Instance()) port->onDeeplink(link);
}

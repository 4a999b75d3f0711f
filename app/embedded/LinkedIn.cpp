// The server's code linked into the executable.
#include "app/embedded/ServerLink.h"

std::unique_ptr<EmbeddedLink> EmbeddedLink::StartOrFind(const Start& start, std::string* error) {
    return serverlink::StartOrFind(start, error);
}

std::string EmbeddedLink::NewSecret(std::string*) { return serverlink::NewSecret(); }

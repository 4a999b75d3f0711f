#pragma once

#include "app/local/EmbeddedLink.h"

// The link over the reference server's code (server/EmbeddedServer), for either way of reaching it.
namespace serverlink {
std::unique_ptr<EmbeddedLink> StartOrFind(const EmbeddedLink::Start& start, std::string* error);
std::string NewSecret();
}  // namespace serverlink

// What the module of the server's code offers to an executable that opens it.
extern "C" {
using VelmoraServerStartFn = EmbeddedLink* (*)(const EmbeddedLink::Start* start, std::string* error);
using VelmoraServerSecretFn = void (*)(std::string* out);
}

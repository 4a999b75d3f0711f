// The entry points of the module of the server's code (see ModuleOpen.cpp).
#include "app/embedded/ServerLink.h"

extern "C" {
__attribute__((visibility("default"))) EmbeddedLink* velmora_server_start(const EmbeddedLink::Start* start,
                                                                           std::string* error) {
    return serverlink::StartOrFind(*start, error).release();
}
__attribute__((visibility("default"))) void velmora_server_secret(std::string* out) { *out = serverlink::NewSecret(); }
}

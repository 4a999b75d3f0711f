#pragma once

#include "platform/LocalLinkSocket.h"

#include <filesystem>
#include <string>

// The desktop game's way for links of the "velmorazuda" scheme to reach the game: a second
// start with a link hands it through a local socket in the data folder to the game already
// running there (and opens no window); the running game polls the socket every frame and gives
// each link to the deep-link port. Links are never written to the console or the log.
class DeepLinkInbox {
public:
    static constexpr const char* kSocketName = "velmora-links.sock";
    static std::filesystem::path SocketPath(const std::filesystem::path& dataFolder) { return dataFolder / kSocketName; }

    // Whether the text is a link of the game's scheme.
    static bool IsGameLink(const std::string& text);
    // A second start: true when a game running on this data folder took the link.
    static bool HandToRunningGame(const std::filesystem::path& dataFolder, const std::string& link);

    // The running game: listens on the data folder's socket; false (the game goes on without
    // it) when it cannot.
    bool Open(const std::filesystem::path& dataFolder, std::string* error = nullptr);
    // Hands every link that arrived to the deep-link port; returns how many.
    int Poll();
    // Gives one link to the deep-link port as if it had arrived.
    static void Deliver(const std::string& link);

private:
    platform::LocalLinkSocket socket_;
};

#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// A local (Unix domain) socket in the data folder through which a second start of the game
// hands its link to the one already running. The running game listens; a second start first
// tries to deliver. Texts are one line each, at most kMaxTextBytes.
class LocalLinkSocket {
public:
    static constexpr size_t kMaxTextBytes = 4096;

    LocalLinkSocket() = default;
    ~LocalLinkSocket();
    LocalLinkSocket(const LocalLinkSocket&) = delete;
    LocalLinkSocket& operator=(const LocalLinkSocket&) = delete;

    // Delivers the text to a game listening on the path; false when none listens there.
    static bool Deliver(const std::filesystem::path& path, const std::string& text);

    // Starts listening on the path (a stale socket file left by a game that died is replaced);
    // false with the reason when it cannot.
    bool Listen(const std::filesystem::path& path, std::string* error = nullptr);
    bool listening() const { return fd_ >= 0; }
    // The texts delivered since the last call; never blocks.
    std::vector<std::string> Poll();
    // Stops listening and removes the socket file.
    void Close();

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace platform

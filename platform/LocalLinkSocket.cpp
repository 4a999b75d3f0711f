/*
 * Passes single lines of text between processes over a Unix domain stream socket. Deliver
 * connects, writes one line ended by a newline and closes. On the other side Listen binds the
 * socket file, Poll collects the finished lines, and Close removes the file. Both Deliver and
 * Listen use Connect, the latter to find out whether the path is already being served.
 */
#include "platform/LocalLinkSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// The path must leave room for a terminating zero, which the memset supplies: with the 108-byte
// sun_path of Linux, 107 bytes fit and 108 are refused.
bool Address(const std::filesystem::path& path, sockaddr_un& address) {
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof(address.sun_path)) return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size());
    return true;
}

// Returns a connected descriptor that the caller must close, or -1 for any failure.
int Connect(const std::filesystem::path& path) {
    sockaddr_un address{};
    if (!Address(path, address)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

LocalLinkSocket::~LocalLinkSocket() { Close(); }

bool LocalLinkSocket::Deliver(const std::filesystem::path& path, const std::string& text) {
    // The newline marks the end of the message, so one inside the text would cut it short at the
    // receiver.
    if (text.size() > kMaxTextBytes || text.find('\n') != std::string::npos) return false;
    int fd = Connect(path);
    if (fd < 0) return false;
    std::string line = text + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL turns a receiver that has gone away into an error return; otherwise SIGPIPE
        // would by default end this process. A send may take only part of the line, hence the
        // loop.
        ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    ::close(fd);
    // True means the system accepted the whole line, not that the other side has read it.
    return sent == line.size();
}

bool LocalLinkSocket::Listen(const std::filesystem::path& path, std::string* error) {
    Close();
    sockaddr_un address{};
    if (!Address(path, address)) {
        if (error) *error = "the socket path is too long";
        return false;
    }
    // A socket file nobody answers on is left from a game that ended without closing it.
    if (int other = Connect(path); other >= 0) {
        ::close(other);
        if (error) *error = "another game listens there";
        return false;
    }
    // bind fails when the file exists, so the stale one goes first. An error in removing it is
    // ignored here, as bind then reports the trouble.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    // Non-blocking, so that accept4 in Poll returns at once when nobody is waiting.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0) {
        // The error text is taken before close, which may change errno.
        if (error) *error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::chmod(path.c_str(), 0600);  // only this user's starts may hand over a link
    // The members are set only after everything has succeeded, so Close never removes a file that
    // this object did not bind.
    fd_ = fd;
    path_ = path;
    return true;
}

std::vector<std::string> LocalLinkSocket::Poll() {
    std::vector<std::string> texts;
    if (fd_ < 0) return texts;
    // At most eight senders are served per call; others stay queued for the next one.
    for (int accepted = 0; accepted < 8; ++accepted) {
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        // The sender writes its one line and closes; a slow or silent one is given up after
        // a short while so that the frame is never held.
        std::string text;
        char buffer[512];
        bool complete = false;
        // A text of exactly kMaxTextBytes still lacks its newline, so reading goes on at that size
        // and stops only beyond it.
        while (text.size() <= kMaxTextBytes) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) break;
            ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
            if (auto end = text.find('\n'); end != std::string::npos) {
                // Drops the newline and whatever came after it.
                text.resize(end);
                complete = true;
                break;
            }
        }
        ::close(client);
        // A text whose newline never came, through time-out, early close or excess length, is
        // discarded.
        if (complete) texts.push_back(std::move(text));
    }
    return texts;
}

// May be called repeatedly: without a listening socket it does nothing, so the destructor can
// follow an explicit Close.
void LocalLinkSocket::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    path_.clear();
}

}  // namespace platform

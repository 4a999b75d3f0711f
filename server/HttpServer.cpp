/*
 * Serves a socket's requests in a loop whose waits for input are cut into short polls, so a stop
 * is noticed within about one poll. process_and_close_socket waits with WaitReadable, wraps the
 * socket in a Connection and hands it to the library's process_request, which reads and writes
 * through that stream. Connection's reads go back to WaitReadable, so a half-sent request is
 * interrupted in the same way. The socket is closed here, after the loop, and not by Connection.
 */
#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace server {

// One request's stream over the connection, buffered as the library's own.
class HttpServer::Connection : public httplib::Stream {
public:
    Connection(const HttpServer& server, socket_t sock) : server_(server), sock_(sock) {}

    bool is_readable() const override {
        // Bytes already buffered count as readable; polling the socket for them could wait
        // although the data is here.
        return used_ < filled_ || server_.WaitReadable(sock_, server_.read_timeout_sec_, server_.read_timeout_usec_);
    }

    bool is_writable() const override {
        pollfd p{sock_, POLLOUT, 0};
        // poll takes milliseconds: 5 s and 250000 us become 5250.
        const int ms = static_cast<int>(server_.write_timeout_sec_ * 1000 + server_.write_timeout_usec_ / 1000);
        int n = 0;
        do n = ::poll(&p, 1, ms);
        while (n < 0 && errno == EINTR);
        return n > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
    }

    ssize_t read(char* ptr, size_t size) override {
        if (used_ < filled_) {
            const size_t n = std::min(size, filled_ - used_);
            std::memcpy(ptr, buffer_.data() + used_, n);
            used_ += n;
            return static_cast<ssize_t>(n);
        }
        if (!is_readable()) return -1;
        // A read at least as large as the buffer goes straight to the caller's memory and saves a
        // copy; the buffer is empty at this point, so no bytes are overtaken.
        if (size >= buffer_.size()) return Receive(ptr, size);
        used_ = filled_ = 0;
        const ssize_t n = Receive(buffer_.data(), buffer_.size());
        if (n <= 0) return n;
        filled_ = static_cast<size_t>(n);
        const size_t given = std::min(size, filled_);
        std::memcpy(ptr, buffer_.data(), given);
        used_ = given;
        return static_cast<ssize_t>(given);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n = 0;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which
        // would end the process by default. The count may be less than size.
        do n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(&getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(&getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    ssize_t Receive(char* ptr, size_t size) {
        ssize_t n = 0;
        do n = ::recv(sock_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void Address(int (*which)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (which(sock_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
            if (inet_ntop(AF_INET, &a->sin_addr, text, sizeof text)) ip = text;
            port = ntohs(a->sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
            if (inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text)) ip = text;
            port = ntohs(a->sin6_port);
        }
    }

    const HttpServer& server_;
    socket_t sock_;
    std::array<char, 4096> buffer_{};
    // Unread bytes lie from used_ up to filled_; equal values mean an empty buffer.
    size_t used_ = 0, filled_ = 0;
};

bool HttpServer::WaitReadable(socket_t sock, time_t seconds, time_t micros) const {
    // The steady clock keeps the deadline right when the system time is set. It is checked after a
    // poll, so a wait may run about one poll past it, and a time of zero still polls once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds) + std::chrono::microseconds(micros);
    while (!Stopped()) {
        pollfd p{sock, POLLIN, 0};
        const int n = ::poll(&p, 1, kStopCheckMillis);
        if (n > 0) return true;  // a request, or the peer's end (which the read then sees)
        if (n < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= end) return false;
    }
    return false;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    bool ok = false;
    // As the library does: up to the keep-alive count of requests, each awaited at most the
    // keep-alive time; the last one is answered with the connection closed.
    for (size_t left = keep_alive_max_count_; left > 0 && WaitReadable(sock, keep_alive_timeout_sec_, 0); --left) {
        Connection stream(*this, sock);
        bool closed = false;
        // The second argument asks for the connection to close after this answer: on the last
        // counted request, or when the server has stopped by the time the request begins.
        ok = process_request(stream, left == 1 || Stopped(), closed, nullptr);
        if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace server

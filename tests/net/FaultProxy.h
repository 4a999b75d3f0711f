#pragma once

// A proxy on 127.0.0.1 in front of a real server that misbehaves at random: for each request it
// either passes it on, answers 500 with an HTML page, drops the connection before the server
// sees the request, or passes it on and drops the connection before the answer comes back (the
// server has done the work, the game does not know). One connection at a time, each bounded by
// socket time-outs, on a thread of its own.

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

class FaultProxy {
public:
    enum Fault { Pass, Error500, DropBefore, DropAfter, kFaults };

    FaultProxy(int backendPort, unsigned seed, int passPercent) : backend_(backendPort), random_(seed), pass_(passPercent) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(listener_, 64) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FaultProxy() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    // How many requests met each fault so far.
    int count(Fault fault) const { return counts_[fault].load(); }
    // From now on every request passes (or only some, by percent).
    void SetPassPercent(int percent) {
        std::lock_guard<std::mutex> hold(lock_);
        pass_ = percent;
    }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return address;
    }
    static void Limit(int fd, int seconds) {
        timeval limit{seconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    static bool SendAll(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // The whole request: headers, then as many body bytes as Content-Length names.
    static bool ReadRequest(int fd, std::string& request) {
        char buffer[16 * 1024];
        size_t headerEnd = std::string::npos;
        size_t length = 0;
        while (true) {
            if (headerEnd == std::string::npos) {
                headerEnd = request.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    std::string lower = request.substr(0, headerEnd);
                    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    size_t at = lower.find("\r\ncontent-length:");
                    if (at != std::string::npos) length = std::stoul(lower.substr(at + 17));
                }
            }
            if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + length) return true;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            request.append(buffer, static_cast<size_t>(n));
        }
    }
    // The backend's whole answer (it closes the connection after it), or "" when it is down.
    std::string Forward(const std::string& request) const {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Limit(fd, 5);
        sockaddr_in address = Loopback(backend_);
        std::string answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SendAll(fd, request)) {
            char buffer[16 * 1024];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        return answer;
    }
    Fault Choose() {
        std::lock_guard<std::mutex> hold(lock_);
        if (static_cast<int>(random_() % 100) < pass_) return Pass;
        return static_cast<Fault>(1 + random_() % (kFaults - 1));
    }
    void Handle(int client) {
        Limit(client, 2);
        std::string request;
        if (!ReadRequest(client, request)) return;
        const Fault fault = Choose();
        ++counts_[fault];
        switch (fault) {
            case Pass: SendAll(client, Forward(request)); break;
            case Error500: {
                const std::string page = "<html><body><h1>500 Internal Server Error</h1></body></html>";
                SendAll(client, "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nContent-Length: " +
                                    std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                break;
            }
            case DropBefore: break;
            case DropAfter: Forward(request); break;
            case kFaults: break;
        }
    }
    void Serve() {
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            Handle(client);
            ::close(client);
        }
    }

    int backend_;
    int listener_ = -1;
    int port_ = 0;
    std::mt19937 random_;
    int pass_;
    std::mutex lock_;
    std::atomic<int> counts_[kFaults] = {};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace nettest

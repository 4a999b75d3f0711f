/*
 * Spawns the Node script, learns its port from the first line it prints, and lets a test freeze,
 * thaw or end it by signal. Start has to succeed before port() and url() are of use, since both
 * rest on that line. A test then points its client at url() and calls FramesUntil, which keeps the
 * engine running while the server answers in real time. The destructor ends a child that still
 * runs, so a case may return early.
 */
#pragma once

// The npm socket.io test server (tests/platform/socketio_server) as a child process of a test,
// on 127.0.0.1, and a loop that runs engine frames until something holds.

#include "engine/Engine.h"
#include "tests/support/TestDirs.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

inline std::filesystem::path SocketIoServerDir() {
    return SourceDir() / "tests/platform/socketio_server";
}

// The node process of the test server.
class SocketIoTestServer {
public:
    // port 0: any free port.
    bool Start(int port, int pingIntervalMs = 25000, int pingTimeoutMs = 20000) {
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script = (SocketIoServerDir() / "server.js").string();
        std::vector<std::string> args = {"node", script, "--port", std::to_string(port), "--ping-interval",
                                         std::to_string(pingIntervalMs), "--ping-timeout", std::to_string(pingTimeoutMs)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end has to go: end of file comes only once no writer is
        // left, so fgets below would otherwise wait forever on a child that exits without
        // printing.
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return false;
        }
        FILE* in = fdopen(out[0], "r");
        char line[128] = {};
        // Blocks until the child prints a line or closes its output; "PORT 4100" sets port_ to
        // 4100. On anything else Start returns false but pid_ stays set, so the destructor still
        // ends the child.
        bool ok = std::fgets(line, sizeof line, in) && std::sscanf(line, "PORT %d", &port_) == 1;
        std::fclose(in);
        return ok;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    void Pause() { kill(pid_, SIGSTOP); }
    void Resume() { kill(pid_, SIGCONT); }
    ~SocketIoTestServer() {
        if (pid_ > 0) Resume();
        Kill();
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/socket.io/"; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs frames (the engine loop pumps the client) until pred holds or the time is up.
inline bool FramesUntil(const std::function<bool()>& pred, double seconds) {
    using Clock = std::chrono::steady_clock;
    auto until = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    // The predicate is asked before the clock, so a condition that already holds returns true
    // without a frame, whatever the limit.
    while (!pred()) {
        if (Clock::now() > until) return false;
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testsupport

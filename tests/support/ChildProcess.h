#pragma once

// A program the test starts as a child process: its first line on standard output is read
// (the servers print "PORT <n>" there), its standard error goes to the test's, and it is killed
// when the object goes.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Kill(); }

    // Starts the program (searched in PATH); false when it cannot be started.
    bool Start(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return false;
        }
        out_ = out[0];
        return true;
    }
    // The first line of its standard output, waited for at most `seconds`; "" when none came.
    std::string FirstLine(double seconds = 20) {
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (out_ >= 0 && std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char c = 0;
            if (read(out_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return "";
    }
    // A whole line of its standard output if one is there now (never waits); nullopt otherwise,
    // also once the output has ended.
    std::optional<std::string> PollLine() {
        while (out_ >= 0) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return std::nullopt;
            char c = 0;
            if (read(out_, &c, 1) != 1) {
                close(out_);
                out_ = -1;
                return std::nullopt;
            }
            if (c == '\n') {
                std::string line = std::move(pending_);
                pending_.clear();
                return line;
            }
            pending_ += c;
        }
        return std::nullopt;
    }
    // The port of a "PORT <n>" first line, 0 when there was none.
    int ReadPort(double seconds = 20) {
        int port = 0;
        return std::sscanf(FirstLine(seconds).c_str(), "PORT %d", &port) == 1 ? port : 0;
    }
    void Kill(int signal = SIGKILL) {
        if (pid_ > 0) {
            kill(pid_, signal);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (out_ >= 0) close(out_);
        out_ = -1;
    }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

}  // namespace testsupport

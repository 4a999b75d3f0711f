#pragma once

// A player's game as its own process: `velmora-cli join`, its standard output read as it comes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

// One student's game: `velmora-cli join` as its own process. Its standard output (one line per
// shared run) is read as it comes; its standard error goes to a file, shown when the test fails.
class GameProcess {
public:
    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() {
        Kill();
        if (out_ >= 0) close(out_);
    }
    // Ends the game at once, as a tablet that is switched off.
    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            exit_ = -1;
        }
    }

    bool Start(const std::vector<std::string>& args, const std::filesystem::path& errFile) {
        errFile_ = errFile;
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all = {VELMORA_CLI_PATH, "join"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, VELMORA_CLI_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }
    const std::vector<std::string>& Lines() {
        char buffer[4096];
        ssize_t n;
        while (out_ >= 0 && (n = read(out_, buffer, sizeof buffer)) > 0) pending_.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
            lines_.push_back(pending_.substr(0, end));
        return lines_;
    }
    std::string ErrorText() const {
        std::ifstream in(errFile_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The exit code once the process has ended (without waiting); nullopt while it runs.
    std::optional<int> Exited() {
        if (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
            pid_ = -1;
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return exit_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::optional<int> exit_;
    std::filesystem::path errFile_;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace testsupport

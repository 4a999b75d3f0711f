#pragma once

// A student's game as its own process (`velmora-cli join`), and the small four-lane stage the
// class tests give every game, with a way to its flag for each player.

#include "support/TestDirs.h"

#include <nlohmann/json.hpp>

#include <array>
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

namespace collabtest {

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

// A stage of four lanes, robot k starting on (3k + 1, 0) facing +y; its flag is one tile north
// and one tile to the side `side` (-1 west, +1 east), with the two tiles between, so that each of
// the players' programs below wins on any lane.
inline nlohmann::ordered_json FourLaneStage(int side) {
    using Json = nlohmann::ordered_json;
    Json players = Json::array(), tiles = Json::array();
    for (int k = 0; k < 4; ++k) {
        const int x = 3 * k + 1;
        players.push_back({{"startPosX", x}, {"startPosY", 0}, {"startPosZ", 0}, {"startRotation", 1},
                           {"endPosX", x + side}, {"endPosY", 1}, {"endPosZ", 0}});
        for (const auto& t : {std::array<int, 2>{x, 0}, {x, 1}, {x + side, 0}})
            tiles.push_back({{"posX", t[0]}, {"posY", t[1]}, {"posZ", 0}, {"typeId", 1}});
    }
    Json limits = Json::array();
    for (int type : {5, 6, 7}) limits.push_back({{"typeId", type}, {"limitCount", -1}});
    limits.push_back({{"typeId", 13}, {"limitCount", 6}});
    return {{"players", players}, {"stageMap", tiles}, {"additonal", Json::array()}, {"limitation", limits},
            {"starCondition", {{"star_1", ""}, {"star_2", ""}, {"star_3", ""}}}, {"presetCommand", Json::array()},
            {"isArModeOn", 0}, {"totalNoOfCrystal", 0}};
}

// Four ways to the flag of such a lane, and the facing each ends with (yaw of +y is 0, +x 90,
// -x 270): along the lane then across, or across then along, with turns on the way.
struct Way {
    std::string program;
    int yaw;
};
inline Way WayTo(int side, int player) {
    const std::string toward = side > 0 ? "TR" : "TL", back = side > 0 ? "TL" : "TR";
    const int acrossYaw = side > 0 ? 90 : 270;
    switch (player) {
        case 0: return {"F," + toward + ",F", acrossYaw};
        case 1: return {toward + ",F," + back + ",F", 0};
        case 2: return {toward + "," + back + ",F," + toward + ",F", acrossYaw};
        default: return {back + "," + toward + "," + toward + ",F," + back + ",F", 0};
    }
}

}  // namespace collabtest

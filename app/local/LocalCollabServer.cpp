/*
 * Runs the Node collaboration server as a child process for a local play. Start checks what it can
 * beforehand (a loopback address, Node, the npm packages, the secret file), so that each failure
 * has its own reason, then spawns Node with its output on a pipe. A reader thread takes the first
 * line from that pipe and settles the shared Startup record, from which WaitUntilListening and
 * Settled answer. The destructor ends Node, joins the reader and collects the child, in that
 * order.
 */
#include "app/local/LocalCollabServer.h"

#include "app/local/EmbeddedLink.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kStartSeconds = 15;

// The port of "http://127.0.0.1:P/…" or "http://localhost:P/…"; 0 for any other address.
int LoopbackPort(const std::string& address) {
    for (const std::string origin : {"http://127.0.0.1:", "http://localhost:"}) {
        if (address.compare(0, origin.size(), origin) != 0) continue;
        int port = std::atoi(address.c_str() + origin.size());
        return port > 0 && port < 65536 ? port : 0;
    }
    return 0;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

// Written once by the reader thread and read by the game's side, under lock. Once settled is true,
// either port is above 0 or why says what went wrong.
struct LocalCollabServer::Startup {
    mutable std::mutex lock;
    std::condition_variable changed;
    bool settled = false;
    int port = 0;
    std::string why;
};

// Returns the secret kept in the data folder, making and storing one on first use, so later plays
// with the same folder share it. An empty first line counts as no secret and the file is written
// anew.
std::optional<std::string> LocalCollabServer::SharedSecret(const std::filesystem::path& dataFolder, std::string& why) {
    const auto file = dataFolder / "collab.secret";
    std::string secret;
    if (std::ifstream in(file); in && std::getline(in, secret) && !secret.empty()) return secret;
    secret = EmbeddedLink::NewSecret(&why);
    if (secret.empty()) return std::nullopt;
    // Mode 0600 lets only the owner read the secret; it takes effect when the file is created, not
    // on one that exists.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        why = "the secret file " + file.string() + " cannot be written";
        return std::nullopt;
    }
    std::string line = secret + "\n";
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!written) {
        why = "the secret file " + file.string() + " cannot be written";
        return std::nullopt;
    }
    return secret;
}

std::unique_ptr<LocalCollabServer> LocalCollabServer::Start(const Options& options, std::string& why) {
    int port = LoopbackPort(options.socketURL);
    if (port == 0) {
        why = "the Local environment's socket address " + options.socketURL + " is not a port of this machine";
        return nullptr;
    }
    if (!OnPath("node")) {
        why = "Node is not installed";
        return nullptr;
    }
    auto dir = options.scriptDir.empty() ? std::filesystem::path(VELMORA_SOURCE_DIR) / "server/collab" : options.scriptDir;
    if (!std::filesystem::exists(dir / "node_modules/socket.io")) {
        why = "its npm packages are not installed (npm ci in " + dir.string() + ")";
        return nullptr;
    }
    std::string secretWhy;
    // The value itself is not needed here: the call makes sure the file exists, and Node gets its
    // path, which keeps the secret off the command line.
    if (!SharedSecret(options.dataFolder, secretWhy)) {
        why = secretWhy;
        return nullptr;
    }

    int out[2];
    // Close-on-exec: only Node gets the writing end (as its output), so its end is seen here.
    if (pipe2(out, O_CLOEXEC) != 0) {
        why = "no pipe to start it";
        return nullptr;
    }
    std::string log = (options.dataFolder / "collab.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not inherit close-on-exec, so Node keeps it as its standard
    // output while the original descriptor closes.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Appending keeps the messages of earlier plays in the log.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> args = {"node", (dir / "server.js").string(), "--api", options.apiAddress + "/",
                                     "--secret-file", (options.dataFolder / "collab.secret").string(),
                                     "--port", std::to_string(port), "--state-file", (options.dataFolder / "rooms.json").string(),
                                     "--exit-with-parent"};
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // the spawn has returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the writing end, the reader would never see the pipe end if Node
    // quit early.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        why = "node cannot be started";
        return nullptr;
    }
    auto server = std::unique_ptr<LocalCollabServer>(new LocalCollabServer());
    server->pid_ = pid;
    // Its first line names the port it listens on; it ends at once when it cannot listen. The
    // line is read beside the game, which does not need the server before its first screens.
    server->reader_ = std::thread([startup = server->startup_, fd = out[0], port, log] {
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            // Waiting at most 50 ms at a time lets the loop check its deadline even when Node
            // prints nothing.
            if (poll(&p, 1, 50) <= 0) continue;
            char c = 0;
            // Stops at the end of the line or when the pipe closes; in the second case the line
            // may be empty or cut short, and the parse below decides.
            if (read(fd, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        close(fd);
        int listening = 0;
        std::lock_guard<std::mutex> hold(startup->lock);
        // "PORT 4100" gives 4100; a missing or different line leaves port at 0 and sets why.
        if (std::sscanf(line.c_str(), "PORT %d", &listening) == 1 && listening > 0)
            startup->port = listening;
        else
            startup->why = "it did not start (port " + std::to_string(port) + " taken?); see " + log;
        startup->settled = true;
        startup->changed.notify_all();
    });
    return server;
}

LocalCollabServer::LocalCollabServer() : startup_(std::make_shared<Startup>()) {}

// Blocks until the reader has settled, then returns the port, or 0 with the reason in why. Settled
// tells beforehand whether this would wait.
int LocalCollabServer::WaitUntilListening(std::string* why) const {
    std::unique_lock<std::mutex> hold(startup_->lock);
    // The reader gives up after the start-up limit, so this wait ends.
    startup_->changed.wait(hold, [this] { return startup_->settled; });
    if (why) *why = startup_->why;
    return startup_->port;
}

bool LocalCollabServer::Settled() const {
    std::lock_guard<std::mutex> hold(startup_->lock);
    return startup_->settled;
}

LocalCollabServer::~LocalCollabServer() {
    // Ending Node closes its output, which ends the reader.
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (reader_.joinable()) reader_.join();
    // Collects the ended child so that no zombie stays behind. Until then its process id cannot be
    // reused, so the signal above reaches no other process.
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

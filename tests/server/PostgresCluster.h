#pragma once

// A PostgreSQL cluster of the test process's own: made by initdb in a temporary folder, reached
// only through a Unix socket in that folder (no TCP port), started on first use and stopped when
// the process ends. The server refuses to run as root, so under root its programs run as the
// unprivileged "postgres" user (runuser). Without the PostgreSQL programs it is unavailable and
// says why.

#include "support/TestDirs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class PostgresCluster {
public:
    // The process's cluster (started on the first call).
    static PostgresCluster& Shared() {
        static PostgresCluster cluster;
        return cluster;
    }
    ~PostgresCluster() {
        if (running_) Control({"stop", "-m", "immediate"});
    }

    static std::filesystem::path Programs() {
        if (const char* env = std::getenv("VELMORA_PG_BIN"); env && *env) return env;
        std::filesystem::path found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found = entry.path() / "bin";
        return found;
    }
    static bool ProgramsInstalled() {
        auto bin = Programs();
        return !bin.empty() && std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl");
    }

    bool available() const { return running_; }
    const std::string& whyUnavailable() const { return why_; }

    // A new empty database of the cluster, as a store address.
    std::string NewDatabase() {
        std::string name = "store_" + std::to_string(++databases_);
        // CREATE DATABASE cannot run in a transaction; the name is ours, not outside input.
        if (!RunPsql("CREATE DATABASE " + name)) throw std::runtime_error("cannot create the database " + name);
        return Address(name);
    }
    std::string Address(const std::string& database) const {
        return "postgres:host=" + dir_->path().string() + " port=5432 dbname=" + database + " user=velmora";
    }
    const std::filesystem::path& dataDir() const { return data_; }

    // Stops the server, as a crash would or as an administrator does, and starts it again on the
    // same data and socket.
    bool Stop(bool immediate = false) {
        running_ = !Control({"stop", "-m", immediate ? "immediate" : "fast"});
        return !running_;
    }
    bool Start() {
        running_ = Control({"start", "-w", "-t", "60", "-l", (dir_->path() / "server.log").string()});
        return running_;
    }

    // Runs a program; under root as the unprivileged user. True when it exits with 0.
    bool Program(const std::string& name, std::vector<std::string> args) const {
        std::vector<std::string> argv;
        if (geteuid() == 0) argv = {"runuser", "-u", user_, "--"};
        argv.push_back((bin_ / name).string());
        argv.insert(argv.end(), args.begin(), args.end());
        return Spawn(argv);
    }

private:
    PostgresCluster() {
        bin_ = Programs();
        if (!ProgramsInstalled()) {
            why_ = "the PostgreSQL server programs (initdb, pg_ctl) are not installed";
            return;
        }
        dir_ = std::make_unique<TempDir>("velmora-pg");
        data_ = dir_->path() / "data";
        if (geteuid() == 0) {
            passwd* pw = getpwnam(user_.c_str());
            if (!pw) {
                why_ = "running as root and there is no unprivileged \"postgres\" user to run the server";
                return;
            }
            if (chown(dir_->path().c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                why_ = "cannot hand the cluster folder to the postgres user";
                return;
            }
        }
        if (!Program("initdb", {"-D", data_.string(), "-U", "velmora", "-A", "trust", "-E", "UTF8", "--no-sync", "--no-instructions"})) {
            why_ = "initdb failed";
            return;
        }
        {
            std::ofstream conf(data_ / "postgresql.conf", std::ios::app);
            conf << "listen_addresses = ''\n"
                 << "unix_socket_directories = '" << dir_->path().string() << "'\n"
                 << "max_connections = 200\nfsync = off\nfull_page_writes = off\n"
                 << "shared_buffers = 32MB\n";
        }
        if (!Start()) why_ = "the PostgreSQL server did not start (see its server.log)";
    }

    bool Control(std::vector<std::string> args) const {
        args.insert(args.begin(), {"-D", data_.string()});
        return Program("pg_ctl", args);
    }
    bool RunPsql(const std::string& sql) const {
        std::filesystem::path psql = "/usr/bin/psql";
        if (std::filesystem::exists(bin_ / "psql")) psql = bin_ / "psql";
        return Spawn({psql.string(), "-q", "-v", "ON_ERROR_STOP=1", "-h", dir_->path().string(), "-U", "velmora", "-d", "postgres", "-c", sql});
    }
    static bool Spawn(const std::vector<std::string>& args) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::vector<char*> argv;
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::filesystem::path bin_;
    std::unique_ptr<TempDir> dir_;
    std::filesystem::path data_;
    std::string user_ = "postgres";
    std::string why_;
    bool running_ = false;
    int databases_ = 0;
};

}  // namespace testsupport

/*
 * Runs the built server program as a real process and talks to it as a client would. Accounts are
 * put into a fresh data directory by short runs of its add-account command, then a server is
 * started on that same directory. The first line the server prints carries the port, so a test
 * reads that line before it opens an HTTP client. Ending with SIGTERM and expecting exit code 0
 * checks the orderly shutdown as well.
 */
#include "support/TestDirs.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <tuple>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// velmora-server as a child process: its output, and its exit code once it ends.
class ServerProcess {
public:
    // When the pipe cannot be made, pid_ stays -1 and out_ null: ReadLine then gives "", which
    // fails the prefix check in the tests, and the destructor has nothing to end.
    explicit ServerProcess(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            std::string exe = VELMORA_SERVER_EXE;
            // execv wants writable char pointers, so they point into exe and copy, which must stay
            // alive and unmoved until the call.
            argv.push_back(exe.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and the buffered output
            // that the fork copied from the test process.
            _exit(127);
        }
        // With the parent's own write end left open, a read would wait forever after the child's
        // death instead of seeing the end of the output.
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~ServerProcess() {
        // A failed ASSERT leaves the test before Terminate, and this stops the server then. After
        // Terminate the pid is already reaped and may belong to another process, hence ended_.
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    // Waits for a whole line and keeps its newline; "" means the output has ended.
    std::string ReadLine() {
        char buffer[512];
        if (!out_ || !fgets(buffer, sizeof buffer, out_)) return "";
        return buffer;
    }
    // Gives -1 when the signal itself killed the server, so a test that expects 0 needs the server
    // to handle SIGTERM and exit by its own means.
    int Terminate() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool ended_ = false;
};

// A shell runs the command and the parts are not quoted, so flags must bring its own leading
// space, as in " --teacher". The password goes through standard input instead.
int AddAccount(const testsupport::TempDir& data, const std::string& name, const std::string& password, const std::string& flags = "") {
    std::string command = std::string(VELMORA_SERVER_EXE) + " add-account " + name + flags + " --data " + data.path().string() + " >/dev/null 2>&1";
    FILE* in = popen(command.c_str(), "w");
    if (!in) return -1;
    fputs((password + "\n").c_str(), in);
    // pclose flushes the password, closes the command's input and waits for its exit status.
    int status = pclose(in);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServerExecutable, AddsAPasswordAccountFromStandardInputThenServesIt) {
    testsupport::TempDir data;
    ASSERT_EQ(AddAccount(data, "ann", "s3cret pass"), 0);
    EXPECT_NE(AddAccount(data, "ann", "again"), 0);  // the name is taken

    ServerProcess server({"--data", data.path().string(), "--port", "0", "--content",
                          (testsupport::SourceDir() / "content").string()});
    std::string line = server.ReadLine();
    const std::string prefix = "velmora-server listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // Port 0 lets the system pick a free port; stoi reads the digits after the prefix and stops at
    // the newline.
    int port = std::stoi(line.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    auto answer = client.Post("/api/user/login", httplib::Params{{"username", "ann"}, {"password", "s3cret pass"}});
    ASSERT_TRUE(answer);
    auto body = nlohmann::json::parse(answer->body);
    EXPECT_EQ(body["success"], true) << answer->body;
    EXPECT_EQ(body["result"]["displayName"], "ann");
    EXPECT_EQ(server.Terminate(), 0);
}

// A teacher's account, and the collaboration server's secret read from a file: the internal
// token check knows the teacher from a student.
TEST(ServerExecutable, MakesATeacherAndOffersTheCollaborationServerItsTokenCheck) {
    testsupport::TempDir data;
    ASSERT_EQ(AddAccount(data, "mrs-lee", "pw1", " --teacher"), 0);
    ASSERT_EQ(AddAccount(data, "ann", "pw2"), 0);
    {
        // The file ends in a newline but the header below is sent without one, so the server has
        // to drop it when it reads the secret.
        std::ofstream(data / "secret") << "from-a-file\n";
    }
    ServerProcess server({"--data", data.path().string(), "--port", "0", "--content", (testsupport::SourceDir() / "content").string(),
                          "--collab-secret-file", (data / "secret").string()});
    std::string line = server.ReadLine();
    const std::string prefix = "velmora-server listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    httplib::Client client("127.0.0.1", std::stoi(line.substr(prefix.size())));
    for (auto [name, password, role] : {std::tuple{"mrs-lee", "pw1", "teacher"}, std::tuple{"ann", "pw2", "student"}}) {
        auto login = client.Post("/api/user/login", httplib::Params{{"username", name}, {"password", password}});
        ASSERT_TRUE(login);
        std::string token = nlohmann::json::parse(login->body)["result"]["userToken"];
        auto session = client.Post("/internal/collab/session", httplib::Headers{{"X-Collab-Secret", "from-a-file"}},
                                   nlohmann::json{{"token", token}}.dump(), "application/json");
        ASSERT_TRUE(session);
        EXPECT_EQ(nlohmann::json::parse(session->body)["result"]["role"], role) << session->body;
    }
    EXPECT_EQ(server.Terminate(), 0);
}

// An account its school keeps out: the right password is answered with 403 (the game's no-access
// panel), a wrong one as for any account, and another account logs in as before.
TEST(ServerExecutable, AnAccountAddedWithoutAccessIsRefusedWith403) {
    testsupport::TempDir data;
    ASSERT_EQ(AddAccount(data, "kim", "pw-kim", " --no-access"), 0);
    ASSERT_EQ(AddAccount(data, "ann", "pw-ann"), 0);
    ServerProcess server({"--data", data.path().string(), "--port", "0", "--content",
                          (testsupport::SourceDir() / "content").string()});
    std::string line = server.ReadLine();
    const std::string prefix = "velmora-server listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    httplib::Client client("127.0.0.1", std::stoi(line.substr(prefix.size())));
    struct Case {
        const char* name;
        const char* password;
        int status;
        int code;  // 0: a success
    };
    // The HTTP status and the code in the body are checked apart, since they can differ: a wrong
    // password gives 401 with code 102.
    for (const Case& c : {Case{"kim", "pw-kim", 403, 403}, Case{"kim", "wrong", 401, 102}, Case{"ann", "pw-ann", 200, 0}}) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        auto login = client.Post("/api/user/login", httplib::Params{{"username", c.name}, {"password", c.password}});
        ASSERT_TRUE(login);
        EXPECT_EQ(login->status, c.status);
        auto body = nlohmann::json::parse(login->body);
        EXPECT_EQ(body["success"], c.code == 0) << login->body;
        if (c.code != 0) {
            EXPECT_EQ(body["errors"]["code"], c.code);
            EXPECT_FALSE(body["result"].is_object() && body["result"].contains("userToken")) << "no token for a refused login";
        }
    }
    EXPECT_EQ(server.Terminate(), 0);
}

}  // namespace

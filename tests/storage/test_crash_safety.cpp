// A first start killed (SIGKILL) at random moments of its bootstrap: the next start always
// completes, both databases pass PRAGMA integrity_check, and no checksum record claims a
// package that is not fully unpacked, neither right after the kill nor after the next start.

#include "ContentChecks.h"
#include "support/TestDirs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// A running bootstrap child, its standard output read through a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;

    explicit Child(const fs::path& run) {
        fs::create_directories(run / "persistent");
        int pipeFds[2];
        if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string log = (run / "child.log").string();
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const std::string exe = VELMORA_BOOTSTRAP_CHILD, persistent = (run / "persistent").string(),
                          streaming = (run.parent_path() / "streaming").string(), prefs = (run / "prefs.json").string();
        std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(persistent.c_str()),
                                   const_cast<char*>(streaming.c_str()), const_cast<char*>(prefs.c_str()), nullptr};
        int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        out = pipeFds[0];
        if (rc != 0) throw std::runtime_error("cannot start the bootstrap child");
    }
    ~Child() {
        if (out >= 0) close(out);
    }
    char ReadOne() {
        char c = 0;
        return read(out, &c, 1) == 1 ? c : '\0';
    }
    // Waits for the end; the exit status, or -signal.
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

std::string Integrity(const fs::path& db) {
    if (!platform::Files::IsFile(db)) return "ok";
    platform::SqliteDatabase d(db);
    return d.IntegrityCheck();
}
}  // namespace

TEST(CrashSafety, AFirstStartKilledAnywhereIsCompletedByTheNextStart) {
    testsupport::TempDir root("velmora-crash");
    fs::copy(VELMORA_PACKAGED_DIR, root / "streaming", fs::copy_options::recursive);
    const fs::path streaming = root / "streaming";

    // How long an uninterrupted bootstrap takes, from its start to its report: the shortest
    // of three (the first start of a process on cold files can take much longer).
    Clock::duration length = Clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        Child child(root / ("whole" + std::to_string(i)));
        ASSERT_EQ(child.ReadOne(), 'S');
        auto start = Clock::now();
        ASSERT_EQ(child.ReadOne(), 'E');
        length = std::min(length, Clock::now() - start);
        ASSERT_EQ(child.Wait(), 0);
        std::printf("uninterrupted bootstrap: %lld us\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
    }

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The machine's load changes how long a bootstrap takes: a kill that came after the end
    // draws the range of the next ones in.
    long long span = std::chrono::duration_cast<std::chrono::microseconds>(length).count();
    const long long calibrated = span;

    // Up to 50 kills, within a time budget: on a loaded machine a bootstrap that syncs every
    // unpacked file can take a second or more, and at least 12 runs are always made.
    const int maxRuns = 50, minRuns = 12;
    const auto budget = std::chrono::seconds(40);
    const auto began = Clock::now();
    int runs = 0;
    int interrupted = 0;
    for (int i = 0; i < maxRuns && (i < minRuns || Clock::now() - began < budget); ++i, ++runs) {
        const fs::path run = root / ("run" + std::to_string(i));
        const long long wait = std::uniform_int_distribution<long long>(0, span + span / 5)(random);
        SCOPED_TRACE("run " + std::to_string(i) + ", killed " + std::to_string(wait) + " us into the bootstrap");
        {
            Child child(run);
            ASSERT_EQ(child.ReadOne(), 'S');
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
            kill(child.pid, SIGKILL);
            if (child.Wait() == -SIGKILL && child.ReadOne() != 'E') ++interrupted;
            else span = (span + wait) / 2;
        }
        EXPECT_EQ(storagetest::ClaimProblems(run / "persistent", streaming), "") << "right after the kill";

        Child next(run);
        EXPECT_EQ(next.ReadOne(), 'S');
        EXPECT_EQ(next.ReadOne(), 'E');
        ASSERT_EQ(next.Wait(), 0) << platform::Files::ReadText(run / "child.log").value_or("");
        EXPECT_EQ(Integrity(run / "persistent/coding.db"), "ok");
        EXPECT_EQ(Integrity(run / "persistent/PLLog.db"), "ok");
        EXPECT_EQ(storagetest::ClaimProblems(run / "persistent", streaming), "") << "after the next start";
        std::string missing;
        EXPECT_TRUE(storagetest::FullyUnpacked(streaming / "stage_images.zip", run / "persistent", &missing)) << missing;
        EXPECT_TRUE(storagetest::FullyUnpacked(streaming / "tncpp.zip", run / "persistent", &missing)) << missing;
        EXPECT_TRUE(storagetest::FullyUnpacked(streaming / "level_details.zip", run / "persistent/JSON", &missing)) << missing;
        platform::Files::Delete(run);
    }
    // The kills must have landed inside the bootstrap, not only after it.
    EXPECT_GE(interrupted, runs * 2 / 5);
    std::printf("bootstrap %lld us (range at the end %lld us); %d of %d runs cut short\n", calibrated, span, interrupted,
                runs);
}

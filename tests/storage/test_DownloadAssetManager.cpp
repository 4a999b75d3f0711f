/*
 * Updates downloadable packages from a local HTTP server and checks that a failed update leaves
 * neither new files nor a new record. A content description goes into ResetNeedUpdateItemList,
 * which keeps the entries whose checksum differs from the recorded one; RunUpdate then fetches and
 * unpacks them in order, and the tests compare files, checksum rows and leftovers. The plain
 * DownloadTest cases cover a normal update and the choice of outdated items. DownloadFaultTest
 * installs a good catalogue first, then disturbs the next update with a damaged package, a 404, a
 * stop, a write limit or a killed server.
 */
#include "DownloadFixture.h"

#include "config/GameDataConstant.h"

#include <sys/wait.h>
#include <unistd.h>

using DownloadEnum::DownloadAssetType;
using storagetest::DownloadTest;

namespace {

// Checks the fixed place of the archive first, then walks the whole persistent folder. The marks
// may stand anywhere in a name, so "x.download-1" counts as well as "x.download". The folder must
// exist, because the directory iterator throws on a missing one.
bool NoTemporariesLeft(const std::filesystem::path& persistent) {
    if (std::filesystem::exists(persistent / "Temp" / "file.zip")) return false;
    for (auto& e : std::filesystem::recursive_directory_iterator(persistent)) {
        const std::string name = e.path().filename().string();
        if (name.find(".download") != std::string::npos || name.find(".part") != std::string::npos ||
            name.find(".staging") != std::string::npos)
            return false;
    }
    return true;
}

TEST_F(DownloadTest, NewerPackagesAreUnpackedAndRecordedAndUnchangedOnesSkipped) {
    // The JSON text passed here comes back as the content of question_101.json, which lets a test
    // tell one catalogue from the next.
    StartServer(R"({"v":1})", 1);
    Json content = Content();
    manager->ResetNeedUpdateItemList(&content);
    ASSERT_EQ(manager->GetNeedUpdateItemsCount(), 4);  // level, stages 10 and 20, terms

    ASSERT_EQ(RunUpdate(), true);
    EXPECT_EQ(Read(JsonFolder() / "question_101.json"), R"({"v":1})");
    EXPECT_TRUE(platform::Files::IsFile(JsonFolder() / "question_201.json"));
    EXPECT_TRUE(platform::Files::IsFile(JsonFolder() / "levelstage.json"));
    EXPECT_TRUE(platform::Files::IsFile(persistent / "tncpp" / "en_US.txt"));
    // The recorded value must be the description's own checksum, since that comparison decides at
    // the next reset whether the item is outdated.
    EXPECT_EQ(Recorded(DownloadAssetType::LevelDetails), content["level"]["checksum"].get<std::string>());
    EXPECT_EQ(Recorded(DownloadAssetType::QuestionsByStage, "10"), content["question"][0]["checksum"].get<std::string>());
    EXPECT_EQ(Recorded(DownloadAssetType::QuestionsByStage, "20"), content["question"][1]["checksum"].get<std::string>());
    EXPECT_EQ(Recorded(DownloadAssetType::TNCPP), content["tncpp"]["checksum"].get<std::string>());
    // The terms package leaves a second trace: its version goes into the preferences, beside its
    // checksum row.
    EXPECT_EQ(engine::Preferences::GetString(GameDataConstant::CachedTNCPPVersionKey, ""),
              content["tncpp"]["version"].get<std::string>());
    EXPECT_EQ(manager->GetCurrentDownloadProgress(), 1.0f);
    EXPECT_TRUE(NoTemporariesLeft(persistent));

    // The same description again: everything is up to date.
    manager->ResetNeedUpdateItemList(&content);
    EXPECT_EQ(manager->GetNeedUpdateItemsCount(), 0);

    // A new question 101: only the stage 10 package is outdated (the catalogue is unchanged).
    const int rows = AssetRows();
    StartServer(R"({"v":2})", 1);
    Json newer = Content();
    manager->ResetNeedUpdateItemList(&newer);
    ASSERT_EQ(manager->GetNeedUpdateItemsCount(), 1);
    EXPECT_EQ(manager->GetNeedUpdateItemList()[0].assetType, DownloadAssetType::QuestionsByStage);
    ASSERT_EQ(RunUpdate(), true);
    EXPECT_EQ(Read(JsonFolder() / "question_101.json"), R"({"v":2})");
    EXPECT_EQ(Recorded(DownloadAssetType::QuestionsByStage, "10"), newer["question"][0]["checksum"].get<std::string>());
    EXPECT_EQ(AssetRows(), rows);  // the record was updated, not added
}

TEST_F(DownloadTest, RecordKeysAndSizesOfADescription) {
    // A stage package is recorded under its type and stage id, the level package under its type
    // alone. The cases below are judged against these two records.
    AssetChecksumTable::AddOrUpdateAssetChecksum(DownloadAssetType::QuestionsByStage, "c12", std::string("12"));
    AssetChecksumTable::AddOrUpdateAssetChecksum(DownloadAssetType::LevelDetails, "level", std::nullopt);
    // An id matches as text or as number: "12" and 12 both find the record c12, while 13 has none
    // and is outdated. Sizes are added in bytes and only the sum is cut down to whole mebibytes:
    // 2097151 is one byte short of two and gives 1, while 1048575 + 1048577 = 2097152 gives 2,
    // where cutting each item first would give 0 + 1. A null entry in the list is passed over and
    // the entries after it still count.
    struct Case {
        const char* description;
        int outdated;
        int mebibytes;
    } cases[] = {
        {R"({"question":[{"checksum":"c12","url":"u","size":1,"stageId":"12"}]})", 0, 0},
        {R"({"question":[{"checksum":"c12","url":"u","size":1,"stageId":12}]})", 0, 0},
        {R"({"question":[{"checksum":"c12","url":"u","size":1,"stageId":13}]})", 1, 0},
        {R"({"question":[null,{"checksum":"new","url":"u","size":2097151,"stageId":12}]})", 1, 1},
        {R"({"level":{"checksum":"level","url":"u","size":5},"question":[{"checksum":"x","url":"u","size":1048576,"stageId":12}]})", 1, 1},
        {R"({"level":{"checksum":"other","url":"u","size":1048575},"tncpp":{"checksum":"t","url":"u","size":1048577,"version":"3"}})", 2, 2},
        {R"({"level":[{"checksum":"other"}],"question":{"checksum":"x"}})", 0, 0},  // wrong shapes are skipped
    };
    for (const auto& c : cases) {
        Json description = Json::parse(c.description);
        manager->ResetNeedUpdateItemList(&description);
        EXPECT_EQ(manager->GetNeedUpdateItemsCount(), c.outdated) << c.description;
        EXPECT_EQ(manager->GetTotalUpdateItemSize(), c.mebibytes) << c.description;
    }
    // A null description is accepted and means that nothing needs an update.
    manager->ResetNeedUpdateItemList(nullptr);
    EXPECT_EQ(manager->GetNeedUpdateItemsCount(), 0);
}

// Installs the first catalogue, then serves a second one (question 101 and the large stage
// changed): every fault while updating to it must leave the first in place.
class DownloadFaultTest : public DownloadTest {
protected:
    // Passed for the large stage where its download must last long enough to be interrupted or
    // must outgrow the write limit; SetUp installs the small variant with 1.
    static constexpr int kLargeQuestions = 8;
    void SetUp() override {
        DownloadTest::SetUp();
        // The third argument varies the stage 20 package: a later server started with "1" leaves
        // that stage up to date, one started with "2" makes it outdated.
        StartServer(R"({"v":1})", 1, "1");
        Json content = Content();
        manager->ResetNeedUpdateItemList(&content);
        ASSERT_EQ(RunUpdate(), true);
        // Taken after a complete first update, so that the fault tests compare with installed
        // content and not with an empty folder.
        before = Snapshot();
        rowsBefore = AllAssetRows();
    }
    // Rows and files are checked together because they must agree: a new checksum beside old files
    // would make the next reset skip a package that was never installed. The update must also have
    // ended, since a running one refuses the next.
    void ExpectNothingChanged() {
        EXPECT_EQ(AllAssetRows(), rowsBefore);
        // Compared inside EXPECT_TRUE so that a mismatch prints this message and not the contents
        // of all the files.
        EXPECT_TRUE(Snapshot() == before) << "the installed content changed";
        EXPECT_TRUE(NoTemporariesLeft(persistent));
        EXPECT_FALSE(manager->IsUpdating());
    }
    // Whether the update's download is on its way (its request running, the end not reached):
    // checked after the first frames, before most of the package has moved.
    static bool MidDownload(DownloadAssetManager* m, Quorvane::Networking::DownloadHandler* h) {
        // The manager names its current request and the handler answers for that id. Progress is
        // -1 for an id the handler does not know and 1 when finished, so only the range from 0 up
        // to but not including 1 means under way. A request that has started without receiving
        // anything yet already qualifies.
        const int id = m->GetCurrentDownloadRequestId();
        const float p = h->GetDownloadProgress(id);
        return id >= 0 && h->IsDownloading(id) && p >= 0.0f && p < 1.0f;
    }
    // Only the large stage's package: the one a fault interrupts.
    static void OnlyTheLargeStage(Json& content) {
        // With a single item left, the request MidDownload sees can only be the large package. The
        // id is compared as a number, so a stageId given as the text "20" would be dropped.
        content.erase("level");
        content.erase("tncpp");
        Json stages = Json::array();
        for (const auto& q : content["question"])
            if (q["stageId"] == 20) stages.push_back(q);
        content["question"] = stages;
    }
    std::map<std::string, std::string> before;
    std::string rowsBefore;
};

TEST_F(DownloadFaultTest, ACorruptPackageIsNotRecordedAndFetchedAgain) {
    StartServer(R"({"v":2})", 1, "1");
    Json content = Content();
    // The server's package file damaged in place, same size.
    const auto file = PackageFile("questions_stage_10.zip");
    std::string bytes = Read(file);
    // XOR with a nonzero value changes each byte it touches, here every seventh, so headers and
    // data are both hit while the size stays right. The transfer therefore succeeds and the damage
    // shows only in unpacking. The description was taken beforehand, from the good package.
    for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    ASSERT_TRUE(platform::Files::WriteAtomic(file, bytes));
    manager->ResetNeedUpdateItemList(&content);
    ASSERT_EQ(manager->GetNeedUpdateItemsCount(), 1);
    EXPECT_EQ(RunUpdate(), false);
    EXPECT_TRUE(Logged("could not be unpacked"));
    ExpectNothingChanged();
    manager->ResetNeedUpdateItemList(&content);
    EXPECT_EQ(manager->GetNeedUpdateItemsCount(), 1);  // still outdated: the next start fetches it again
}

TEST_F(DownloadFaultTest, AMissingPackageStopsTheUpdateBeforeTheNextOne) {
    StartServer(R"({"v":2})", 1, "2");
    Json content = Content();
    // Only the address changes. The checksum still differs from the recorded one, so the item
    // stays in the list and is tried first.
    content["question"][0]["url"] = server->baseUrl() + "packages/missing.zip";  // answered 404
    manager->ResetNeedUpdateItemList(&content);
    ASSERT_EQ(manager->GetNeedUpdateItemsCount(), 2);  // stage 10, then stage 20
    EXPECT_EQ(RunUpdate(), false);
    EXPECT_EQ(manager->GetCurrentUpdatingItemIndex(), 0);  // stage 20 was not tried
    EXPECT_TRUE(Logged("status 404"));
    ExpectNothingChanged();
}

TEST_F(DownloadFaultTest, AStopMidDownloadRecordsNothing) {
    StartServer(R"({"v":1})", kLargeQuestions, "2");
    Json content = Content();
    OnlyTheLargeStage(content);
    manager->ResetNeedUpdateItemList(&content);
    ASSERT_EQ(manager->GetNeedUpdateItemsCount(), 1);
    bool stopped = false;
    // The callback can run many times during the update; the flag limits the stop to one call and
    // records that it happened.
    EXPECT_EQ(RunUpdate([&] {
                  if (!stopped && MidDownload(manager, Handler())) {
                      Handler()->ForceStopDownloadAll();
                      stopped = true;
                  }
              }),
              false);
    // A download that finished before it was caught halfway would leave the stop untested, so that
    // case is reported separately.
    EXPECT_TRUE(stopped) << "the download ended before it could be stopped";
    EXPECT_TRUE(Logged("Download stopped on request"));
    ExpectNothingChanged();
}

TEST_F(DownloadFaultTest, TheDiskFillingUpWhileWritingRecordsNothing) {
    StartServer(R"({"v":1})", kLargeQuestions, "2");
    Json content = Content();
    manager->ResetNeedUpdateItemList(&content);
    // Files of this process may grow to 4 MB: the database fits, the package does not.
    constexpr rlim_t kLimit = 4 << 20;
    ASSERT_LT(std::filesystem::file_size(persistent / "coding.db"), kLimit);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Once it is
    // ignored the write returns an error instead, which the download can report, so this has to
    // come before the limit is lowered.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so that the process may raise it again
    // afterwards.
    small.rlim_cur = kLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = RunUpdate();
    // Restored before any check of the result: an ASSERT that returned early in between would
    // leave the limit in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, false);
    EXPECT_TRUE(Logged("WriteFailed"));
    ExpectNothingChanged();
}

TEST_F(DownloadFaultTest, TheServerKilledMidDownloadRecordsNothing) {
    // The second catalogue served by velmora-server as a child process.
    std::filesystem::remove_all(serverDir / "content");
    // A package far larger than what the sockets between the two processes can buffer.
    storagetest::MakeContent(serverDir / "content", R"({"v":1})", 3 * kLargeQuestions, "2");
    testsupport::TempDir childData{"velmora-download-child"};
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        // The child sends its output into the pipe and becomes the server; port 0 lets the system
        // choose a free port. If execl returns, it has failed, and _exit leaves without running
        // the test's destructors or flushing its buffers a second time.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(VELMORA_SERVER_EXE, VELMORA_SERVER_EXE, "--data", childData.path().c_str(), "--port", "0", "--content",
              (serverDir / "content").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent has to give up its copy of the write end; otherwise fgets would wait forever on a
    // child that died without printing a line.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512] = {};
    // Blocks until the server announces itself, so this line serves both as the sign that it is
    // listening and as the source of its port.
    ASSERT_TRUE(fgets(line, sizeof line, lines));
    const std::string prefix = "velmora-server listening on http://127.0.0.1:";
    ASSERT_EQ(std::string(line).rfind(prefix, 0), 0u) << line;
    const int port = std::stoi(std::string(line).substr(prefix.size()));
    httplib::Client client("127.0.0.1", port);
    // The description is asked of the child and not taken from Content(), because the child is the
    // one that has to serve the package and be killed.
    auto answer = client.Post("/api/version", httplib::Params{{"appVersion", "1.0.0"}});
    ASSERT_TRUE(answer);
    Json content = Json::parse(answer->body)["result"]["content"];
    OnlyTheLargeStage(content);

    manager->ResetNeedUpdateItemList(&content);
    ASSERT_EQ(manager->GetNeedUpdateItemsCount(), 1);
    bool killed = false;
    EXPECT_EQ(RunUpdate([&] {
                  if (!killed && MidDownload(manager, Handler())) {
                      // SIGKILL cannot be caught, so the server has no chance to finish its
                      // answer. waitpid returns once the process is gone and leaves no zombie
                      // behind.
                      kill(child, SIGKILL);
                      waitpid(child, nullptr, 0);
                      killed = true;
                  }
              }),
              false);
    // Without this the server would outlive a test that never caught the download halfway. After
    // the waitpid above it must not run again, since the process id may have been reused.
    if (!killed) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    fclose(lines);
    EXPECT_TRUE(killed) << "the download ended before the server could be killed";
    ExpectNothingChanged();
}

}  // namespace

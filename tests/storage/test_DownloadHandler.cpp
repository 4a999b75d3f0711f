/*
 * Runs single downloads below the level of a whole update: their numbering and progress, the
 * destination after a failure, and the GameUtil call that also unpacks. Results arrive through
 * callbacks while engine frames pass, so a test starts a request and then calls PumpUntil until
 * the callback has filled a local variable. Those locals are captured by reference, so a request
 * should end before its test returns. The last test also checks that the manager refuses a second
 * update while one runs.
 */
#include "DownloadFixture.h"

using DownloadEnum::DownloadResultType;
using storagetest::DownloadTest;

namespace {

// Runs frames with a short real pause until the predicate holds (at most 20 s).
bool PumpUntil(const std::function<bool()>& done) {
    // Transfers take real time, so the 1 ms sleep gives them room between frames. The predicate is
    // asked once more at the end: a result that came with the last frame still counts, and a
    // timeout gives false.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine::Engine::Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST_F(DownloadTest, DownloadsAreNumberedAndTheirProgressIsKeptTenSeconds) {
    StartServer();
    auto* handler = Handler();
    const std::string url = server->baseUrl() + "packages/questions_stage_10.zip";
    std::vector<DownloadResultType> results;
    const int first = handler->DownloadFile(url, (persistent / "a.zip").string(), [&](DownloadResultType r) { results.push_back(r); });
    const int second = handler->DownloadFile(url, (persistent / "b.zip").string(), [&](DownloadResultType r) { results.push_back(r); });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(handler->IsDownloading(first));
    // 7 was never given out. -1 stands for an id the handler does not know, whether it never
    // existed or has been forgotten, as happens to both downloads at the end of this test.
    EXPECT_EQ(handler->GetDownloadProgress(7), -1.0f);
    ASSERT_TRUE(PumpUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector{DownloadResultType::Success, DownloadResultType::Success}));
    EXPECT_EQ(Read(persistent / "a.zip"), Read(PackageFile("questions_stage_10.zip")));
    EXPECT_FALSE(handler->IsDownloading(first));
    EXPECT_EQ(handler->GetDownloadProgress(first), 1.0f);
    // 9.5 s lies within the ten seconds and 9.5 + 1.5 = 11 s beyond them; the margins leave room
    // for the two downloads ending at slightly different times.
    engine::Engine::RunFor(9.5f);
    EXPECT_EQ(handler->GetDownloadProgress(first), 1.0f);
    engine::Engine::RunFor(1.5f);  // 11 s after the end
    EXPECT_EQ(handler->GetDownloadProgress(first), -1.0f);
    EXPECT_EQ(handler->GetDownloadProgress(second), -1.0f);
}

// A download that fails leaves the file it was to replace as it was.
TEST_F(DownloadTest, AFailedDownloadLeavesTheDestinationAlone) {
    StartServer();
    const auto dest = persistent / "kept.txt";
    ASSERT_TRUE(platform::Files::WriteAtomic(dest, "old bytes"));
    struct Case {
        std::string url;
        const char* why;
    } cases[] = {
        {server->baseUrl() + "packages/missing.zip", "a 404 answer"},
        {"http://127.0.0.1:1/packages/x.zip", "no server"},
    };
    // One case gets an answer with an error status, the other gets no connection at all; both have
    // to arrive as Failure and leave the old bytes.
    for (const auto& c : cases) {
        std::optional<DownloadResultType> result;
        Handler()->DownloadFile(c.url, dest.string(), [&](DownloadResultType r) { result = r; });
        ASSERT_TRUE(PumpUntil([&] { return result.has_value(); })) << c.why;
        EXPECT_EQ(result, DownloadResultType::Failure) << c.why;
        EXPECT_EQ(Read(dest), "old bytes") << c.why;
        // The exact listing catches a partial file left under another name, which the unchanged
        // bytes alone would not show.
        EXPECT_EQ(platform::Files::List(persistent), (std::vector<std::string>{"PLLog.db", "coding.db", "kept.txt"})) << c.why;
    }
}

TEST_F(DownloadTest, DownlaodFileUnpacksOrReportsFailureAndASecondUpdateIsRefused) {
    StartServer();
    auto* util = engine::Singleton<GameUtil>::Instance();
    std::optional<DownloadResultType> result;
    bool beforeUnzip = false;
    // With true the second argument is the folder to unpack into, not the name of the downloaded
    // file. The last callback is optional; the second call goes without it.
    util->DownlaodFile(server->baseUrl() + "packages/questions_stage_10.zip", JsonFolder().string(), true,
                       [&](DownloadResultType r) { result = r; }, [&] { beforeUnzip = true; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, DownloadResultType::Success);
    EXPECT_TRUE(beforeUnzip);
    EXPECT_EQ(Read(JsonFolder() / "question_101.json"), R"({"v":1})");
    EXPECT_FALSE(platform::Files::Exists(persistent / "Temp" / "file.zip"));

    // A file that is not a zip: Failure, and the folder keeps what it had.
    ASSERT_TRUE(platform::Files::WriteAtomic(PackageFile("questions_stage_10.zip"), std::string(
        std::filesystem::file_size(PackageFile("questions_stage_10.zip")), 'z')));
    // It still holds Success from the first call, and PumpUntil would return at once on that old
    // value.
    result.reset();
    util->DownlaodFile(server->baseUrl() + "packages/questions_stage_10.zip", JsonFolder().string(), true,
                       [&](DownloadResultType r) { result = r; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, DownloadResultType::Failure);
    EXPECT_EQ(platform::Files::List(JsonFolder()), (std::vector<std::string>{"question_101.json"}));
    EXPECT_FALSE(platform::Files::Exists(persistent / "Temp" / "file.zip"));

    // While one update runs, another is refused at once.
    Json content = Content();
    manager->ResetNeedUpdateItemList(&content);
    std::optional<bool> first, second;
    manager->UpdateNeedUpdateItems([&](bool ok) { first = ok; });
    manager->UpdateNeedUpdateItems([&](bool ok) { second = ok; });
    // No frame runs between the two calls, so the refusal has to arrive inside the second call
    // itself.
    EXPECT_EQ(second, false);
    // The accepted update is run to its end, because its callback writes to a local variable of
    // this test.
    ASSERT_TRUE(PumpUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first, false);  // the damaged stage 10 package
}

}  // namespace

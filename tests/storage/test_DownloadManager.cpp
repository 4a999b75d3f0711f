/*
 * Runs the download manager against a local HTTP server and checks both what it reports and what
 * ends up on disk. The server chooses its answer from words in the request path, so a test case
 * picks a 404, an HTML body or a picture simply by its URL. Each test starts a request, pumps
 * until the callback has filled an optional, and only then compares the outcome and the files.
 */
#include "StorageFixture.h"

#include "config/GameConfig.h"
#include "platform/HttpTestServer.h"
#include "storage/DownloadManager.h"

#include "engine/Singleton.h"

using storagetest::StorageTest;

namespace {

// The eight bytes of the PNG signature followed by plain text: enough to be told apart from the
// HTML body by its start, though it is no decodable picture. It holds no zero byte, so passing it
// through c_str() below loses nothing.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

class DownloadManagerTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        // The order of the checks matters: a path holding both words would get the 404, and
        // whatever holds neither gets the picture, even a path outside "images". A refused path is
        // therefore the manager's doing, not the server's.
        server.server().Get(R"(/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            if (req.path.find("missing") != std::string::npos) res.status = 404;
            else if (req.path.find("text") != std::string::npos) res.set_content("<html>not a picture</html>", "text/html");
            else res.set_content(kPng, "image/png");
        });
        server.Start();
        GameConfig::SetBaseURL(server.Url(""));
        manager = engine::Singleton<DownloadManager>::Instance();
    }
    // Everything under the writable folder, by path.
    std::vector<std::string> Files() const {
        // The walk starts at the test's root rather than at the persistent folder, so a picture
        // that escaped upwards would be listed too. The preferences file and the packaged assets
        // are left out because they are not downloads.
        std::vector<std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file() && e.path().filename() != "prefs.json" && !e.path().string().starts_with(streaming.string()))
                out.push_back(std::filesystem::relative(e.path(), dir.path()).string());
        // Directory iteration has no fixed order; sorting lets the result be compared with a
        // literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
    testsupport::HttpTestServer server;
    DownloadManager* manager = nullptr;
};

// Wherever the server's path points, a picture lands inside "images" or nowhere.
TEST_F(DownloadManagerTest, PicturesAreSavedOnlyInsideTheImagesFolder) {
    struct Case {
        const char* path;
        bool saved;
    } cases[] = {
        {"/images/level1.png", true},
        {"/images/sub/stage2.png", true},
        {"/images/../coding.db", false},
        {"/images/../../outside.png", false},
        {"/../outside.png", false},
        {"/Resources/x.png", false},
        {"/images/", false},
        {"/images/text.png", false},     // not a PNG
        {"/images/missing.png", false},  // 404
    };
    for (const auto& c : cases) {
        // Empty until the callback runs, which keeps "not reported yet" apart from "reported
        // false".
        std::optional<bool> saved;
        manager->DownloadImage(c.path, [&](bool ok) { saved = ok; });
        ASSERT_TRUE(testsupport::PumpUntil([&] { return saved.has_value(); })) << c.path;
        EXPECT_EQ(saved, c.saved) << c.path;
    }
    // Checked once after all the cases, so a file left behind by any refused path would show up as
    // an extra entry.
    EXPECT_EQ(Files(), (std::vector<std::string>{"persistent/images/level1.png", "persistent/images/sub/stage2.png"}));
    EXPECT_EQ(platform::Files::ReadText(persistent / "images" / "level1.png"), kPng);
}

TEST_F(DownloadManagerTest, CopiesAPackagedFileOrReportsFailure) {
    ASSERT_TRUE(platform::Files::WriteAtomic(persistent / "target.txt", "old"));
    ASSERT_TRUE(platform::Files::WriteAtomic(streaming / "source.txt", "new"));
    struct Case {
        std::string source;
        DownloadManager::DownloadReturnType result;
        const char* target;
    } cases[] = {
        {(streaming / "absent.txt").string(), DownloadManager::DownloadReturnType::Failure, "old"},
        {server.Url("/missing.txt"), DownloadManager::DownloadReturnType::Failure, "old"},
        {(streaming / "source.txt").string(), DownloadManager::DownloadReturnType::Success, "new"},
        {server.Url("/images/a.png"), DownloadManager::DownloadReturnType::Success, kPng.c_str()},
    };
    // The cases share one target and their order counts: the two failures must leave "old" in
    // place, then each success must replace what the previous case left.
    for (const auto& c : cases) {
        std::optional<DownloadManager::DownloadReturnType> result;
        manager->CopyLocalFolder(c.source, (persistent / "target.txt").string(), [&](auto r) { result = r; });
        ASSERT_TRUE(testsupport::PumpUntil([&] { return result.has_value(); })) << c.source;
        EXPECT_EQ(result, c.result) << c.source;
        EXPECT_EQ(platform::Files::ReadText(persistent / "target.txt"), std::string(c.target)) << c.source;
    }
}

}  // namespace

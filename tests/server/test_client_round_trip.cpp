// The game's HTTP client against the reference server: the requests as the game forms them
// (fixed headers, URL-encoded fields or a JSON body), the envelope back, and a content
// package downloaded to a file whose checksum is the one the version answer names.
#include "ServerFixture.h"
#include "platform/HttpTestServer.h"

#include "engine/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Sha256.h"
#include "platform/ZipArchive.h"

namespace {

// Runs the game's HTTP client against a live server from the base fixture and checks both ends of
// each exchange. Request builds a POST the way the game forms it, a test adds fields or a body,
// and Call sends it and pumps frames until an answer or a failure arrives. The first test passes
// the login's token into a play, then follows the version answer to a package on disk; the second
// swaps the server under the same client. Each log line the client emits is kept for the token
// search.
class ClientRoundTripTest : public ServerTest {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        ServerTest::SetUp();
        client.SetLogSink([this](const std::string& line, bool) { clientLog.push_back(line); });
    }
    // Requests go first, while the server and the log their callbacks may touch still exist; the
    // engine is reset last.
    void TearDown() override {
        client.DropAll();
        ServerTest::TearDown();
        engine::Engine::Reset();
    }

    platform::HttpRequest Request(const std::string& path) {
        platform::HttpRequest r;
        r.method = "POST";
        r.url = server_->baseUrl() + path;
        r.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}, {"App-Client", "org.velmora"},
                     {"App-Version", "0.1.0"}, {"User-Agent", "Velmora"}};
        r.redirect = platform::RedirectRule::ByHeader("redirection");
        return r;
    }
    // Sends and runs frames until the answer; the answer's JSON, or null after a failure.
    Json Call(platform::HttpRequest r, platform::HttpProgress* lastProgress = nullptr) {
        // Both callbacks write to these locals, and the pump ends as soon as either one is set.
        std::optional<platform::HttpResponse> response;
        bool failed = false;
        client.Send(std::move(r), {[&](const platform::HttpResponse& a) { response = a; }, [&](const platform::HttpFailure&) { failed = true; },
                                   [&](const platform::HttpProgress& p) {
                                       // Each report overwrites the one before, so the caller is
                                       // left with the final byte count.
                                       if (lastProgress) *lastProgress = p;
                                   }});
        EXPECT_TRUE(testsupport::PumpUntil([&] { return response || failed; }));
        if (!response) return nullptr;
        auto json = Json::parse(response->body, nullptr, false);
        // A body that isn't JSON comes back as its status number, say 200, so it can't be mistaken
        // for the null of a failed request.
        return json.is_discarded() ? Json(response->statusCode) : json;
    }

    platform::HttpClient client;
    std::vector<std::string> clientLog;
};
VELMORA_OVER_BOTH_STORES(ClientRoundTripTest);

TEST_P(ClientRoundTripTest, AGuestLogsInSendsAPlayAndDownloadsAPackageItWasTold) {
    auto guest = Call(Request("api/user/login/guest"));
    // Indexing a null result yields null, not true, so a failed call stops the test here.
    ASSERT_EQ(guest["success"], true) << guest.dump();
    std::string token = guest["result"]["userToken"];

    auto play = Request("api/result/entireRoundAnswer");
    play.body = LivePlay(token, 1004, 3, 2500).dump();
    auto stored = Call(play);
    ASSERT_EQ(stored["success"], true) << stored.dump();
    EXPECT_GT(stored["result"]["resultId"].get<int>(), 0);

    auto version = Request("api/version");
    version.fields = {{"os_ver", "Linux"}, {"appVersion", "0.1.0"}, {"platform", "android-google-play"}, {"lang", "en-US"},
                      {"appBundleID", "org.velmora"}, {"isFirstTime", "true"}};
    auto answer = Call(version);
    ASSERT_EQ(answer["success"], true) << answer.dump();
    const auto& package = answer["result"]["content"]["question"][0];

    platform::HttpRequest download;
    // The address is used exactly as the version answer gave it, without the headers Request adds.
    download.url = package["url"];
    download.downloadPath = data_ / "download" / "questions.zip";
    download.timeoutSeconds = 0;
    platform::HttpProgress progress;
    auto got = Call(download, &progress);
    // Not null proves only that some answer came; the checksum and size below prove the content.
    EXPECT_FALSE(got.is_null());
    EXPECT_EQ(platform::Sha256::OfFile(*download.downloadPath), package["checksum"]);
    EXPECT_EQ(progress.downloaded, package["size"].get<std::uint64_t>());
    EXPECT_TRUE(platform::ZipArchive::Extract(*download.downloadPath, data_ / "JSON"));
    // The file name comes from the shipped catalogue: an id of 1001 would need question_1001.json
    // in the archive.
    const int first = Shipped().levels().front().stages.front().questions.front().id;
    EXPECT_TRUE(std::filesystem::exists(data_ / "JSON" / ("question_" + std::to_string(first) + ".json")));

    // The token went in a field and a body member: the client's log shows neither.
    for (const auto& line : clientLog) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_P(ClientRoundTripTest, AStoppedServerIsAFailureAndTheNextServerAnswersAgain) {
    // Read before Stop, because the request below must aim at the port just given up.
    int port = server_->port();
    server_->Stop();
    auto r = Request("api/user/login/guest");
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/api/user/login/guest";
    EXPECT_TRUE(Call(r).is_null());

    StartServer();  // the same data, a new port
    // Request reads the base URL anew on each call, so this one goes to the new port.
    auto guest = Call(Request("api/user/login/guest"));
    EXPECT_EQ(guest["success"], true);
}

}  // namespace

// The start-up screens of the learning-centre and Kestrin editions against the reference server:
// guest play, stored tokens, the error panel's retry, the version panel.

#include "StartupFixture.h"

#include "scenes/VerifyAppData.h"

namespace {

class VerifyAppDataSceneTest : public StartupTest {
protected:
    void SetUp() override { SetUpEdition(GameConfigEnum::GameMode::LearningCenter); }
    static VerifyAppData* Manager() { return engine::GameObject::FindObjectOfType<VerifyAppData>(); }
    // Adds one for each sent request whose path is exactly "version". The total runs over the
    // handler's whole list of sent requests, so a test reads it before and after a step and
    // compares.
    static int VersionChecks() {
        int n = 0;
        for (const auto& r : engine::Singleton<APICallHandler>::Instance()->sentRequests()) n += r.path == "version";
        return n;
    }
};

TEST_F(VerifyAppDataSceneTest, NoTokenOrAnExpiredOnePlaysAsGuest) {
    StartServer();
    Open("VerifyAppData");
    ASSERT_TRUE(WaitLoaded("LearningCenterLevel")) << AllLogs();
    EXPECT_TRUE(Logged("Play as guest"));
    EXPECT_EQ(account().IsGuestAccount(), 1);
    const std::string first = account().Token();
    EXPECT_FALSE(first.empty());

    // The token has expired (ended on the server): a new guest, no error panel.
    server->store().EndToken(first);
    // Without these two clears, the scene load and the guest message of the first start could
    // satisfy the checks on the second one.
    loaded.clear();
    Log::Instance().Clear();
    Open("VerifyAppData");
    ASSERT_TRUE(WaitLoaded("LearningCenterLevel")) << AllLogs();
    EXPECT_TRUE(Logged("Play as guest"));
    EXPECT_FALSE(Shown("ErrorMessagePanel"));
    EXPECT_NE(account().Token(), first);
}

TEST_F(VerifyAppDataSceneTest, TheServerDownAtTheVersionCheckThenBackGoesOn) {
    PointAtNothing();
    Open("VerifyAppData");
    ASSERT_TRUE(WaitShown("ErrorMessagePanel")) << AllLogs();
    EXPECT_TRUE(Logged("Network Error"));
    StartServer();
    Click("RetryButton");
    ASSERT_TRUE(WaitLoaded("LearningCenterLevel")) << AllLogs();
}

TEST_F(VerifyAppDataSceneTest, ARetryAfterAFailedContentUpdateStartsFromTheVersionCheck) {
    // Only the content packages are out of reach here; the server itself runs, so the version
    // check gets its answer and the content update is the step that fails.
    options.publicBaseUrl = "http://127.0.0.1:9/";
    StartServer();
    Open("VerifyAppData");
    ASSERT_TRUE(WaitShown("ErrorMessagePanel")) << AllLogs();
    EXPECT_EQ(Manager()->currentAPIType, VerifyAppData::APIType::UpdateNeedUpdateItems);
    EXPECT_EQ(VersionChecks(), 1);
    options.publicBaseUrl.clear();
    StartServer();
    Click("RetryButton");
    ASSERT_TRUE(WaitLoaded("LearningCenterLevel")) << AllLogs();
    // The total going from 1 to 2 shows that the retry went back to the version check, although
    // the step recorded as failed was the content update.
    EXPECT_EQ(VersionChecks(), 2);
}

TEST_F(VerifyAppDataSceneTest, AnOptionalUpdateCanBeSkippedAndTheStoreAddressOpened) {
    options.latestAppVersion = "99.0.0";
    options.appUrl = "https://store.example/velmora";
    StartServer();
    Open("VerifyAppData");
    ASSERT_TRUE(WaitShown("VersionCheckPanel")) << AllLogs();
    ASSERT_TRUE(Shown("SkipButton"));
    Click("UpdateButton");
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/velmora"});
    // Opening the store address leaves the panel up, so start-up goes on only after the skip.
    Click("SkipButton");
    ASSERT_TRUE(WaitLoaded("LearningCenterLevel")) << AllLogs();
}

class KestrinStartTest : public StartupTest {
protected:
    // Same fixture with another edition: this one starts from a scene of its own and ends on the
    // level map, not on the learning-centre level.
    void SetUp() override { SetUpEdition(GameConfigEnum::GameMode::Kestrin); }
};

TEST_F(KestrinStartTest, TheStartUpScreenPlaysAsGuestAndOpensTheLevelMap) {
    StartServer();
    Open("VerifyAppData_RYX");
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_EQ(account().IsGuestAccount(), 1);
    EXPECT_FALSE(account().Token().empty());
}

}  // namespace

// The learner's status as the account keeps it against the reference server: the same progress
// on two devices, the cache through a whole session without the server, cleared at logout.

#include "net/NetFixture.h"

#include "classroom/LCLevelManager.h"
#include "config/FrameworkConstant.h"
#include "config/GameDataConstant.h"
#include "progression/LCStageInfo.h"
#include "server/AccountStore.h"

namespace {

using nettest::Outcome;
using K = GameDataConstant;

class LCAccountStatusTest : public nettest::NetTest {
protected:
    void SetUp() override {
        LCLevelManager::Install();
        // The packaged catalogue, as the start-up unpacks it.
        const auto json = dir / "persistent" / FrameworkConstant::LocalJSONFileFolderName;
        std::filesystem::create_directories(json);
        std::filesystem::copy_file(testsupport::SourceDir() / "content" / "level_details" / K::LevelDetailsJSONFileName,
                                   json / K::LevelDetailsJSONFileName);
        NetTest::SetUp();
        ASSERT_TRUE(server->store().AddAccount("lea", "pw-lea-1357"));
    }
    void TearDown() override {
        NetTest::TearDown();
        AccountManager::makeLevelManager_LC = nullptr;
        LCStageCatalogue::Reset();
    }
    LCLevelManager& Manager() {
        auto* m = LCLevelManager::Current();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    void LogIn() {
        Outcome o;
        account->Login("lea", "pw-lea-1357", "tspass", o.okJson(), o.fail());
        ASSERT_TRUE(Wait(o));
        ASSERT_EQ(o.successes, 1) << AllLogs();
    }
    void UpdateProgress(int expectedSuccesses = 1) {
        Outcome o;
        account->UpdateUserProgress(true, o.ok(), o.fail());
        ASSERT_TRUE(Wait(o));
        ASSERT_EQ(o.successes, expectedSuccesses) << AllLogs();
    }
    // Another device (or the next start): its own stored preferences, a new account object.
    void SwitchDevice(const std::string& prefsName) {
        engine::Engine::Reset();
        DBCommonManager::CloseConnections();
        engine::Preferences::Close();
        engine::Preferences::Open(dir / prefsName);
        DBCommonManager::InitDB();
        engine::Engine::RunUntil([] { return DBCommonManager::GetCurrentDBStatus() != DBEnum::DBStatus::NotReady; }, 5);
        api = engine::Singleton<APICallHandler>::Instance();
        api->SetBaseUrl(server->baseUrl() + "api/");
        account = engine::Singleton<AccountManager>::Instance();
        engine::Engine::Frame();
    }
    // The first level's first chapter and its first two questions, from the catalogue.
    struct Firsts {
        int level, stage, first, second, nextStage;
    };
    Firsts FirstQuestions() {
        const auto& level = Manager().GetLevelDetailsList().at(0);
        const auto& stage = level.stages.at(0);
        return {level.id, stage.id, stage.questions.at(0).id, stage.questions.at(1).id, level.stages.at(1).id};
    }
};

TEST_F(LCAccountStatusTest, TwoDevicesOfOneLearnerSeeTheSameProgress) {
    LogIn();
    UpdateProgress();
    const Firsts f = FirstQuestions();
    ASSERT_TRUE(Manager().HasSetStatus());
    EXPECT_TRUE(Manager().GetStageStatus(f.stage).isUnlocked);
    EXPECT_FALSE(Manager().GetStageStatus(f.nextStage).isUnlocked);
    EXPECT_TRUE(Manager().GetQuestionStatus(f.first).isNextActiveLevel);
    EXPECT_FALSE(Manager().GetQuestionStatus(f.second).isNextActiveLevel);

    // Device A wins the first question with 2 stars; the play goes with the next progress update.
    api->AddEntireTrialLog(Play(account->UserId(), f.first, 2));
    UpdateProgress();
    EXPECT_TRUE(Manager().GetQuestionStatus(f.first).isCompleted);
    EXPECT_EQ(Manager().GetQuestionStatus(f.first).collectedStars, 2);
    EXPECT_TRUE(Manager().GetQuestionStatus(f.second).isNextActiveLevel);
    const std::string stagesA = Manager().StageStatusText(), questionsA = Manager().QuestionStatusText();

    SwitchDevice("prefs-device-b.json");
    EXPECT_FALSE(Manager().HasSetStatus());
    LogIn();
    UpdateProgress();
    EXPECT_EQ(Manager().StageStatusText(), stagesA);
    EXPECT_EQ(Manager().QuestionStatusText(), questionsA);
    EXPECT_EQ(engine::Preferences::GetString(K::QuestionsStatusKey), questionsA);
}

TEST_F(LCAccountStatusTest, AWholeSessionWithoutTheServerPlaysFromTheCacheAndLosesNothing) {
    LogIn();
    UpdateProgress();
    const Firsts f = FirstQuestions();
    const int user = account->UserId();
    const int port = server->port();

    // The next start finds no server: the cached status is what the learner plays from.
    StopServer();
    SwitchDevice("prefs.json");
    Outcome down;
    account->UpdateUserProgress(true, down.ok(), down.fail());
    ASSERT_TRUE(Wait(down));
    EXPECT_EQ(down.failures, std::vector<nettest::ErrorType>{nettest::ErrorType::NetworkError});
    ASSERT_TRUE(Manager().ApplyCachedStatus());
    EXPECT_TRUE(Manager().GetQuestionStatus(f.first).isNextActiveLevel);

    // Two wins while offline: queued, and recorded in the local status at once.
    for (auto [question, stars] : {std::pair{f.first, 3}, std::pair{f.second, 1}}) {
        api->AddEntireTrialLog(Play(user, question, stars));
        LCStageCatalogue::UpdateQuestionStatusAfterCompletedQuestion(f.level, f.stage, question, stars);
    }
    EXPECT_TRUE(Manager().GetQuestionStatus(f.second).isCompleted);
    account->TrySyncDataToServer(true, nullptr, nullptr);
    ASSERT_TRUE(nettest::PumpUntil([&] { return !account->isSynchronizingDataToServer; }));
    EXPECT_EQ(QueueStates(), (std::vector<int>{0, 0}));

    // The server answers again: both plays arrive once, and its status agrees with the local one.
    StartServer(port);
    UpdateProgress();
    EXPECT_TRUE(QueueStates().empty());
    EXPECT_EQ(server->store().CountPlays(user), 2);
    EXPECT_EQ(Manager().GetQuestionStatus(f.first).collectedStars, 3);
    EXPECT_TRUE(Manager().GetQuestionStatus(f.second).isCompleted);
    UpdateProgress();
    EXPECT_EQ(server->store().CountPlays(user), 2);
}

TEST_F(LCAccountStatusTest, LogoutClearsTheStatusAndItsStoredStrings) {
    LogIn();
    UpdateProgress();
    ASSERT_TRUE(engine::Preferences::HasKey(K::StagesStatusKey));
    Outcome o;
    account->Logout(o.ok(), o.fail());
    ASSERT_TRUE(Wait(o));
    EXPECT_FALSE(Manager().HasSetStatus());
    EXPECT_EQ(Manager().QuestionStatusText(), "");
    EXPECT_FALSE(engine::Preferences::HasKey(K::StagesStatusKey));
    EXPECT_FALSE(engine::Preferences::HasKey(K::QuestionsStatusKey));
}

}  // namespace

// The developer's question chooser on the level screen, against the reference server that
// offers the full question list behind the developer credential.

#include "SelectionFixture.h"

#include "config/GameDataConstant.h"
#include "progression/LevelDeveloperMode.h"
#include "scenes/LevelMapSceneBuilder.h"

namespace selection_test {
namespace {

// Goes both into the game's environments file and to the server; the list is served only when the
// two agree.
constexpr const char* kCredential = "dev-credential-for-the-test";

// Extends the selection fixture with a credential for the game and a debug build, the two things
// the developer list depends on. Both are process-wide settings, so the earlier values are kept
// and put back.
class DeveloperModeTest : public SelectionTest {
protected:
    testsupport::TempDir resources{"velmora-resources"};
    fs::path previousResources;
    bool wasDebugBuild = false;

    void SetUp() override {
        // The game reads its credential from the resources' environments file, once a run.
        previousResources = engine::Application::resourcesPath();
        const fs::path source = testsupport::SourceDir() / "assets" / "resources";
        // Works on a copy, so the credential is never written into the source tree.
        fs::copy(source, resources.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        nlohmann::ordered_json environments;
        std::ifstream(source / "Config" / "environments.json") >> environments;
        environments["developerAuthorization"] = kCredential;
        // Writes back everything that was read, with only developerAuthorization changed, so the
        // other settings stay as the game expects them.
        std::ofstream(resources / "Config" / "environments.json") << environments.dump(2);
        engine::Application::SetResourcesPath(resources.path());
        if (GameDataConstant::DeveloperAuthorization() != kCredential)
            GTEST_SKIP() << "the credential was read before this case; run it in a process of its own (ctest does)";
        // Must be set before SelectionTest::SetUp, which starts the server with it.
        developerCredential = kCredential;
        wasDebugBuild = engine::Application::isDebugBuild();
        engine::Application::SetDebugBuild(true);
        SelectionTest::SetUp();
    }
    void TearDown() override {
        // The base goes first, so the engine is reset while the debug flag and the resources path
        // still have the values the test ran with.
        SelectionTest::TearDown();
        engine::Application::SetDebugBuild(wasDebugBuild);
        engine::Application::SetResourcesPath(previousResources);
    }

    std::vector<int> ListedIds() const {
        std::vector<int> ids;
        for (LevelDeveloperButton* entry : LevelMapSceneBuilder::Last().developerMode->Entries()) ids.push_back(entry->questionId);
        return ids;
    }
};

TEST_F(DeveloperModeTest, ListsEveryQuestionOrTheFilteredOnesAndPlaysTheChosenOneAlone) {
    ASSERT_TRUE(Load("LevelMap"));
    const LevelMapScene& scene = LevelMapSceneBuilder::Last();
    ASSERT_NE(scene.developerButton, nullptr) << "a development build offers the list";
    // Three entries: the empty one for no filter and one for each of the two levels.
    ASSERT_TRUE(PumpUntil([&] { return scene.developerMode->levelArray.size() == 3; }));
    EXPECT_EQ(scene.developerMode->levelArray, (std::vector<std::string>{"", "1", "2"}));

    // Both filters empty: every question of the catalogue, in catalogue order.
    Tap(scene.developerButton);
    EXPECT_TRUE(scene.developerList->activeSelf());
    ASSERT_TRUE(PumpUntil([&] { return ListedIds().size() == kQuestionsInOneChapter + 2 * kChapters; }));
    EXPECT_EQ(ListedIds().front(), 1001);
    EXPECT_EQ(scene.developerMode->Entries().front()->questionName->text, "question_1001.json");
    // The last question of chapter 9: 2000 + 10 * 9 + 2.
    EXPECT_EQ(ListedIds().back(), 2092);

    // Level 2 only: its eighteen questions replace the list.
    scene.developerMode->levelDropdown->SetValue(2);
    Tap(scene.filterButton);
    // The old list has 27 entries, so a count of 18 cannot be reached before the filtered answer
    // has replaced it.
    ASSERT_TRUE(PumpUntil([&] { return ListedIds().size() == 2u * kChapters; }));
    EXPECT_EQ(ListedIds().front(), 2011);

    Tap(scene.closeDeveloperButton);
    EXPECT_FALSE(scene.developerList->activeSelf());

    // Any id plays alone in developer mode: there is no room for a collaborative start.
    for (int id : {150, 151}) {
        // Reset in each round, so that the true values checked below can only come from this
        // GoToGame call.
        GameDataCtx::isSinglePlayer = false;
        GameDataCtx::isDeveloperMode = false;
        LevelDeveloperButton* entry = scene.developerMode->Entries().front();
        entry->SetButtonData(id, "question");
        entry->GoToGame();
        EXPECT_TRUE(GameDataCtx::isSinglePlayer) << id;
        EXPECT_TRUE(GameDataCtx::isDeveloperMode) << id;
        EXPECT_EQ(account->ChosenStageId(), id);
        EXPECT_EQ(account->ChosenStageNum(), 0);
        // Having no room is expressed by the text "null", not by an empty string.
        EXPECT_EQ(account->RoomId(), "null");
    }
    EXPECT_TRUE(Logged("question 151 is a collaborative one"));
    EXPECT_FALSE(Logged("question 150 is a collaborative one"));
    ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "GameScene"; }, 3));
}

TEST_F(DeveloperModeTest, AWrongCredentialListsNothing) {
    // SetUp has already started a server with the matching credential, so it is replaced by one
    // that expects another. The addresses are set again because the new server may listen on a
    // different port.
    ASSERT_NO_FATAL_FAILURE(server->Stop());
    developerCredential = "another";
    ASSERT_NO_FATAL_FAILURE(StartServer());
    SetBaseUrls();
    ASSERT_TRUE(Load("LevelMap"));
    const LevelMapScene& scene = LevelMapSceneBuilder::Last();
    Tap(scene.developerButton);
    // The list is also empty before the server has answered, so the check has to wait for this log
    // record to mean anything.
    ASSERT_TRUE(PumpUntil([&] { return Logged("question list of"); }));
    EXPECT_TRUE(ListedIds().empty());
}

}  // namespace
}  // namespace selection_test

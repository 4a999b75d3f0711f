// Whole plays on the real game scene with the stage result's part added: a content stage from
// the question cache, a program placed in the main panel, the run button pressed by a finger,
// and what the child sees afterwards.

#include "ResultFixture.h"

#include "collab/MultiplayerManager.h"
#include "model/CommandNotation.h"
#include "core/PlayerController.h"
#include "core/StageMapManager.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/LoopActionBlock.h"
#include "engine/Input.h"
#include "net/APICallHandler.h"
#include "scenes/EditingCanvasBuilder.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/Scenes.h"

#include <fstream>
#include <random>
#include <sstream>

namespace result_test {
namespace {

// Runs single stages from start to finish: stage JSON is copied into a temporary data folder, the
// game scene is loaded, blocks are placed from a letter notation, the run button is tapped, and
// time is pumped until the awaited state appears. Play has to come before PlaceProgram and
// PressRun, because it loads the scene whose managers they use and sets result and panel. What the
// game would send is read from the account's lists, and loadedScenes, emptied at the end of Play,
// tells whether a later step stayed in the scene or left it.
constexpr int kQuestion = 9100;  // no tutorial script or hook uses it

// Reads in binary mode, so the copy in the cache has the same bytes as the source. A file that
// cannot be opened gives an empty string, with no error raised here.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The persistent data path belongs to the whole process, so the fixture swaps it for a folder of
// its own and puts the old one back at the end.
class ResultScenarioTest : public ResultTest {
protected:
    // Root of this test's cached questions and, for the learning centre, its JSON folder.
    std::filesystem::path dataDir;
    std::filesystem::path previousData;

    void SetUp() override {
        ResultTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is asked for
        // here before account is used.
        if (HasFatalFailure()) return;
        previousData = engine::Application::persistentDataPath();
        std::random_device entropy;
        // The random suffix keeps test processes running at the same time out of each other's
        // folders.
        dataDir = std::filesystem::temp_directory_path() / ("velmora-result-test-" + std::to_string(entropy()));
        // Opening an output file creates no folders, so this one is made first.
        std::filesystem::create_directories(dataDir / "Questions");
        engine::Application::SetPersistentDataPath(dataDir);
        // The same number under which Play caches the stage.
        account->SetChosenStageId(kQuestion);
        // Gives the title "Mission 1" checked after loading.
        account->SetChosenStageNum(1);
        // The text "null", not an empty string; choosing a question on the chapter pages leaves
        // the same value.
        account->SetRoomId("null");
        // Replies succeed, but not at once, so the restart test can still find the panel open
        // straight after its tap.
        account->defaultReply = Reply::Success(0.1f);
        Scenes::RegisterAll();  // the game scene with every part added to it
        // Empty scenes under the names of the pages around the game, so that leaving it can load
        // one without building those pages.
        for (const char* name : {"StageMap", "LevelMap", "LearningCenterLevel"})
            engine::SceneManager::RegisterScene(name, [] {});
    }

    // The data path is restored only after the base has shut down, and the folder is deleted last,
    // when the path no longer points into it.
    void TearDown() override {
        GameSceneBuilder::ClearParts();
        ResultTest::TearDown();
        engine::Application::SetPersistentDataPath(previousData);
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // The stage in the question cache with a current checksum, then the scene loaded and set up.
    static void Cache(int question, const std::string& stageFile) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the scene is loaded.
        std::ofstream(StageMapManager::QuestionCachePath(question), std::ios::binary)
            << ReadText(SourceDir() / "content" / stageFile);
        // The same text as Play's chosenChecksum; the two have to agree for the cached copy to
        // count as current.
        engine::Singleton<APICallHandler>::Instance()->InsertChecksum(question, "c1");
    }

    // A failed assertion here leaves only this method, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to avoid going on with a null result or panel.
    void Play(const std::string& stageFile) {
        Cache(kQuestion, stageFile);
        GameDataCtx::chosenChecksum = "c1";
        engine::SceneManager::LoadScene("GameScene");
        engine::Engine::Frame();
        // The instance is tested first because the condition may be asked before the manager
        // exists.
        ASSERT_TRUE(RunUntil([] { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); }, 5));
        // Both pointers stay in use after a restart or a next question, since these keep the same
        // scene.
        result = StageResult::instance;
        ASSERT_NE(result, nullptr);
        panel = result->resultPanel.get();
        ASSERT_NE(panel, nullptr);
        // Forgets the loads made so far, so an empty list later means that the scene was not left.
        loadedScenes.clear();
    }

    // Blocks copied from the editor's templates into the main panel, laid out and counted.
    void PlaceProgram(const std::string& notation) {
        CommandNotationResult parsed = ParseCommandNotation(notation);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        CommandManager* manager = CommandManager::instance;
        for (const AnswerJSON& block : parsed.commands) {
            // The loop copies top-level blocks only; the children of a loop block would be lost
            // without notice.
            ASSERT_TRUE(block.child.empty()) << "plain blocks only";
            GameObject::Instantiate(EditingCanvasBuilder::BlockTemplate(block.GetCommandActions()),
                                    manager->mainPanel.get());
        }
        // The blocks did not arrive by dragging, so positions, counts and the start button are
        // brought up to date by hand before PressRun taps it.
        manager->FixCommandsPosition();
        manager->RecountAllPanels();
        MultiplayerManager::instance->SetCorrectStartButton();
        engine::Engine::Frame();
    }

    static GameObject* Find(const std::string& name) { return GameObject::Find(name); }

    // One button starts and stops: pressed during a run, it ends the run, which is how the leaving
    // test gets its first attempt.
    void PressRun() { Tap(Find("RunButtonSingle")); }

    // A star counts only if its parents are active too, so a closed panel gives all false.
    std::vector<bool> StarsShown() const {
        std::vector<bool> shown;
        for (auto& star : panel->stars) shown.push_back(star->activeInHierarchy());
        return shown;
    }
};

TEST_F(ResultScenarioTest, WinningShowsTheResultAndRestartPlaysTheStageAgainInTheSameScene) {
    ASSERT_NO_FATAL_FAILURE(Play("stage_01_first_steps.json"));
    EXPECT_EQ(result->totalStarsInMap, 1);
    EXPECT_EQ(result->energyBarPercentageText->text, "0/1");
    EXPECT_EQ(panel->areaValue->text, "Mission 1");
    // Five blocks give the step count 5. The C picks up the crystal: with it the win has three
    // stars and "1/1", while "N,N,E,E" below wins with one star and no crystal.
    PlaceProgram("N,N,C,E,E");
    PressRun();
    // The win is recorded before the panel has finished appearing, so the trial and the bar are
    // checked here and the panel after a second wait.
    ASSERT_TRUE(RunUntil([&] { return result->isGameEnd; }, 30)) << "the program wins the stage";
    ASSERT_EQ(CommandManager::instance->resultTrials.trialsList.size(), 1u);
    EXPECT_EQ(CommandManager::instance->resultTrials.trialsList[0].starCollected, 3);
    EXPECT_EQ(result->energyBarPercentageText->text, "1/1");

    ASSERT_TRUE(RunUntil([&] { return panel->pointerLight->activeInHierarchy(); }, 10));
    EXPECT_FALSE(result->UICanvas->activeSelf());
    EXPECT_EQ(panel->crystalsText->text, "1/1");
    EXPECT_EQ(panel->stepsText->text, "5");
    EXPECT_EQ(StarsShown(), (std::vector<bool>{true, true, true}));
    // Outside the learning centre the result has gone out by now, before a button of the panel is
    // tapped.
    ASSERT_EQ(account->sentResults.size(), 1u);
    EXPECT_EQ(account->sentResults[0].trial.status, "complete");
    EXPECT_EQ(account->sentResults[0].trial.question_id, kQuestion);

    // "Hard", then restart: the difficulty goes to the server and the stage starts over here.
    panel->difficultyScrollbar->SetValue(0.95f);
    Tap(Find("RestartButton"));
    ASSERT_EQ(account->sentDifficulties.size(), 1u);
    // A scrollbar at 0.95 is sent as "hard"; the second play, where it is not moved, goes out as
    // "unknown".
    EXPECT_EQ(account->sentDifficulties[0].second, "hard");
    EXPECT_TRUE(result->resultPanelParent->activeSelf());  // until the server has it
    ASSERT_TRUE(RunUntil([&] { return !result->resultPanelParent->activeSelf(); }, 1));
    ASSERT_TRUE(RunUntil([] { return StageMapManager::instance->IsStageReady(); }, 5));
    EXPECT_TRUE(loadedScenes.empty()) << "the same scene";
    EXPECT_FALSE(result->isGameEnd);
    EXPECT_TRUE(result->continueRunningTime);
    // Frames pass during the waits above, so the restarted clock is checked as small, not as zero.
    EXPECT_LT(result->timeSpent, 1.0f);
    EXPECT_EQ(result->totalStars, 0);
    EXPECT_EQ(result->energyBarPercentageText->text, "0/1");
    EXPECT_TRUE(result->UICanvas->activeSelf());
    EXPECT_FALSE(result->resultPanelParent->activeSelf());
    EXPECT_EQ(panel->savedDifficultyValue, 0);
    EXPECT_EQ(StarsShown(), (std::vector<bool>{false, false, false}));
    // A trial left here would be sent again with the next win and make its list two long.
    EXPECT_TRUE(CommandManager::instance->resultTrials.trialsList.empty());
    EXPECT_TRUE(CommandManager::GetBlocks(CommandManager::instance->mainPanel.get()).empty());

    // A second, shorter win with no crystal: the new play alone is sent.
    PlaceProgram("N,N,E,E");
    PressRun();
    // Waits for the second send, not just for the win, because the sent trials are read next.
    ASSERT_TRUE(RunUntil([&] { return account->sentResults.size() == 2; }, 30));
    ResultTrialsJSON second = SentTrials(1);
    ASSERT_EQ(second.trialsList.size(), 1u);
    EXPECT_EQ(second.trialsList[0].starCollected, 1);
    EXPECT_EQ(second.trialsList[0].collectablesCollected, 0);
    EXPECT_EQ(account->sentResults[1].trial.difficulty, "unknown");
}

TEST_F(ResultScenarioTest, LeavingBeforeTheWinSendsTheAttemptsAsIncomplete) {
    // Set before Play, so the scene is loaded in this mode.
    GameConfig::SetGameMode(GameConfigEnum::GameMode::ZUDA);
    ASSERT_NO_FATAL_FAILURE(Play("stage_01_first_steps.json"));
    PlaceProgram("N,E");
    PressRun();
    // Gives the run time to get under way; "N,E" does not win, so the second press stops an
    // unfinished attempt.
    Run(4.0f);
    PressRun();  // stop: one attempt
    ASSERT_EQ(CommandManager::instance->resultTrials.trialsList.size(), 1u);
    Tap(Find("PauseButton"));
    EXPECT_TRUE(result->leaveRoomOpen);
    // Expected texts come from the language manager, so the test does not depend on the wording.
    auto* language = engine::Singleton<LanguageManager>::Instance();
    EXPECT_EQ(result->leaveRoomPanelText->text, language->GetWord("LEAVE_THE_GAME_SINGLE"));
    EXPECT_EQ(Find("ResumeButton")->GetComponentInChildren<engine::Label>()->text, language->GetWord("RESUME"));
    Tap(Find("LeaveButton"));
    // The attempts are sent at the tap itself, before the change of scene awaited below.
    ASSERT_EQ(account->sentResults.size(), 1u);
    EXPECT_EQ(account->sentResults[0].trial.status, "incomplete");
    EXPECT_EQ(account->sentResults[0].trial.difficulty, "unknown");
    EXPECT_EQ(SentTrials(0).trialsList.size(), 2u);  // the stopped run and the program when leaving
    ASSERT_TRUE(RunUntil([&] { return !loadedScenes.empty(); }, 2));
    EXPECT_EQ(loadedScenes, std::vector<std::string>{"StageMap"});
}

TEST_F(ResultScenarioTest, LearningCentreNextPlaysTheNextQuestionInTheSameScene) {
    GameConfig::SetGameMode(GameConfigEnum::GameMode::LearningCenter);
    // Level 3 and chapter 4 are the pair the two catalogue functions below answer for; the chapter
    // id arrives there as their stage argument.
    account->SetChosenLevelId(3);
    account->SetChosenChapterId(4);
    // The order of the list decides what comes next: 9101 follows 9100 and has nothing after it,
    // so the next button shows on the first question and not on the second.
    LCStageCatalogue::getStageDetails = [](int level, int stage) -> std::optional<LCStageInfo> {
        if (level != 3 || stage != 4) return std::nullopt;
        return LCStageInfo{4, {{kQuestion, "1", false}, {kQuestion + 1, "2", false}}};
    };
    // The learning centre plays its downloaded questions from the local JSON folder, by the
    // file names its catalogue gives; the question cache is not asked.
    LCStageCatalogue::getQuestionMapDataFileName = [](int level, int stage,
                                                      int question) -> std::optional<std::string> {
        if (level != 3 || stage != 4) return std::nullopt;
        if (question == kQuestion) return "first.json";
        if (question == kQuestion + 1) return "second.json";
        return std::nullopt;
    };
    std::filesystem::create_directories(dataDir / "JSON");
    // The two files differ in crystals, one against none, so the counts show which was loaded.
    std::ofstream(dataDir / "JSON" / "first.json", std::ios::binary)
        << ReadText(SourceDir() / "content" / "stage_01_first_steps.json");
    std::ofstream(dataDir / "JSON" / "second.json", std::ios::binary)
        << ReadText(SourceDir() / "content" / "stage_02_mind_the_crack.json");
    // Stage three lies in the cache under 9100 while first.json holds stage one, so the two
    // sources can be told apart.
    ASSERT_NO_FATAL_FAILURE(Play("stage_03_up_the_steps.json")) << "in the question cache, which the learning centre does not ask";
    EXPECT_TRUE(panel->nextButton->activeSelf());
    PlaceProgram("N,N,C,E,E");
    PressRun();
    ASSERT_TRUE(RunUntil([&] { return panel->pointerLight->activeInHierarchy(); }, 40));
    EXPECT_TRUE(account->sentResults.empty()) << "the learning centre sends when the child leaves the panel";
    EXPECT_EQ(panel->nextLevelQuestionInStageDetail.id, kQuestion + 1);

    Tap(Find("NextButton"));
    ASSERT_EQ(account->sentResults.size(), 1u);
    EXPECT_EQ(account->sentResults[0].trial.status, "complete");
    // The scrollbar was not moved, and the result goes out without a difficulty.
    EXPECT_TRUE(account->sentDifficulties.empty());
    // The choice moves on after a short wait, not at the tap.
    ASSERT_TRUE(RunUntil([&] { return account->ChosenStageId() == kQuestion + 1; }, 1));
    ASSERT_TRUE(RunUntil([] { return StageMapManager::instance->IsStageReady(); }, 5));
    EXPECT_TRUE(loadedScenes.empty()) << "the same scene";
    // Taken from the catalogue's "2" for question 9101.
    EXPECT_EQ(account->ChosenStageNum(), 2);
    EXPECT_TRUE(GameDataCtx::isSinglePlayer);
    EXPECT_TRUE(GameDataCtx::showNextLevelPopUp);
    EXPECT_EQ(result->totalStarsInMap, 0) << "stage 2 has no crystals";
    // Without crystals the bar is hidden instead of reading "0/0".
    EXPECT_FALSE(result->energyBarBase->activeSelf());
    EXPECT_EQ(panel->areaValue->text, "Mission 2");
    EXPECT_FALSE(panel->nextButton->activeSelf()) << "the last question of the stage";
    EXPECT_FALSE(result->isGameEnd);
    EXPECT_FALSE(result->resultPanelParent->activeSelf());
}

}  // namespace
}  // namespace result_test

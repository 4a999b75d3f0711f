// The learning centre's catalogue and status: lookups, the completion rule, the stored strings.

#include "support/TestDirs.h"

#include "classroom/LCLevelManager.h"
#include "config/FrameworkConstant.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using K = GameDataConstant;
namespace fs = std::filesystem;

// Two levels; the second has no order 1 sibling problem: orders 1 and 5. Stage 11 has three
// questions, stage 12 one.
const char* kCatalogue = R"({"levels":[
  {"id":1,"order":1,"levelName":{"en_US":"First"},"stages":[
    {"id":11,"name":"1","order":1,"totalStars":9,"learningObjective":{"en_US":"Moving"},"questions":[
      {"id":101,"order":"1","showTutorial":true,"fileName":"question_101.json",
       "info":{"objective":{"en_US":"Walk"},"imagesAndText":[{"image":{"en_US":"/images/a.png"},"text":{"en_US":"t"}}]}},
      {"id":102,"order":"2","fileName":"question_102.json"},
      {"id":103,"order":"3","fileName":"question_103.json"}]},
    {"id":12,"name":"2","order":2,"totalStars":3,"questions":[{"id":104,"order":"1","fileName":"question_104.json"}]}]},
  {"id":7,"order":5,"levelName":{"en_US":"Far"},"stages":[],"unknownMember":3}]})";

// Gives each test a private folder, preferences file and small catalogue. The manager is left to
// the test, because its constructor reads the catalogue file, which must be written by then.
class LCLevelManagerTest : public ::testing::Test {
protected:
    testsupport::TempDir dir{"velmora-lc"};
    // The persistent path belongs to the process, so the former value is kept here and put back in
    // TearDown.
    fs::path previousPersistent;

    void SetUp() override {
        // Logged searches the whole log, so messages from an earlier test would otherwise satisfy
        // this one.
        Log::Instance().Clear();
        previousPersistent = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(dir / "persistent");
        // An output stream does not create folders; without this the catalogue would silently not
        // be written.
        fs::create_directories(JsonFolder());
        engine::Preferences::Open(dir / "prefs.json");
        WriteCatalogue(kCatalogue);
    }
    void TearDown() override {
        engine::Preferences::Close();
        engine::Application::SetPersistentDataPath(previousPersistent);
    }
    fs::path JsonFolder() const { return dir / "persistent" / FrameworkConstant::LocalJSONFileFolderName; }
    void WriteCatalogue(const std::string& text) const {
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before a manager reads it. Truncating drops the former catalogue.
        std::ofstream(JsonFolder() / K::LevelDetailsJSONFileName, std::ios::binary | std::ios::trunc) << text;
    }
    static bool Logged(const std::string& text) {
        for (const auto& record : Log::Instance().GetAllLogs())
            if (record.message.find(text) != std::string::npos) return true;
        return false;
    }
    // The fallback text tells a key that is absent from one stored with an empty string.
    static std::string Stored(const std::string& key) { return engine::Preferences::GetString(key, "<absent>"); }
};

TEST_F(LCLevelManagerTest, CatalogueLookupsAnswerTheLevelStageAndQuestionOrTheirFallbacks) {
    LCLevelManager m;
    ASSERT_TRUE(m.GetIsInitialized());
    ASSERT_EQ(m.GetLevelDetailsList().size(), 2u);
    EXPECT_EQ(m.GetLevelIdByOrder(1), 1);
    // Order and id differ for this level (order 5, id 7), so a lookup that mixed them up would
    // fail here.
    EXPECT_EQ(m.GetLevelIdByOrder(5), 7);
    // The two directions have different fallbacks: an unknown order gives -1, an unknown id gives
    // order 1.
    EXPECT_EQ(m.GetLevelIdByOrder(2), -1);
    EXPECT_EQ(m.GetLevelOrderById(7), 5);
    EXPECT_EQ(m.GetLevelOrderById(99), 1);  // in no level
    EXPECT_EQ(m.GetLevelDetails(1)->levelName.en_US, "First");
    EXPECT_EQ(m.GetLevelDetails(99), nullptr);
    ASSERT_NE(m.GetStageDetailsList(1), nullptr);
    EXPECT_EQ(m.GetStageDetailsList(1)->size(), 2u);
    EXPECT_EQ(m.GetStageDetailsList(99), nullptr);
    EXPECT_EQ(m.GetStageDetails(1, 12)->totalStars, 3);
    EXPECT_EQ(m.GetStageDetails(7, 12), nullptr);  // a stage of another level
    const auto* q = m.GetQuestionDetails(1, 11, 101);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->showTutorial);
    EXPECT_EQ(q->info.imagesAndText.at(0).image.en_US, "/images/a.png");
    EXPECT_EQ(m.GetQuestionMapDataFileName(1, 11, 103), "question_103.json");
    // Question 103 exists but in stage 11; the lookup follows the full path of level, stage and
    // question, so stage 12 yields nothing.
    EXPECT_EQ(m.GetQuestionMapDataFileName(1, 12, 103), std::nullopt);

    const LCStageDetails& stage = *m.GetStageDetails(1, 11);
    EXPECT_EQ(stage.GetNextQuestionByCurrentId(101)->id, 102);
    EXPECT_EQ(stage.GetNextQuestionByCurrentId(103), nullptr);  // the last one
    EXPECT_EQ(stage.GetNextQuestionByCurrentId(999), nullptr);
    EXPECT_TRUE(stage.GetIsLastQuestion(103));
    // A stage without questions has no last one, so even the default id 0 is not taken for it.
    EXPECT_FALSE(LCStageDetails{}.GetIsLastQuestion(0));
}

TEST_F(LCLevelManagerTest, AMissingOrBrokenCatalogueLeavesThePreviousOneAndARefreshReadsTheNewOne) {
    LCLevelManager m;
    // Three ways to be unusable: an empty file, text that is not JSON, and valid JSON whose levels
    // member is a number instead of a list. The two levels read by the constructor must survive
    // each.
    for (const char* broken : {"", "{not json", R"({"levels":3})"}) {
        WriteCatalogue(broken);
        m.InitOrRefreshDetails();
        EXPECT_EQ(m.GetLevelDetailsList().size(), 2u) << broken;
    }
    fs::remove(JsonFolder() / K::LevelDetailsJSONFileName);
    m.InitOrRefreshDetails();
    EXPECT_EQ(m.GetLevelDetailsList().size(), 2u);
    // A readable file replaces the list instead of adding to it: two levels become one, and order
    // 1 now leads to id 3.
    WriteCatalogue(R"({"levels":[{"id":3,"order":1}]})");
    m.InitOrRefreshDetails();
    ASSERT_EQ(m.GetLevelDetailsList().size(), 1u);
    EXPECT_EQ(m.GetLevelIdByOrder(1), 3);

    fs::remove(JsonFolder() / K::LevelDetailsJSONFileName);
    LCLevelManager fresh;  // a fresh start with no file: empty, and lookups give their fallbacks
    EXPECT_TRUE(fresh.GetLevelDetailsList().empty());
    EXPECT_EQ(fresh.GetLevelIdByOrder(1), -1);
    EXPECT_EQ(fresh.GetLevelOrderById(1), 1);
}

// Reads the real content, not the small catalogue, and checks the naming rule by which question
// 101, for example, has the file question_101.json.
TEST_F(LCLevelManagerTest, TheShippedCatalogueReadsWithAFileForEveryQuestion) {
    std::ifstream in(testsupport::SourceDir() / "content" / "level_details" / K::LevelDetailsJSONFileName, std::ios::binary);
    WriteCatalogue(std::string(std::istreambuf_iterator<char>(in), {}));
    LCLevelManager m;
    ASSERT_GE(m.GetLevelDetailsList().size(), 2u);
    EXPECT_NE(m.GetLevelIdByOrder(1), -1);
    int questions = 0;
    for (const auto& level : m.GetLevelDetailsList())
        for (const auto& stage : level.stages)
            for (const auto& q : stage.questions) {
                ++questions;
                EXPECT_EQ(m.GetQuestionMapDataFileName(level.id, stage.id, q.id), "question_" + std::to_string(q.id) + ".json");
                EXPECT_FALSE(q.info.objective.en_US.empty()) << q.id;
            }
    // A lower bound, so the content may grow; it also keeps the loops above from passing because
    // they found nothing to check.
    EXPECT_GE(questions, 60);
}

TEST_F(LCLevelManagerTest, TheServersLevelsBecomeTheStatusAndAreStoredAtOnce) {
    LCLevelManager m;
    EXPECT_FALSE(m.HasSetStatus());
    // Stage 13 and questions 105 and 106 are not in the test catalogue, and stage 13 has no
    // questions member: the status takes the server's ids as they come and accepts a stage without
    // questions.
    auto levels = nlohmann::ordered_json::parse(R"([{"id":1,"stages":[
        {"id":12,"unlocked":true,"collectedStars":3,"questions":[
            {"id":105,"nextActiveLevel":false,"completed":true,"userStarsCollected":2},
            {"id":106,"nextActiveLevel":true,"completed":false,"userStarsCollected":0}]},
        {"id":13,"unlocked":false,"collectedStars":0}]}])");
    m.UpdateStatus(levels);
    EXPECT_TRUE(m.HasSetStatus());
    // A stage record is id, unlocked, stars, and a bar separates records: stage 12, unlocked with
    // 3 stars, becomes 12,1,3.
    EXPECT_EQ(Stored(K::StagesStatusKey), "12,1,3|13,0,0");
    // A question record is id, next active, completed, stars: 105 is completed with 2 stars and
    // not next, hence 105,0,1,2.
    EXPECT_EQ(Stored(K::QuestionsStatusKey), "105,0,1,2|106,1,0,0");
    EXPECT_TRUE(m.GetStageStatus(12).isUnlocked);
    EXPECT_TRUE(m.GetQuestionStatus(106).isNextActiveLevel);

    // A later answer updates in place and keeps the order of first insertion.
    levels[0]["stages"][1]["unlocked"] = true;
    m.UpdateStatus(levels);
    EXPECT_EQ(Stored(K::StagesStatusKey), "12,1,3|13,1,0");

    // An empty answer still counts as a status.
    LCLevelManager other;
    other.UpdateStatus(nlohmann::ordered_json::array());
    EXPECT_TRUE(other.HasSetStatus());
}

TEST_F(LCLevelManagerTest, LookupsOfUnknownIdsAddADefaultStatus) {
    LCLevelManager m;
    // The lookup hands out a reference into the manager's own map and inserts a locked, starless
    // entry when the id is new, so even a read can lengthen the status text.
    LCStageStatus& stage = m.GetStageStatus(40);
    EXPECT_FALSE(stage.isUnlocked);
    EXPECT_TRUE(Logged("Stage status with stageId = 40 is not yet added to stageStatusDict. Add default StageStatus."));
    LCQuestionStatus& q = m.GetQuestionStatus(400);
    EXPECT_FALSE(q.isNextActiveLevel || q.isCompleted);
    m.GetQuestionStatus(401);
    // Compares addresses: callers may hold a status reference while other questions are added.
    EXPECT_EQ(&m.GetQuestionStatus(400), &q);  // kept, and still where it was after more were added
    EXPECT_EQ(m.QuestionStatusText(), "400,0,0,0|401,0,0,0");
}

// Follows the next-active mark through stage 11 (101, 102, 103) and the single question of stage
// 12, checking the whole status text at each stop.
TEST_F(LCLevelManagerTest, CompletingAQuestionPassesTheNextMarkKeepsTheBestStarsAndSaves) {
    LCLevelManager m;
    m.SetQuestionStatus(101, true, false, 0);
    m.UpdateQuestionStatusAfterCompletedQuestion(1, 11, 101, 3);
    EXPECT_TRUE(m.GetQuestionStatus(101).isCompleted);
    EXPECT_FALSE(m.GetQuestionStatus(101).isNextActiveLevel);
    EXPECT_TRUE(m.GetQuestionStatus(102).isNextActiveLevel);  // created by default, then marked
    // 101 gave up its mark and holds 3 stars, and 102 took the mark: 101,0,1,3 and 102,1,0,0. The
    // stored string already shows it without a call to SaveStatus.
    EXPECT_EQ(Stored(K::QuestionsStatusKey), "101,0,1,3|102,1,0,0");

    m.UpdateQuestionStatusAfterCompletedQuestion(1, 11, 101, 1);  // again, with fewer stars
    // The better of 3 and 1 stays, so a weaker replay costs no stars.
    EXPECT_EQ(m.GetQuestionStatus(101).collectedStars, 3);
    EXPECT_TRUE(m.GetQuestionStatus(102).isNextActiveLevel);

    // No status yet: added as next active and completed, so the mark goes on to the next one.
    m.UpdateQuestionStatusAfterCompletedQuestion(1, 11, 102, 2);
    m.UpdateQuestionStatusAfterCompletedQuestion(1, 12, 104, 1);
    EXPECT_TRUE(Logged("Question status with questionId = 104 is not yet added to questionStatusDict. Add QuestionStatus."));
    EXPECT_TRUE(m.GetQuestionStatus(103).isNextActiveLevel);
    // The last question of its stage passes the mark to nobody.
    EXPECT_FALSE(m.GetQuestionStatus(104).isNextActiveLevel);
    // Records stand in order of insertion, not of completion: 103 was added when 102 passed its
    // mark on, before 104 was completed.
    EXPECT_EQ(m.QuestionStatusText(), "101,0,1,3|102,0,1,2|103,1,0,0|104,0,1,1");
    // 103 closes stage 11. Its own mark is cleared, and 104 in the next stage keeps its flag at 0,
    // so the mark does not cross stages.
    m.UpdateQuestionStatusAfterCompletedQuestion(1, 11, 103, 2);
    EXPECT_FALSE(m.GetQuestionStatus(103).isNextActiveLevel);
    EXPECT_EQ(Stored(K::QuestionsStatusKey), "101,0,1,3|102,0,1,2|103,0,1,2|104,0,1,1");
}

TEST_F(LCLevelManagerTest, TheCachedStatusIsRestoredByAFreshManager) {
    {
        // The first manager is destroyed with this block, so what the second one finds can come
        // from the preferences alone.
        LCLevelManager first;
        first.SetStageStatus(12, true, 3);
        first.SetQuestionStatus(105, false, true, 2);
        first.SaveStatus();
    }
    LCLevelManager m;
    ASSERT_TRUE(m.ApplyCachedStatus());
    EXPECT_TRUE(m.HasSetStatus());
    EXPECT_TRUE(m.GetStageStatus(12).isUnlocked);
    EXPECT_EQ(m.GetStageStatus(12).collectedStars, 3);
    EXPECT_TRUE(m.GetQuestionStatus(105).isCompleted);
    // A second call still succeeds; it reports that the status is set.
    EXPECT_TRUE(m.ApplyCachedStatus());
    EXPECT_TRUE(Logged("Already set status."));
}

TEST_F(LCLevelManagerTest, ABrokenCachedRecordDiscardsTheWholeCache) {
    struct Case {
        const char* stages;
        const char* questions;
    };
    // In turn: a stage with too few fields, a question with too few, a star count that is no
    // number, a trailing bar that leaves an empty last record, and a question with one field too
    // many.
    for (const Case& c : {Case{"12,1", "105,0,1,2"}, Case{"12,1,3", "105,0,1"}, Case{"12,1,x", "105,0,1,2"},
                          Case{"12,1,3|", "105,0,1,2"}, Case{"12,1,3", "105,0,1,2,7"}}) {
        engine::Preferences::SetString(K::StagesStatusKey, c.stages);
        engine::Preferences::SetString(K::QuestionsStatusKey, c.questions);
        LCLevelManager m;
        EXPECT_FALSE(m.ApplyCachedStatus()) << c.stages << " / " << c.questions;
        EXPECT_FALSE(m.HasSetStatus());
        // Holds also where the stages string was good (12,1,3) and just the questions were broken:
        // neither half is applied without the other.
        EXPECT_EQ(m.StageStatusText(), "");
        EXPECT_FALSE(engine::Preferences::HasKey(K::StagesStatusKey));
        EXPECT_FALSE(engine::Preferences::HasKey(K::QuestionsStatusKey));
    }
    EXPECT_TRUE(Logged("Wrong format. Return null."));
    EXPECT_TRUE(Logged("Having error when converting player prefs to status. Clear status and player prefs."));

    // Never stored: nothing to go on with, and nothing is removed.
    engine::Preferences::SetString(K::StagesStatusKey, "12,1,3");
    LCLevelManager m;
    EXPECT_FALSE(m.ApplyCachedStatus());
    EXPECT_TRUE(Logged("Haven't saved status before. Return false."));
    EXPECT_EQ(Stored(K::StagesStatusKey), "12,1,3");
}

TEST_F(LCLevelManagerTest, OnlyTheFlagTextOneReadsAsTrue) {
    // The texts "true" and "01" are accepted as records but read as locked; they do not make the
    // parse fail.
    auto stages = LCLevelManager::ParseStageStatus("1,true,0|2,1,0|3,01,0");
    ASSERT_TRUE(stages);
    EXPECT_FALSE((*stages)[0].isUnlocked);
    EXPECT_TRUE((*stages)[1].isUnlocked);
    EXPECT_FALSE((*stages)[2].isUnlocked);
    // Here the third field is the completed flag, so "true" leaves the question not completed
    // while the plain 1 before it sets the mark.
    auto questions = LCLevelManager::ParseQuestionStatus("5,1,true,2");
    ASSERT_TRUE(questions);
    EXPECT_TRUE((*questions)[0].isNextActiveLevel);
    EXPECT_FALSE((*questions)[0].isCompleted);
}

TEST_F(LCLevelManagerTest, SavingWithAnEmptyMapLeavesItsStoredStringAndClearingRemovesBoth) {
    engine::Preferences::SetString(K::QuestionsStatusKey, "105,0,1,2");
    LCLevelManager m;
    m.SetStageStatus(12, true, 0);
    // With no question in memory the stored questions string is not overwritten, so saving cannot
    // wipe a cache that was not loaded yet.
    m.SaveStatus();
    EXPECT_EQ(Stored(K::StagesStatusKey), "12,1,0");
    EXPECT_EQ(Stored(K::QuestionsStatusKey), "105,0,1,2");

    // False clears the memory and leaves the preferences; true, further down, removes both keys
    // too.
    m.ClearAllStatus(false);
    EXPECT_EQ(m.StageStatusText(), "");
    EXPECT_EQ(Stored(K::StagesStatusKey), "12,1,0");
    // An empty answer marks the status as set, so the HasSetStatus check after the clear has
    // something to prove.
    m.UpdateStatus(nlohmann::ordered_json::array());
    m.ClearAllStatus(true);
    EXPECT_FALSE(m.HasSetStatus());
    EXPECT_FALSE(engine::Preferences::HasKey(K::StagesStatusKey));
    EXPECT_FALSE(engine::Preferences::HasKey(K::QuestionsStatusKey));
}

}  // namespace

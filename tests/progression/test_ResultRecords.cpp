/*
 * Checks the records kept about played questions as plain data, without an engine or a server.
 * Trials and the teacher's list are read from JSON by one rule: a field of the wrong type falls
 * back to its default and the rest is kept, while text that is not JSON gives no record. The stage
 * record finds a question by its id and goes on in the order of its list.
 */
#include "model/EntireTrial.h"
#include "progression/LCStageInfo.h"
#include "progression/TeacherQuestionResult.h"

#include <gtest/gtest.h>

#include <optional>

TEST(EntireTrial, WritesItsFieldsInDeclaredOrder) {
    EntireTrial trial;
    trial.user_id = 42;
    trial.question_id = 301;
    trial.status = "complete";
    // This field is JSON kept as a string, so its quotes must come out escaped and not as a nested
    // object.
    trial.trials_json = R"({"trialsList":[]})";
    trial.difficulty = "hard";
    // Too large for 32 bits, so a narrower type on the way out or back in would show.
    trial.timestamp = 1700000000123;
    // The whole text is compared, which also fixes the defaults of the two fields not set here: id
    // is -1 and is_sent_to_server is 0.
    EXPECT_EQ(trial.ToJsonText(),
              R"({"id":-1,"user_id":42,"question_id":301,"status":"complete","trials_json":"{\"trialsList\":[]}",)"
              R"("difficulty":"hard","timestamp":1700000000123,"is_sent_to_server":0})");
    EXPECT_EQ(EntireTrial::FromJsonText(trial.ToJsonText()), trial);
}

TEST(EntireTrial, ReadsLenientlyAndRefusesWhatIsNoObject) {
    // The status is a number and the timestamp a word, both of the wrong type. They become "" and
    // 0, while question_id beside them is still read.
    auto partial = EntireTrial::FromJsonText(R"({"question_id":9,"status":7,"timestamp":"soon"})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->id, -1);
    EXPECT_EQ(partial->question_id, 9);
    EXPECT_EQ(partial->status, "");
    EXPECT_EQ(partial->timestamp, 0);
    EXPECT_FALSE(EntireTrial::FromJsonText("[1,2]"));
    EXPECT_FALSE(EntireTrial::FromJsonText("not json"));
}

TEST(EntireTrial, MakeStampsTheCurrentTimeAndTheStatusOfTheEnding) {
    // The time is taken before and after the calls, so the stamp can be checked against a range
    // without a fixed clock.
    int64_t before = EntireTrial::NowMilliseconds();
    EntireTrial won = EntireTrial::Make(1, 2, true, "{}", "easy");
    EntireTrial left = EntireTrial::Make(1, 2, false, "{}", "unknown");
    int64_t after = EntireTrial::NowMilliseconds();
    EXPECT_EQ(won.status, "complete");
    EXPECT_EQ(left.status, "incomplete");
    EXPECT_GE(won.timestamp, before);
    EXPECT_LE(won.timestamp, after);
    EXPECT_GT(before, int64_t{1600000000000});  // milliseconds, not seconds
    EXPECT_EQ(won.id, -1);
    EXPECT_EQ(won.is_sent_to_server, 0);
}

TEST(TeacherQuestionResult, ReadsTheListLeniently) {
    auto list = TeacherQuestionResult::FromJsonText(
        R"({"result":[{"group_id":3,"group_unique_id":"g-1","status":"open","is_auto_start":1,"question_id":88,)"
        R"("order":2,"filename_ref":"q88.json","is_overed":0},{"question_id":"x","is_overed":1}]})");
    ASSERT_TRUE(list);
    // The second entry has an unreadable question_id but is not dropped: it stays with the id 0
    // and its is_overed of 1.
    ASSERT_EQ(list->result.size(), 2u);
    EXPECT_EQ(list->result[0].group_unique_id, "g-1");
    EXPECT_EQ(list->result[0].is_auto_start, 1);
    EXPECT_EQ(list->result[0].question_id, 88);
    EXPECT_EQ(list->result[0].filename_ref, "q88.json");
    EXPECT_EQ(list->result[1].question_id, 0);
    EXPECT_EQ(list->result[1].is_overed, 1);

    // An object where the list should be still gives a record, only with an empty list; callers
    // have to tell that apart from getting no record.
    auto noList = TeacherQuestionResult::FromJsonText(R"({"result":{"question_id":1}})");
    ASSERT_TRUE(noList);
    EXPECT_TRUE(noList->result.empty());
    EXPECT_FALSE(TeacherQuestionResult::FromJsonText("<html>"));
}

TEST(LCStageInfo, NextAndLastQuestion) {
    LCStageInfo stage{5, {{11, "1", false}, {12, "2", true}, {13, "3", false}}};
    // Both 13 and 99 have no next question, but only 13 is the last one. An id from outside the
    // stage is not last, so a missing next question alone does not mean that the stage is
    // finished.
    struct Case {
        int current;
        std::optional<int> next;
        bool last;
    } cases[] = {{11, 12, false}, {12, 13, false}, {13, std::nullopt, true}, {99, std::nullopt, false}};
    for (const Case& c : cases) {
        auto next = stage.GetNextQuestionByCurrentId(c.current);
        EXPECT_EQ(next ? std::optional<int>(next->id) : std::nullopt, c.next) << c.current;
        EXPECT_EQ(stage.GetIsLastQuestion(c.current), c.last) << c.current;
    }
    EXPECT_TRUE(stage.GetNextQuestionByCurrentId(11)->hasOrder());
    // A stage without questions has neither a last nor a next one; reading the end of its list
    // without a check would go wrong here.
    LCStageInfo empty;
    EXPECT_FALSE(empty.GetIsLastQuestion(0));
    EXPECT_FALSE(empty.GetNextQuestionByCurrentId(0));
}

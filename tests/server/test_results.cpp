/*
 * Checks how plays reach the store and what is worked out from them. A play can arrive alone as it
 * is finished, in a queued list, or along with a progress update or a logout, and sending the same
 * one again must not store it twice. The token decides which account a play belongs to, whatever
 * user id is sent with it. Tests compare the server's answers with the number of plays in the
 * store, and then read the progress that the game would show.
 */
#include "ServerFixture.h"

namespace {

class ResultsTest : public ServerTest {
protected:
    // Asks the server itself, so the token must still be live: an id that is needed after a logout
    // has to be fetched before it.
    int UserId(const std::string& token) { return PostForm("user/profile", {{"token", token}}).body["result"]["userId"]; }
};
VELMORA_OVER_BOTH_STORES(ResultsTest);


TEST_P(ResultsTest, APlayIsStoredOnceEvenWhenItsQueuedCopyArrivesLater) {
    std::string token = Guest();
    Json live = LivePlay(token, 1001, 3, 5400);
    auto sent = PostJson("result/entireRoundAnswer", live);
    ASSERT_TRUE(sent.success()) << sent.text;
    int resultId = sent.body["result"]["resultId"];
    EXPECT_GT(resultId, 0);

    // The device did not hear the answer, queued the play and sends it again with the next sync.
    Json again = {{"token", token}, {"resultList", Json::array({SavedPlay(UserId(token), 1767000000123, live),
                                                                 SavedPlay(UserId(token), 1767000000456, LivePlay(token, 1002, 2, 900))})}};
    // The list holds the play already stored for question 1001, now in its saved form, and a new
    // one for question 1002.
    auto sync = PostJson("result/offlineData", again);
    ASSERT_TRUE(sync.success()) << sync.text;
    // "received" counts what was sent and "stored" what was new: 2 and 1 here, and 0 stored when
    // the whole list is sent again below.
    EXPECT_EQ(sync.body["result"]["received"], 2);
    EXPECT_EQ(sync.body["result"]["stored"], 1);
    EXPECT_EQ(PostJson("result/offlineData", again).body["result"]["stored"], 0);
    // A repeated live play is answered with the id of the stored one, so the game can still rate
    // it.
    EXPECT_EQ(PostJson("result/entireRoundAnswer", live).body["result"]["resultId"], resultId);
    EXPECT_EQ(server_->store().CountPlays(UserId(token)), 2);

    EXPECT_TRUE(PostForm("result/updateDifficulty", {{"token", token}, {"resultId", std::to_string(resultId)}, {"difficulty", "2"}})
                    .success());
    // An empty difficulty is accepted too.
    EXPECT_TRUE(PostForm("result/updateDifficulty", {{"token", token}, {"resultId", std::to_string(resultId)}, {"difficulty", ""}})
                    .success());
}

TEST_P(ResultsTest, APlayWithATokenThatIsNotLiveIsRefusedAndNotStored) {
    ASSERT_TRUE(server_->store().AddAccount("bo", "pw"));
    // The order matters: the second login of the same account ends the first token, which is why
    // that one is refused as another device's login and not as unknown.
    std::string replaced = Login("bo", "pw");
    std::string live = Login("bo", "pw");
    std::string loggedOut = Guest();
    int loggedOutId = UserId(loggedOut);
    ASSERT_TRUE(PostJson("user/logout", {{"token", loggedOut}}).success());
    const struct {
        std::string token;
        int code;
    } cases[] = {
        {replaced, server::ErrorCode::OtherDeviceLoggedIn},
        {loggedOut, server::ErrorCode::TokenInvalid},
        {"0123456789abcdef0123456789abcdef", server::ErrorCode::TokenInvalid},
        {"", server::ErrorCode::TokenInvalid},
    };
    for (const auto& c : cases) {
        auto a = PostJson("result/entireRoundAnswer", LivePlay(c.token, 1001, 3, 77));
        EXPECT_EQ(a.errorCode(), c.code) << c.token;
    }
    // The replaced token belonged to this same account, so a play stored in spite of the refusal
    // would show up here.
    EXPECT_EQ(server_->store().CountPlays(UserId(live)), 0);
    EXPECT_EQ(server_->store().CountPlays(loggedOutId), 0);
    // The same play with the live token is stored, once, for the token's own account.
    auto first = PostJson("result/entireRoundAnswer", LivePlay(live, 1001, 3, 77));
    ASSERT_TRUE(first.success()) << first.text;
    // These values equal the refused ones above, so a refusal leaves nothing behind that would
    // make the play count as a repeat.
    EXPECT_EQ(PostJson("result/entireRoundAnswer", LivePlay(live, 1001, 3, 77)).body["result"]["resultId"], first.body["result"]["resultId"]);
    EXPECT_EQ(server_->store().CountPlays(UserId(live)), 1);
}

TEST_P(ResultsTest, ATokenReadsAndWritesOnlyItsOwnAccount) {
    const std::vector<int> q = QuestionIds(Shipped().levels().front().stages.front());
    std::string mine = Guest();
    std::string theirs = Guest();
    int myResult = PostJson("result/entireRoundAnswer", LivePlay(mine, q[0], 3, 100)).body["result"]["resultId"];
    // Another account cannot rate my play, and plays it sends under my user id stay its own.
    auto rate = PostForm("result/updateDifficulty", {{"token", theirs}, {"resultId", std::to_string(myResult)}, {"difficulty", "1"}});
    // The answer is the same kind as for a result that does not exist, not a hint that it belongs
    // to someone else.
    EXPECT_EQ(rate.errorCode(), server::ErrorCode::NotFound);
    // The saved play carries my user id but is sent with their token. It uses the third question,
    // while mine used the first, so the progress below shows whose play is whose.
    Json spoofed = {{"token", theirs}, {"resultList", Json::array({SavedPlay(UserId(mine), 1, LivePlay(theirs, q[2], 1, 7))})}};
    ASSERT_TRUE(PostJson("result/offlineData", spoofed).success());
    EXPECT_EQ(server_->store().CountPlays(UserId(mine)), 1);
    EXPECT_EQ(server_->store().CountPlays(UserId(theirs)), 1);

    auto progress = PostJson("global/userProgress", {{"token", theirs}, {"product", "lc"}});
    const auto& questions = progress.body["result"]["levels"][0]["stages"][0]["questions"];
    EXPECT_EQ(questions[0]["completed"], false);  // the first question is my play, not theirs
    EXPECT_EQ(questions[2]["completed"], true);
}

TEST_P(ResultsTest, ProgressCountsTheBestStarsAndOpensTheNextStageWhenOneIsDone) {
    const std::vector<int> q = QuestionIds(Shipped().levels().front().stages.front());
    ASSERT_GE(q.size(), 3u);
    std::string token = Guest();
    // Two plays of the first question give 3 stars, the best of them, and not 1 + 3 = 4. The
    // unfinished play of the second question adds none and does not complete it.
    PostJson("result/entireRoundAnswer", LivePlay(token, q[0], 1, 10));
    PostJson("result/entireRoundAnswer", LivePlay(token, q[0], 3, 20));
    PostJson("result/entireRoundAnswer", LivePlay(token, q[1], 0, 30, "incomplete"));
    auto progress = PostJson("global/userProgress", {{"token", token}, {"product", "lc"}});
    ASSERT_TRUE(progress.success()) << progress.text;
    const auto& user = progress.body["result"];
    EXPECT_EQ(user["userToken"], token);  // the game stores the record's token again
    const auto& stage = user["levels"][0]["stages"][0];
    EXPECT_EQ(stage["id"], 11);
    EXPECT_EQ(stage["unlocked"], true);
    EXPECT_EQ(stage["collectedStars"], 3);
    // The whole object is compared, so a missing or an extra field fails as well. The next active
    // question is the second, the first one not completed.
    EXPECT_EQ(stage["questions"][0], (Json{{"id", q[0]}, {"nextActiveLevel", false}, {"completed", true}, {"userStarsCollected", 3}}));
    EXPECT_EQ(stage["questions"][1], (Json{{"id", q[1]}, {"nextActiveLevel", true}, {"completed", false}, {"userStarsCollected", 0}}));
    EXPECT_EQ(user["levels"][0]["stages"][1]["unlocked"], false);

    // The rest of the first stage arrives with the progress update itself.
    Json list = Json::array();
    // Starts at 1 because the first question already has its 3 stars. The user id 0 has no effect,
    // as the token names the account.
    for (size_t i = 1; i < q.size(); ++i) list.push_back(SavedPlay(0, 1000 + q[i], LivePlay(token, q[i], 2, q[i])));
    // 3 stars for the first question and 2 for each other one: a stage of 5 questions would give 3
    // + 2 * 4 = 11.
    const int chapterStars = 3 + 2 * static_cast<int>(q.size() - 1);
    // Assigning progress replaces the body that user and stage refer to, so neither may be used
    // from here on; stages is taken from the new answer.
    progress = PostJson("global/userProgress", {{"token", token}, {"product", "lc"}, {"resultList", list}});
    const auto& stages = progress.body["result"]["levels"][0]["stages"];
    EXPECT_EQ(stages[0]["collectedStars"], chapterStars);
    EXPECT_EQ(stages[1]["unlocked"], true);
    EXPECT_EQ(stages[1]["questions"][0]["nextActiveLevel"], true);
    auto levels = PostForm("question/level/list", {{"token", token}, {"lang", "en-US"}});
    // The lists for the menus must agree with the progress answer, as they show the same plays.
    EXPECT_EQ(levels.body["result"][0]["collectedStars"], chapterStars);
    auto chapters = PostForm("question/stage/list", {{"token", token}, {"levelId", "1"}, {"lang", "en-US"}});
    EXPECT_EQ(chapters.body["result"][1]["unlocked"], true);
    // In this answer the inner "stages" are the questions of a stage, so this is the first
    // question with its best 3 stars.
    EXPECT_EQ(chapters.body["result"][0]["stages"][0]["userStarsCollected"], 3);

    // Logout takes the last plays along before the token ends.
    int me = UserId(token);
    Json last = {{"token", token}, {"resultList", Json::array({SavedPlay(0, 5, LivePlay(token, 1005, 3, 1))})}};
    ASSERT_TRUE(PostJson("user/logout", last).success());
    // 3 plays at the start, q.size() - 1 with the progress update and 1 with the logout make 3 +
    // q.size(). The unfinished play counts too.
    EXPECT_EQ(server_->store().CountPlays(me), 3 + static_cast<int>(q.size()));
    EXPECT_EQ(PostForm("user/profile", {{"token", token}}).errorCode(), server::ErrorCode::TokenInvalid);
}

TEST_P(ResultsTest, UnreadablePlaysAreRefusedAndNothingOfTheCallIsStored) {
    std::string token = Guest();
    // Sent in front of each bad play, so a server that stored plays while still reading the list
    // would be caught by the count of 0 at the end.
    Json good = SavedPlay(0, 1, LivePlay(token, 1001, 3, 1));
    const std::vector<Json> bad = {
        Json{{"status", "complete"}},                                    // no question
        Json{{"questionId", "abc"}, {"status", "complete"}},             // not a number
        Json{{"questionId", "-4"}, {"status", "complete"}},              // not a question id
        Json{{"questionId", "1001"}},                                     // no status
        Json{{"questionId", "1001"}, {"status", std::string(33, 's')}},   // a status far too long
        Json{{"questionId", "1001"}, {"status", "complete"}, {"createdAt", "yesterday"}},
        Json("a text"),
    };
    for (const auto& b : bad) {
        auto a = PostJson("result/offlineData", {{"token", token}, {"resultList", Json::array({good, b})}});
        EXPECT_EQ(a.errorCode(), server::ErrorCode::BadRequest) << b.dump();
    }
    // A live play without a question is refused just as a queued one is.
    auto a = PostJson("result/entireRoundAnswer", {{"token", token}, {"status", "complete"}});
    EXPECT_EQ(a.errorCode(), server::ErrorCode::BadRequest);
    EXPECT_EQ(server_->store().CountPlays(UserId(token)), 0);
    EXPECT_EQ(PostForm("result/updateDifficulty", {{"token", token}, {"resultId", "x"}}).errorCode(), server::ErrorCode::BadRequest);
}

}  // namespace

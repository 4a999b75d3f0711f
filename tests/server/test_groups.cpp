// Teachers' groups: the internal endpoints the collaboration server calls with the shared
// secret, and the game's "collaboration/getGroupDetails".

#include "ServerFixture.h"

#include "server/GroupStore.h"

namespace {

// Each test starts with a server that has the shared secret set, one teacher and three students.
// Tests act as a person through a token and as the collaboration server through Internal.
class GroupsTest : public ServerTest {
protected:
    static constexpr const char* kSecret = "collab-secret-for-the-test";

    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one must stop by
        // itself before it uses a server.
        if (IsSkipped()) return;
        server::ServerOptions options;
        options.collabSecret = kSecret;
        StartServer(options);
        auto& accounts = server_->store();
        teacherId_ = *accounts.AddAccount("teacher", "pw-teacher");
        // The account is added like a student's; this mark in the group store is what makes it a
        // teacher.
        server_->groups().SetTeacher(teacherId_, true);
        // The passwords follow the pattern "pw-" plus name, which the logins below rely on. bob
        // needs no token here, and cat is left out of MakeGroup so that she can play the outsider.
        for (const char* name : {"ann", "bob", "cat"}) ASSERT_TRUE(accounts.AddAccount(name, std::string("pw-") + name));
        teacher_ = Login("teacher", "pw-teacher");
        ann_ = Login("ann", "pw-ann");
        cat_ = Login("cat", "pw-cat");
    }
    // An empty secret leaves the header out altogether, so a test can tell a missing secret from a
    // wrong one.
    Answer Internal(const std::string& name, const Json& body, const std::string& secret = kSecret) {
        httplib::Headers headers;
        if (!secret.empty()) headers.emplace("X-Collab-Secret", secret);
        return Read(client_->Post(("/internal/collab/" + name).c_str(), headers, body.dump(), "application/json"));
    }
    // Gives the same two ids at each call, so a test can compare against it later. The first
    // shipped stage must have at least two questions, or resize would fill up with zeros.
    std::vector<int> TwoQuestions() {
        const auto& chapter = Shipped().levels().front().stages.front();
        std::vector<int> ids = QuestionIds(chapter);
        ids.resize(2);
        return ids;
    }
    Json MakeGroup() {
        auto made = Internal("createGroup", {{"token", teacher_}, {"name", "Team A"}, {"questionIds", TwoQuestions()}, {"students", {"ann", "bob"}}});
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(made.success()) << made.text;
        return made.body["result"];
    }

    std::int64_t teacherId_ = 0;
    std::string teacher_, ann_, cat_;
};

TEST_P(GroupsTest, ATeachersGroupIsWalkedByItsMembersInOrder) {
    Json group = MakeGroup();
    ASSERT_EQ(group["members"].size(), 2u);
    EXPECT_EQ(group["members"][0]["name"], "ann");
    EXPECT_EQ(group["teacher"]["name"], "teacher");
    ASSERT_EQ(group["questions"].size(), 2u);
    std::string first = group["questions"][0]["uniqueId"], second = group["questions"][1]["uniqueId"];
    EXPECT_NE(first, second);
    EXPECT_FALSE(group["questions"][0]["mapName"].get<std::string>().empty());

    // Asked with either question's id, the game gets every question of the group in order.
    for (const std::string& asked : {first, second}) {
        auto details = PostForm("collaboration/getGroupDetails", {{"token", ann_}, {"groupUniqueId", asked}});
        ASSERT_TRUE(details.success()) << details.text;
        const Json& list = details.body["result"];
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0]["group_unique_id"], first);
        // The group keeps the order in which createGroup was given the question ids, while "order"
        // counts from 1: the entry at index 1 has order 2.
        EXPECT_EQ(list[0]["question_id"], TwoQuestions()[0]);
        EXPECT_EQ(list[1]["order"], 2);
        EXPECT_EQ(list[0]["is_overed"], 0);
        EXPECT_EQ(list[0]["group_id"], group["id"]);
    }
    // A question played out is over for the walk.
    ASSERT_TRUE(Internal("questionOver", {{"groupId", group["id"]}, {"uniqueId", first}}).success());
    // Asked with the second question's id although the first was ended, which shows that both ids
    // lead to the same group state.
    auto after = PostForm("collaboration/getGroupDetails", {{"token", ann_}, {"groupUniqueId", second}});
    EXPECT_EQ(after.body["result"][0]["is_overed"], 1);
    EXPECT_EQ(after.body["result"][1]["is_overed"], 0);

    // Sessions: who the token is, and which groups it sees.
    auto student = Internal("session", {{"token", ann_}});
    ASSERT_TRUE(student.success()) << student.text;
    EXPECT_EQ(student.body["result"]["role"], "student");
    EXPECT_EQ(student.body["result"]["groups"], Json::array({group["id"]}));
    auto teacher = Internal("session", {{"token", teacher_}});
    EXPECT_EQ(teacher.body["result"]["role"], "teacher");
    EXPECT_EQ(teacher.body["result"]["groups"], Json::array({group["id"]}));
    EXPECT_EQ(Internal("groups", {{"token", teacher_}}).body["result"].size(), 1u);
}

TEST_P(GroupsTest, RefusesStrangersStudentsAndCallsWithoutTheSecret) {
    Json group = MakeGroup();
    std::string first = group["questions"][0]["uniqueId"];
    // A student who is not a member, and a room id nobody has.
    EXPECT_EQ(PostForm("collaboration/getGroupDetails", {{"token", cat_}, {"groupUniqueId", first}}).errorCode(), 403);
    // The three refusals differ: 403 for a student outside the group, 404 for an unknown room id,
    // 100 for a token the server does not accept.
    EXPECT_EQ(PostForm("collaboration/getGroupDetails", {{"token", ann_}, {"groupUniqueId", "nope"}}).errorCode(), 404);
    EXPECT_EQ(PostForm("collaboration/getGroupDetails", {{"token", "bad"}, {"groupUniqueId", first}}).errorCode(), 100);
    // A student's token cannot make groups or list a teacher's.
    Json create = {{"token", ann_}, {"name", "Mine"}, {"questionIds", TwoQuestions()}, {"students", {"bob"}}};
    // The secret is right in these calls, so the refusal comes from the role behind the token.
    EXPECT_EQ(Internal("createGroup", create).errorCode(), 403);
    EXPECT_EQ(Internal("groups", {{"token", ann_}}).errorCode(), 403);
    // Bad groups: unknown question, unknown student, a teacher as student, too many students.
    Json bad = {{"token", teacher_}, {"name", "B"}, {"questionIds", {999999}}, {"students", {"ann"}}};
    EXPECT_EQ(Internal("createGroup", bad).errorCode(), 400);
    // With valid questions back in place, the 400s that follow can only come from the students.
    bad["questionIds"] = TwoQuestions();
    // The last case is an empty list: a group needs at least one student.
    for (Json students : {Json{"nobody"}, Json{"teacher"}, Json{"ann", "bob", "cat", "ann", "bob"}, Json::array()}) {
        bad["students"] = students;
        EXPECT_EQ(Internal("createGroup", bad).errorCode(), 400) << students.dump();
    }
    // Without the secret, or with a wrong one, nothing internal answers; the secret is not logged.
    EXPECT_EQ(Internal("session", {{"token", ann_}}, "").status, 403);
    // Differs from the real secret only in the case of its last letter, so a comparison that
    // ignores case or stops early would let it through.
    EXPECT_EQ(Internal("session", {{"token", ann_}}, "collab-secret-for-the-tesT").status, 403);
    EXPECT_EQ(Internal("group", {{"groupId", group["id"]}}, "x").status, 403);
    EXPECT_EQ(AllLog().find(kSecret), std::string::npos);
}

TEST_P(GroupsTest, TheInternalEndpointsAreNotOfferedWithoutASecret) {
    // Started without options this time, so no secret is set. The answer is 404 even though
    // Internal sends the header, where a wrong secret gets 403.
    StartServer();
    EXPECT_EQ(Internal("session", {{"token", ann_}}).status, 404);
}

VELMORA_OVER_BOTH_STORES(GroupsTest);

}  // namespace

// A whole class on one machine: the teacher's page in headless Chromium (driven by
// tests/server/teacher_page) leads four game clients through the invitation, the waiting room,
// every player's program, the shared run, the win, the next question, a pause and the end.

#include "CollabFixture.h"

namespace {

using namespace collabtest;

TEST_F(CollabTest, ATeachersPageInABrowserLeadsAClassOfFour) {
    const auto driver = testsupport::SourceDir() / "tests/server/teacher_page";
    if (!std::filesystem::exists(driver / "node_modules/playwright-core")) GTEST_SKIP() << "playwright-core is not installed (scripts/setup.sh)";
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh)";
    int port = StartCollab();
    ASSERT_GT(port, 0);
    api_->store().AddAccount("mrs-lee", "a password");
    api_->groups().SetTeacher(api_->store().FindByUsername("mrs-lee")->id, true);
    std::vector<Student*> players;
    for (const char* name : {"ann", "bob", "cat", "dan"}) players.push_back(&AddStudent(name));
    for (Student* s : players) Online(*s, port);

    testsupport::ChildProcess browser;
    ASSERT_TRUE(browser.Start({"node", (driver / "drive.js").string(), "--url", "http://127.0.0.1:" + std::to_string(port) + "/",
                               "--username", "mrs-lee", "--password", "a password", "--students", "ann,bob,cat,dan"}));
    // The game clients answer as players do: accept the invitation, send a program for each
    // started question, report the first question's run as won.
    std::vector<std::string> steps;
    std::map<Student*, int> answered;
    bool finished = Until(
        [&] {
            while (auto line = browser.PollLine()) steps.push_back(*line);
            for (Student* s : players) {
                int invitations = s->Count("ask_for_join_room"), games = s->Count("start_game"), runs = s->Count("simulation_start");
                int& done = answered[s];
                if (done < 1 && invitations == 1) s->Emit("join_room", SocketJson::array({s->roomId})), done = 1;
                if (done < 2 && games == 1) s->Submit(s->Last("start_game")["questionID"], Forward(1 + static_cast<int>(s->id % 3))), done = 2;
                if (done < 3 && runs == 1) s->Emit("mission_complete"), done = 3;
            }
            return !steps.empty() && (steps.back() == "DONE" || steps.back().rfind("FAIL", 0) == 0);
        },
        120);
    std::string seen;
    for (const auto& s : steps) seen += s + " | ";
    ASSERT_TRUE(finished) << "the page's steps: " << seen;
    ASSERT_EQ(steps.back(), "DONE") << seen;
    Settle();

    // Every client saw the same game and the same run, both questions, the pause and the end.
    SocketJson run = players[0]->Last("simulation_start");
    ASSERT_EQ(run["playerCommands"].size(), 4u);
    for (Student* s : players) {
        EXPECT_EQ(s->Count("start_game"), 2) << s->name;
        EXPECT_EQ(s->Count("simulation_start"), 1) << s->name;
        EXPECT_EQ(s->Last("simulation_start"), run) << s->name;
        EXPECT_EQ(s->Count("pause_room"), 1) << s->name;
        EXPECT_EQ(s->Count("end_game"), 1) << s->name;
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
        EXPECT_EQ(run["playerCommands"][i]["amsID"], players[i]->id);
        EXPECT_EQ(run["playerCommands"][i]["answers"], Forward(1 + static_cast<int>(players[i]->id % 3)));
    }
    EXPECT_NE(players[0]->Last("start_game")["questionID"], SocketJson());
}

}  // namespace

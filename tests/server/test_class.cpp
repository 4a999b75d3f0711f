// A whole class on one machine: the teacher's page in headless Chromium (driven by
// tests/server/teacher_page) leads four game clients through the invitation, the waiting room,
// every player's program, the shared run, the win, the next question, a pause and the end —
// once with socket clients standing in for the games, once with four real game processes.

#include "CollabFixture.h"
#include "GameProcess.h"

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

namespace {

using namespace collabtest;

// The whole class as separate game processes: the teacher's page in headless Chromium invites
// four `velmora-cli join` players; each places its own program, sends it, and plays the shared
// run; the first question is won, the teacher moves on, the second is won too. Every player's
// game must end each run with the same robots on the same tiles, facing the same way.
TEST_F(CollabTest, FourGameProcessesPlayTwoQuestionsLedByTheTeachersPage) {
    const auto driver = testsupport::SourceDir() / "tests/server/teacher_page";
    if (!std::filesystem::exists(driver / "node_modules/playwright-core")) GTEST_SKIP() << "playwright-core is not installed (scripts/setup.sh)";
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed (scripts/setup.sh)";
    const int port = StartCollab();
    ASSERT_GT(port, 0);
    api_->store().AddAccount("mr-kay", "a password");
    api_->groups().SetTeacher(api_->store().FindByUsername("mr-kay")->id, true);
    const std::vector<std::string> names = {"eve", "fay", "gus", "hal"};
    std::vector<Student*> students;
    for (const auto& name : names) students.push_back(&AddStudent(name));

    // Two catalogue questions; each player's game is given its own copy of the stages for them:
    // the first question's flags lie to the west, the second's to the east.
    std::vector<int> questionIds;
    for (const auto& level : Catalogue().levels())
        for (const auto& stage : level.stages)
            for (const auto& q : stage.questions)
                if (questionIds.size() < 2) questionIds.push_back(q.id);
    ASSERT_EQ(questionIds.size(), 2u);
    const int sides[2] = {-1, +1};
    const std::filesystem::path stageFiles[2] = {data_ / "four_lanes_west.json", data_ / "four_lanes_east.json"};
    for (int q = 0; q < 2; ++q) std::ofstream(stageFiles[q]) << FourLaneStage(sides[q]).dump();

    testsupport::ChildProcess browser;
    ASSERT_TRUE(browser.Start({"node", (driver / "drive.js").string(), "--url", "http://127.0.0.1:" + std::to_string(port) + "/",
                               "--username", "mr-kay", "--password", "a password", "--students", "eve,fay,gus,hal", "--questions",
                               std::to_string(questionIds[0]) + "," + std::to_string(questionIds[1]), "--win-every-question"}));
    std::vector<std::string> steps;
    auto pageSteps = [&] {
        while (auto line = browser.PollLine()) steps.push_back(*line);
        std::string seen;
        for (const auto& s : steps) seen += s + " | ";
        return seen;
    };
    ASSERT_TRUE(Until([&] { return pageSteps().find("GROUP") != std::string::npos; }, 30)) << pageSteps();

    // The players' games, started together as a class's tablets are.
    std::vector<std::unique_ptr<GameProcess>> games;
    for (std::size_t k = 0; k < students.size(); ++k) {
        std::vector<std::string> args = {"--socket-url", Url(port), "--token", students[k]->token, "--user-id",
                                         std::to_string(students[k]->id), "--name", names[k], "--max-seconds", "40"};
        for (int q = 0; q < 2; ++q)
            for (const std::string& a : {std::string("--question"), std::to_string(questionIds[static_cast<std::size_t>(q)]),
                                         std::string("--stage"), stageFiles[q].string(), std::string("--program"),
                                         WayTo(sides[q], static_cast<int>(k)).program})
                args.push_back(a);
        games.push_back(std::make_unique<GameProcess>());
        ASSERT_TRUE(games.back()->Start(args, data_ / ("player-" + names[k] + ".log")));
    }

    const bool finished = Until(
        [&] {
            pageSteps();
            bool allExited = true;
            for (auto& g : games) {
                g->Lines();
                allExited = allExited && g->Exited().has_value();
            }
            return allExited && !steps.empty() && (steps.back() == "DONE" || steps.back().rfind("FAIL", 0) == 0);
        },
        90);
    std::string errors;
    for (std::size_t k = 0; k < games.size(); ++k) {
        errors += names[k] + ":\n";
        for (const auto& l : games[k]->Lines()) errors += l + "\n";
        errors += games[k]->ErrorText() + "\n";
    }
    ASSERT_TRUE(finished) << "page: " << pageSteps() << "\n" << errors;
    ASSERT_EQ(steps.back(), "DONE") << pageSteps() << "\n" << errors;
    EXPECT_NE(pageSteps().find("WON 2"), std::string::npos) << pageSteps();

    // What every player's game saw at the end of each shared run.
    // The room places the robots in the order the players joined; robot k stands on lane k
    // and faces the way its own player's program ends.
    auto expectedRobots = [&](int question, const Json& robots) {
        Json expected = Json::array();
        for (std::size_t k = 0; k < robots.size(); ++k) {
            const auto id = robots[k].value("amsID", std::int64_t{0});
            int player = -1;
            for (std::size_t p = 0; p < students.size(); ++p)
                if (students[p]->id == id) player = static_cast<int>(p);
            const int side = sides[question];
            expected.push_back({{"amsID", id}, {"tile", {3 * static_cast<int>(k) + 1 + side, 1, 0}},
                                {"yaw", player < 0 ? -1 : WayTo(side, player).yaw}});
        }
        return expected;
    };
    for (std::size_t k = 0; k < games.size(); ++k) {
        EXPECT_EQ(games[k]->Exited(), std::optional<int>(0)) << names[k] << "\n" << games[k]->ErrorText();
        const auto& lines = games[k]->Lines();
        std::string printed;
        for (const auto& l : lines) printed += l + "\n";
        ASSERT_EQ(lines.size(), 2u) << names[k] << " printed:\n" << printed << games[k]->ErrorText();
        for (int q = 0; q < 2; ++q) {
            const Json report = Json::parse(lines[static_cast<std::size_t>(q)], nullptr, false);
            ASSERT_TRUE(report.is_object()) << lines[static_cast<std::size_t>(q)];
            EXPECT_EQ(report["question"], questionIds[static_cast<std::size_t>(q)]) << names[k];
            EXPECT_EQ(report["ending"], "won") << names[k] << " question " << q + 1;
            ASSERT_EQ(report["robots"].size(), 4u) << lines[static_cast<std::size_t>(q)];
            EXPECT_EQ(report["robots"], expectedRobots(q, report["robots"])) << names[k] << " question " << q + 1;
            EXPECT_EQ(lines[static_cast<std::size_t>(q)], games[0]->Lines()[static_cast<std::size_t>(q)]) << names[k] << " and " << names[0];
        }
    }
}

}  // namespace

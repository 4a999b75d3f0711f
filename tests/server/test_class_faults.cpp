// What goes wrong in a class, with every student's game as its own `velmora-cli join` process
// and the real collaboration server: a tablet switched off mid-round and started again, the
// collaboration server restarted mid-round, a student who comes late, a student the teacher
// removes, a student's game pressing the start button that only the teacher has. The teacher
// acts through the teacher's page socket (the page itself in a browser is the class test's).
// One reference server and one collaboration server serve every test of the suite.

#include "CollabFixture.h"
#include "GameProcess.h"

#include <set>

namespace {

using namespace collabtest;

class ClassFaultTest : public ::testing::Test {
protected:
    struct Servers {
        testsupport::TempDir data;
        std::unique_ptr<server::ReferenceServer> api;
        std::unique_ptr<testsupport::ChildProcess> collab;
        int port = 0;
        std::string teacherToken;
        int questionId = 0;
        std::filesystem::path stageFile;
    };
    static inline Servers* servers_ = nullptr;

    static std::filesystem::path ScriptDir() { return testsupport::SourceDir() / "server/collab"; }
    static std::filesystem::path SecretFile() { return servers_->data / "collab.secret"; }

    // The collaboration server, its rooms kept in a file so that a restart carries on; on the
    // port it had before when it is started again.
    static bool StartCollab() {
        auto child = std::make_unique<testsupport::ChildProcess>();
        if (!child->Start({"node", (ScriptDir() / "server.js").string(), "--api", servers_->api->baseUrl(), "--secret-file",
                           SecretFile().string(), "--port", std::to_string(servers_->port), "--state-file",
                           (servers_->data / "rooms.json").string(), "--ping-interval", "1000", "--ping-timeout", "1000",
                           "--exit-with-parent"}))
            return false;
        const int port = child->ReadPort();
        if (port == 0) return false;
        servers_->port = port;
        servers_->collab = std::move(child);
        return true;
    }

    static void SetUpTestSuite() {
        if (!std::filesystem::exists(ScriptDir() / "node_modules/socket.io")) return;
        servers_ = new Servers;
        std::ofstream(SecretFile()) << "a-secret-of-the-fault-tests\n";
        chmod(SecretFile().c_str(), 0600);
        server::ServerOptions options;
        options.dataDir = servers_->data / "api";
        options.contentDir = testsupport::SourceDir() / "content";
        options.hashCost = server::Secrets::HashCost::Minimum();
        options.collabSecret = "a-secret-of-the-fault-tests";
        servers_->api = std::make_unique<server::ReferenceServer>(options);
        std::string error;
        if (!servers_->api->Start(&error) || !StartCollab()) {
            TearDownTestSuite();
            return;
        }
        auto teacher = servers_->api->store().AddAccount("ms-ray", "pw");
        servers_->api->groups().SetTeacher(*teacher, true);
        servers_->teacherToken = servers_->api->store().IssueToken(*teacher);
        auto catalogue = server::Catalogue::Load(testsupport::SourceDir() / "content", &error);
        if (!catalogue || catalogue->levels().empty() || catalogue->levels()[0].stages.empty() ||
            catalogue->levels()[0].stages[0].questions.empty()) {
            TearDownTestSuite();
            return;
        }
        servers_->questionId = catalogue->levels()[0].stages[0].questions[0].id;
        servers_->stageFile = servers_->data / "four_lanes_west.json";
        std::ofstream(servers_->stageFile) << FourLaneStage(-1).dump();
    }
    static void TearDownTestSuite() {
        if (!servers_) return;
        servers_->collab.reset();
        if (servers_->api) servers_->api->Stop();
        delete servers_;
        servers_ = nullptr;
    }

    void SetUp() override {
        if (!servers_) GTEST_SKIP() << "server/collab has no node_modules (scripts/setup.sh), or the servers did not start";
        teacher_.token = servers_->teacherToken;
        teacher_.Connect(Url());
    }
    void TearDown() override {
        games_.clear();
        teacher_.socket.reset();
    }

    static std::string Url() { return "http://127.0.0.1:" + std::to_string(servers_->port) + "/socket.io/"; }

    struct Player {
        std::string name;
        std::int64_t id = 0;
        std::string token;
    };
    // Students of this test (names made unique by the test's own prefix) in a new group of the
    // teacher with the one question; the group is invited.
    void MakeClass(const std::string& prefix, int count) {
        Json names = Json::array();
        for (int k = 0; k < count; ++k) {
            Player p;
            p.name = prefix + std::to_string(k);
            p.id = servers_->api->store().AddAccount(p.name, "pw-" + p.name).value_or(0);
            p.token = servers_->api->store().IssueToken(p.id);
            names.push_back(p.name);
            players_.push_back(p);
        }
        const Json answer = Act("create_group", Json::array({{{"name", prefix}, {"questionIds", {servers_->questionId}}, {"students", names}}}));
        ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
        groupId_ = answer["result"]["group"]["id"].get<std::int64_t>();
        ASSERT_TRUE(Act("invite", Json::array({groupId_})).value("ok", false));
    }
    // Player k's game; `hold`: its program waits in the panel until that file exists.
    GameProcess& StartGame(std::size_t k, const std::vector<std::string>& extra = {}) {
        const Player& p = players_[k];
        std::vector<std::string> args = {"--socket-url", Url(), "--token", p.token, "--user-id", std::to_string(p.id), "--name", p.name,
                                         "--max-seconds", "45", "--question", std::to_string(servers_->questionId), "--stage",
                                         servers_->stageFile.string(), "--program", WayTo(-1, static_cast<int>(k)).program};
        const std::string file = p.name + "-" + std::to_string(games_.size());
        args.insert(args.end(), {"--notes-file", (servers_->data / (file + ".notes")).string()});
        args.insert(args.end(), extra.begin(), extra.end());
        auto game = std::make_unique<GameProcess>();
        EXPECT_TRUE(game->Start(args, servers_->data / (file + ".log")));
        notes_[game.get()] = servers_->data / (file + ".notes");
        games_.push_back(std::move(game));
        return *games_.back();
    }
    std::vector<std::string> Hold(const std::string& name) {
        holdFile_ = servers_->data / (name + ".go");
        return {"--send-after-file", holdFile_.string()};
    }
    void Release() { std::ofstream(holdFile_) << "go\n"; }

    SocketJson Act(const std::string& action, SocketJson args) {
        SocketJson answer;
        bool done = false;
        teacher_.socket->Emit(action, std::move(args), [&](const SocketJson& a) {
            answer = a.empty() ? SocketJson() : a[0];
            done = true;
        });
        EXPECT_TRUE(Until([&] { return done; }, 15)) << action << " got no answer";
        return answer;
    }
    bool Until(const std::function<bool()>& condition, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (teacher_.socket) teacher_.socket->Pump();
            for (auto& g : games_) g->Lines();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The teacher's last view of this group's room.
    Json Room() const {
        for (auto it = teacher_.updates.rbegin(); it != teacher_.updates.rend(); ++it)
            if ((*it).value("groupId", std::int64_t{0}) == groupId_) return *it;
        return Json::object();
    }
    int CountMembers(const char* flag) const {
        int n = 0;
        for (const auto& m : Room().value("members", Json::array())) n += m.value(flag, false);
        return n;
    }
    Json Member(std::size_t k) const {
        for (const auto& m : Room().value("members", Json::array()))
            if (m.value("id", std::int64_t{0}) == players_[k].id) return m;
        return Json::object();
    }
    bool AllEnded() {
        for (auto& g : games_)
            if (!g->Exited()) return false;
        return true;
    }
    std::string Report() {
        std::string text = "room: " + Room().dump() + "\n";
        for (std::size_t i = 0; i < games_.size(); ++i) {
            text += "game " + std::to_string(i) + ":\n";
            for (const auto& l : games_[i]->Lines()) text += l + "\n";
            text += games_[i]->ErrorText() + "\n";
        }
        return text;
    }

    // The robots a game must report after the room's run: robot k (the room's k-th player) on its
    // lane's flag facing the way its own program ends, or on its start tile facing +y when that
    // player sent nothing (`stayed`).
    Json ExpectedRobots(const Json& robots, const std::set<std::int64_t>& stayed = {}) const {
        Json expected = Json::array();
        for (std::size_t k = 0; k < robots.size(); ++k) {
            const auto id = robots[k].value("amsID", std::int64_t{0});
            int player = -1;
            for (std::size_t p = 0; p < players_.size(); ++p)
                if (players_[p].id == id) player = static_cast<int>(p);
            const int x = 3 * static_cast<int>(k) + 1;
            if (stayed.count(id)) expected.push_back({{"amsID", id}, {"tile", {x, 0, 0}}, {"yaw", 0}});
            else expected.push_back({{"amsID", id}, {"tile", {x - 1, 1, 0}}, {"yaw", player < 0 ? -1 : WayTo(-1, player).yaw}});
        }
        return expected;
    }
    // Every game in `reporting` printed one run line: won, the same robots as every other game,
    // each where its program took it. Returns the robots of the first.
    Json ExpectOneIdenticalWin(const std::vector<GameProcess*>& reporting, std::size_t robots, const std::set<std::int64_t>& stayed = {}) {
        Json first;
        for (GameProcess* g : reporting) {
            EXPECT_EQ(g->Exited(), std::optional<int>(0)) << Report();
            const auto& lines = g->Lines();
            if (lines.size() != 1u) {
                ADD_FAILURE() << "a game printed " << lines.size() << " run lines\n" << Report();
                continue;
            }
            const Json run = Json::parse(lines[0], nullptr, false);
            EXPECT_EQ(run.value("ending", ""), "won") << lines[0];
            EXPECT_EQ(run.value("question", 0), servers_->questionId);
            EXPECT_EQ(run["robots"].size(), robots) << lines[0];
            EXPECT_EQ(run["robots"], ExpectedRobots(run["robots"], stayed)) << lines[0];
            if (first.is_null()) first = run["robots"];
            EXPECT_EQ(run["robots"], first) << "the games disagree\n" << Report();
        }
        return first;
    }

    // Whether a game has noted this (what it does, written as it happens).
    bool Noted(GameProcess& game, const std::string& text) {
        std::ifstream in(notes_[&game]);
        return std::string(std::istreambuf_iterator<char>(in), {}).find(text) != std::string::npos;
    }

    Teacher teacher_;
    std::map<GameProcess*, std::filesystem::path> notes_;
    std::vector<Player> players_;
    std::int64_t groupId_ = 0;
    std::vector<std::unique_ptr<GameProcess>> games_;
    std::filesystem::path holdFile_;
};

// A tablet switched off after the others have sent, and started again: it is offered the
// running game, goes back in, sends, and the whole team's run plays the same on all four.
TEST_F(ClassFaultTest, AGameKilledMidRoundIsRestartedAndPlaysTheSameRound) {
    MakeClass("kil", 4);
    for (std::size_t k = 0; k < 3; ++k) StartGame(k);
    GameProcess& lost = StartGame(3, Hold("kil"));
    ASSERT_TRUE(Until([&] { return CountMembers("joined") == 4; })) << Report();
    ASSERT_TRUE(Act("start", Json::array({groupId_})).value("ok", false));
    ASSERT_TRUE(Until([&] { return CountMembers("ready") == 3; })) << Report();

    lost.Kill();
    ASSERT_TRUE(Until([&] { return !Member(3).value("online", true); })) << Report();
    EXPECT_EQ(Room().value("phase", ""), "EDITING") << "the round waits for the lost player";
    GameProcess& back = StartGame(3);
    ASSERT_TRUE(Until([&] { return AllEnded(); }, 60)) << Report();

    ExpectOneIdenticalWin({games_[0].get(), games_[1].get(), games_[2].get(), &back}, 4);
    EXPECT_NE(back.ErrorText().find("going back into the running game"), std::string::npos) << back.ErrorText();
    EXPECT_TRUE(lost.Lines().empty());
    ASSERT_TRUE(Until([&] { return Room().value("phase", "") == "WON"; }, 5)) << Report();
}

// The collaboration server goes down after two players have sent and comes back on the same
// port with its rooms: the games reconnect by themselves, the two programs sent before are kept,
// the other two arrive after, and the round plays to the win on every game.
TEST_F(ClassFaultTest, TheServerRestartedMidRoundTheRoundGoesOn) {
    MakeClass("rst", 4);
    StartGame(0);
    StartGame(1);
    const auto hold = Hold("rst");
    StartGame(2, hold);
    StartGame(3, hold);
    ASSERT_TRUE(Until([&] { return CountMembers("joined") == 4; })) << Report();
    ASSERT_TRUE(Act("start", Json::array({groupId_})).value("ok", false));
    ASSERT_TRUE(Until([&] { return CountMembers("ready") == 2; })) << Report();

    servers_->collab->Kill();
    ASSERT_TRUE(StartCollab()) << "the collaboration server did not start again on its port";
    Release();
    ASSERT_TRUE(Until([&] { return AllEnded(); }, 60)) << Report();

    ExpectOneIdenticalWin({games_[0].get(), games_[1].get(), games_[2].get(), games_[3].get()}, 4);
    ASSERT_TRUE(Until([&] { return Room().value("phase", "") == "WON"; }, 10)) << Report();
    EXPECT_EQ(Room().value("round", 0), 1) << "one run, not one per reconnection";
}

// Three have joined when the teacher starts; the fourth comes later and watches: it gets no
// robot, sends nothing, and sees the same run as the three who play.
TEST_F(ClassFaultTest, ALateJoinerWatchesTheSameRunAsAnObserver) {
    MakeClass("lat", 4);
    const auto hold = Hold("lat");
    for (std::size_t k = 0; k < 3; ++k) StartGame(k, hold);
    ASSERT_TRUE(Until([&] { return CountMembers("joined") == 3; })) << Report();
    ASSERT_TRUE(Act("start", Json::array({groupId_})).value("ok", false));
    GameProcess& late = StartGame(3);
    ASSERT_TRUE(Until([&] { return Member(3).value("role", "") == "observer"; })) << Report();
    ASSERT_TRUE(Until([&] { return Noted(late, "watching question"); })) << Report();
    Release();
    ASSERT_TRUE(Until([&] { return AllEnded(); }, 60)) << Report();

    const Json robots = ExpectOneIdenticalWin({games_[0].get(), games_[1].get(), games_[2].get(), &late}, 3);
    for (const auto& r : robots) EXPECT_NE(r.value("amsID", std::int64_t{0}), players_[3].id) << "an observer has no robot";
    EXPECT_EQ(Room().value("round", 0), 1);
}

// A student's game presses the start button of the older level map: only the teacher starts a
// room, so nothing starts. The teacher starts, then removes that student before it has sent:
// its game leaves, and the other three — who had all sent — play their run and win without it.
TEST_F(ClassFaultTest, AStudentsStartIsRefusedAndAKickedPlayerLeavesTheOthersToWin) {
    MakeClass("kck", 4);
    for (std::size_t k = 0; k < 3; ++k) StartGame(k);
    GameProcess& kicked = StartGame(3, [&] {
        auto args = Hold("kck");
        args.push_back("--press-start");
        return args;
    }());
    ASSERT_TRUE(Until([&] { return CountMembers("joined") == 4; })) << Report();
    ASSERT_TRUE(Until([&] { return Noted(kicked, "pressed the host's start button"); })) << Report();
    Until([] { return false; }, 0.5);
    EXPECT_EQ(Room().value("status", ""), "WAITING") << "a student's start_game must start nothing";
    for (auto& g : games_) EXPECT_TRUE(g->Lines().empty() && !g->Exited());

    ASSERT_TRUE(Act("start", Json::array({groupId_})).value("ok", false));
    ASSERT_TRUE(Until([&] { return CountMembers("ready") == 3; })) << Report();
    ASSERT_TRUE(Act("kick", Json::array({groupId_, players_[3].id})).value("ok", false));
    ASSERT_TRUE(Until([&] { return AllEnded(); }, 60)) << Report();

    EXPECT_EQ(kicked.Exited(), std::optional<int>(0)) << kicked.ErrorText();
    EXPECT_TRUE(kicked.Lines().empty());
    EXPECT_NE(kicked.ErrorText().find("removed this player"), std::string::npos) << kicked.ErrorText();
    // The kicked player's robot stays on its start tile in the others' games.
    ExpectOneIdenticalWin({games_[0].get(), games_[1].get(), games_[2].get()}, 4, {players_[3].id});
    EXPECT_TRUE(Member(3).value("kicked", false));
}

}  // namespace

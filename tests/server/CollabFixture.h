/*
 * Runs the API server inside the test process, the collaboration server and an optional Redis as
 * child processes, and the socket clients on the test's own thread. SetUp prepares the API server
 * and a teacher's token; a test then starts a collaboration server, passes its port to the
 * clients, makes a group and brings the students into a room. Client handlers only append to lists
 * and set a few fields. Waiting goes through Until, which pumps the sockets and then looks at
 * those lists, so a test that sleeps by other means leaves the sockets unpumped.
 */
#pragma once

// The collaboration server (server/collab, Node) started by the test on 127.0.0.1 against the
// reference server in the test's process, with game clients and teachers' pages as the platform
// socket client speaks them. The game clients behave as the game does on its socket: "login"
// after connecting and again on every reconnect, then "join_room" and, inside a game,
// "user_reconnect_to_game".

#include "support/ChildProcess.h"
#include "support/TestDirs.h"

#include "platform/SocketIoClient.h"
#include "server/AccountStore.h"
#include "server/Catalogue.h"
#include "server/GroupStore.h"
#include "server/ReferenceServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace collabtest {

using Json = nlohmann::ordered_json;
using SocketJson = platform::SocketIoClient::Json;

// Every event the server sends to a game client.
inline const std::vector<std::string>& GameEvents() {
    // Student::Connect registers one handler per name in this list. An event that is absent here
    // is not recorded, and Count stays at 0 for it even if the server sends it.
    static const std::vector<std::string> names = {
        "login_callback", "room_full",  "users_in_room",          "new_user_arrived",    "user_left_room", "update_host",
        "start_game",     "user_ready", "simulation_start",       "end_game",            "ask_for_join_room",
        "check_reconnect_status",       "user_reconnect_to_game", "list_online_players", "pause_room",     "unpause_room",
        "kick_out",       "game_status", "in_game_status",        "action_refused"};
    return names;
}

struct Received {
    std::string name;
    SocketJson args;
    // Taken when the handler runs, so it includes the time the event waited for the next pump.
    std::chrono::steady_clock::time_point at;
};

// One game client: an account and its socket, and every event it received in order.
struct Student {
    std::int64_t id = 0;
    std::string name;
    std::string token;
    // The text "null", not an empty string, stands for having no room; the reconnect handler
    // compares against it before it rejoins.
    std::string roomId = "null";
    // Decides whether a reconnect also sends "user_reconnect_to_game".
    bool inGame = false;
    // Its handlers capture the address of this Student, so the object must stay where it is once
    // connected. CollabTest keeps each one behind a unique_ptr for that.
    std::unique_ptr<platform::SocketIoClient> socket;
    std::vector<Received> events;

    void Connect(const std::string& url) {
        platform::SocketIoOptions options;
        options.url = url;
        options.reconnectionDelay = 0.2;
        options.reconnectionDelayMax = 0.5;
        socket = std::make_unique<platform::SocketIoClient>(options);
        for (const auto& event : GameEvents())
            socket->On(event, [this, event](const SocketJson& args, const platform::SocketIoClient::Ack&) {
                events.push_back({event, args, std::chrono::steady_clock::now()});
                // The current roomId is the fallback, so an object without "groupId" leaves the
                // room unchanged. The start event names the same value "roomID", with other
                // capitals.
                if (event == "ask_for_join_room" || event == "check_reconnect_status") roomId = args[0].value("groupId", roomId);
                if (event == "start_game") {
                    roomId = args[0].value("roomID", roomId);
                    inGame = true;
                }
                // Only the flag is cleared. The room is kept, so a reconnect after the game still
                // joins the room but no longer asks to get back into a game.
                if (event == "end_game" || event == "kick_out") inGame = false;
            });
        // The login goes first, as on the first connection, so that the room events follow from a
        // client that has named its account.
        socket->OnReconnect([this](int) {
            Login();
            if (roomId != "null") socket->Emit("join_room", SocketJson::array({roomId}));
            if (inGame && roomId != "null") socket->Emit("user_reconnect_to_game", SocketJson::array({roomId}));
        });
        // The handlers are all registered before the socket opens, so early events are recorded
        // too. Nothing here waits for the login's answer; Online does that.
        socket->Open();
        socket->Emit("connection");
        Login();
    }
    void Login() { socket->Emit("login", SocketJson::array({token, "test device", "Linux"})); }
    void Emit(const std::string& event, SocketJson args = SocketJson::array()) { socket->Emit(event, std::move(args)); }
    void Submit(int questionId, const SocketJson& answer) {
        // The answer travels as JSON text inside the argument list, not as a nested object: an
        // empty list is sent as the string {"answer":[]}.
        Emit("submit_cmd", SocketJson::array({questionId, 1500, SocketJson{{"answer", answer}}.dump()}));
    }
    // Looks at everything received since the client was created, reconnects included. To wait for
    // a further event of the same name, take the count first and wait until it grows.
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e.name == event;
        return n;
    }
    // The first argument of the last such event; null when none came.
    SocketJson Last(const std::string& event) const {
        // An event that came without arguments also gives null, so use Count to tell whether it
        // came at all.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == event) return it->args.empty() ? SocketJson() : it->args[0];
        return nullptr;
    }
};

// A teacher's page: the "/teacher" socket with the teacher's token, its room updates, and its
// actions with their answers.
struct Teacher {
    std::string token;
    std::unique_ptr<platform::SocketIoClient> socket;
    std::string connectError;
    std::vector<SocketJson> updates;

    void Connect(const std::string& url) {
        platform::SocketIoOptions options;
        options.url = url;
        options.nsp = "/teacher";
        options.auth = {{"token", token}};
        socket = std::make_unique<platform::SocketIoClient>(options);
        socket->On("room_update", [this](const SocketJson& args, const platform::SocketIoClient::Ack&) { updates.push_back(args[0]); });
        socket->OnConnectError([this](const std::string& message) { connectError = message; });
        socket->Open();
    }
    // The fallback is an empty object and not null, because value() with a default works on an
    // object but throws on null.
    SocketJson LastRoom() const { return updates.empty() ? SocketJson::object() : updates.back(); }
};

class CollabTest : public ::testing::Test {
protected:
    void SetUp() override {
        secretFile_ = data_ / "collab.secret";
        {
            // The inner scope closes the stream, so the text is on disk before a child process
            // reads the file. It must match the collabSecret option below, which lacks the final
            // newline.
            std::ofstream out(secretFile_);
            out << "a-secret-shared-by-the-two-servers\n";
        }
        chmod(secretFile_.c_str(), 0600);
        // Leaves before the API server exists. TearDown still runs after a skip, which is why it
        // tests api_ before stopping it.
        if (!std::filesystem::exists(ScriptDir() / "node_modules/socket.io"))
            GTEST_SKIP() << "server/collab has no node_modules: run scripts/setup.sh";
        server::ServerOptions options;
        options.dataDir = data_ / "api";
        options.contentDir = testsupport::SourceDir() / "content";
        // Each account added hashes a password, so the lowest cost keeps tests with several
        // students quick.
        options.hashCost = server::Secrets::HashCost::Minimum();
        options.collabSecret = "a-secret-shared-by-the-two-servers";
        api_ = std::make_unique<server::ReferenceServer>(options);
        std::string error;
        ASSERT_TRUE(api_->Start(&error)) << error;
        auto teacherId = api_->store().AddAccount("teacher", "pw");
        ASSERT_TRUE(teacherId);
        api_->groups().SetTeacher(*teacherId, true);
        teacher_.token = api_->store().IssueToken(*teacherId);
    }
    // Takes things down in the reverse of their start: the clients first, so none is left
    // reconnecting to a killed server, then the child processes, then the API server they call.
    void TearDown() override {
        for (auto& s : students_) s->socket.reset();
        teacher_.socket.reset();
        for (auto& p : collab_) p->Kill();
        if (api_) api_->Stop();
    }

    static std::filesystem::path ScriptDir() { return testsupport::SourceDir() / "server/collab"; }

    // Starts a collaboration server process; returns its port (0 when it did not start).
    int StartCollab(std::vector<std::string> extra = {}, int port = 0) {
        auto child = std::make_unique<testsupport::ChildProcess>();
        // With a ping interval and a timeout of 1000 ms each, a dead connection shows after about
        // 2 s, well inside the 10 s that Until waits by default.
        std::vector<std::string> args = {"node", (ScriptDir() / "server.js").string(), "--api", api_->baseUrl(),
                                         "--secret-file", secretFile_.string(), "--port", std::to_string(port),
                                         "--ping-interval", "1000", "--ping-timeout", "1000", "--exit-with-parent"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!child->Start(args)) return 0;
        // With port 0 the number is known only once the process reports it. Passing a port
        // obtained earlier starts a server at the address the clients already reconnect to.
        int got = child->ReadPort();
        collab_.push_back(std::move(child));
        return got;
    }
    // A Redis server of the test's own on 127.0.0.1 (nothing kept on disk); its port, 0 when
    // redis-server is not installed or did not start.
    int StartRedis() {
        int port = FreePort();
        auto child = std::make_unique<testsupport::ChildProcess>();
        if (port == 0 || !child->Start({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                                        "--appendonly", "no", "--dir", data_.path().string(), "--logfile",
                                        (data_ / "redis.log").string()}))
            return 0;
        // Kept before the wait below, so TearDown kills the process even if it never accepts a
        // connection. The wait is 200 tries 20 ms apart, about 4 s.
        collab_.push_back(std::move(child));
        for (int i = 0; i < 200; ++i) {
            if (Connects(port)) return port;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    // The port field stays zero, so bind lets the system choose a port and getsockname reads it
    // back. The socket is closed again to leave the port to the server about to start; 0 means
    // that a call failed.
    static int FreePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        close(fd);
        return port;
    }
    static bool Connects(int port) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        return ok;
    }
    static std::string Url(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/socket.io/"; }

    // The account's password is "pw-" followed by the name. The returned reference stays valid as
    // more students are added, since the vector holds pointers. The student is not connected until
    // Online is called.
    Student& AddStudent(const std::string& name) {
        auto s = std::make_unique<Student>();
        s->name = name;
        auto id = api_->store().AddAccount(name, "pw-" + name);
        EXPECT_TRUE(id);
        s->id = id.value_or(0);
        s->token = api_->store().IssueToken(s->id);
        students_.push_back(std::move(s));
        return *students_.back();
    }

    void PumpAll() {
        for (auto& s : students_)
            if (s->socket) s->socket->Pump();
        if (teacher_.socket) teacher_.socket->Pump();
        for (auto* extra : extraTeachers_)
            if (extra->socket) extra->socket->Pump();
    }
    // Pumps every socket until the condition holds; false after `seconds`.
    bool Until(const std::function<bool()>& condition, double seconds = 10) {
        // The condition is tested after each pump, so it sees events that have just arrived. The
        // steady clock keeps the limit independent of changes to the system time.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            PumpAll();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return false;
    }
    // Pumps for a while, for events that must not come.
    void Settle(double seconds = 0.3) { Until([] { return false; }, seconds); }

    // A teacher's action and its answer ({"ok": …, "result" or "error"}).
    SocketJson Act(Teacher& teacher, const std::string& action, SocketJson args = SocketJson::array()) {
        SocketJson answer;
        bool done = false;
        // The callback fills the two locals while Until pumps. If no answer comes in time, the
        // expectation fails and the result is null.
        teacher.socket->Emit(action, std::move(args), [&](const SocketJson& a) {
            answer = a.empty() ? SocketJson() : a[0];
            done = true;
        });
        EXPECT_TRUE(Until([&] { return done; })) << action << " got no answer";
        return answer;
    }
    SocketJson Act(const std::string& action, SocketJson args = SocketJson::array()) { return Act(teacher_, action, std::move(args)); }

    // A group of the teacher with these students and the first questions of the catalogue.
    SocketJson MakeGroup(const std::vector<Student*>& members, int questions = 2) {
        SocketJson names = SocketJson::array();
        for (auto* m : members) names.push_back(m->name);
        SocketJson ids = SocketJson::array();
        // Takes question ids in catalogue order until there are enough: with the default of 2, the
        // first two. A smaller catalogue gives a shorter list without an error.
        for (const auto& level : Catalogue().levels())
            for (const auto& stage : level.stages)
                for (const auto& q : stage.questions)
                    if (static_cast<int>(ids.size()) < questions) ids.push_back(q.id);
        auto answer = Act("create_group", SocketJson::array({{{"name", "Team"}, {"questionIds", ids}, {"students", names}}}));
        EXPECT_TRUE(answer.value("ok", false)) << answer.dump();
        return answer["result"]["group"];
    }
    static const server::Catalogue& Catalogue() {
        // Loaded once and shared by all tests in the process. A failed load throws, because a
        // reference cannot report it, and the next call tries again.
        static const server::Catalogue catalogue = [] {
            std::string error;
            auto loaded = server::Catalogue::Load(testsupport::SourceDir() / "content", &error);
            if (!loaded) throw std::runtime_error(error);
            return std::move(*loaded);
        }();
        return catalogue;
    }

    // Invites the group, has these students accept and waits until each knows the room.
    void InviteAndJoin(std::int64_t groupId, const std::vector<Student*>& joining) {
        ASSERT_TRUE(Act("invite", SocketJson::array({groupId})).value("ok", false));
        // One student is in the room before the next one accepts, so the order of joining follows
        // the list. Both waits count from the client's first event, so they suit a student's first
        // invitation; a later one would pass at once. A failed assertion leaves only this
        // function, not the calling test.
        for (auto* s : joining) {
            ASSERT_TRUE(Until([&] { return s->Count("ask_for_join_room") > 0; })) << s->name << " got no invitation";
            s->Emit("join_room", SocketJson::array({s->roomId}));
            ASSERT_TRUE(Until([&] { return s->Count("users_in_room") > 0; })) << s->name << " did not get into the room";
        }
    }
    // Connects and logs in; waits for the server's answer.
    void Online(Student& s, int port) {
        s.Connect(Url(port));
        ASSERT_TRUE(Until([&] { return s.Count("login_callback") > 0; })) << s.name << " was not logged in";
    }

    // Declared first and so destroyed last, after the servers whose files lie in it.
    testsupport::TempDir data_;
    std::filesystem::path secretFile_;
    std::unique_ptr<server::ReferenceServer> api_;
    // Holds the Redis process as well as the collaboration servers, so TearDown ends both kinds.
    std::vector<std::unique_ptr<testsupport::ChildProcess>> collab_;
    std::vector<std::unique_ptr<Student>> students_;
    Teacher teacher_;
    // Not owned: the test keeps these teachers alive while it pumps and closes their sockets
    // itself.
    std::vector<Teacher*> extraTeachers_;
};

// Moves as the main panel's answer holds them: n forward steps.
inline SocketJson Forward(int n) {
    // Forward(2) gives two entries with orders 1 and 2, since orders count from 1; Forward(0)
    // gives an empty list.
    SocketJson list = SocketJson::array();
    for (int i = 1; i <= n; ++i) list.push_back({{"order", i}, {"actionId", 7}, {"count", 0}, {"condition", 0}, {"child", SocketJson::array()}});
    return list;
}

}  // namespace collabtest

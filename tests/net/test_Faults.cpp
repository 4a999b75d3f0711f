// Answers that go wrong, from a server on 127.0.0.1 that misbehaves on purpose: each ends in the
// failure path with the queued plays left for the next transfer; and the request as it leaves.

#include "NetFixture.h"

#include "net/Networking.h"

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace nettest {
namespace {

using Json = nlohmann::ordered_json;

// Runs an httplib server on its own thread and points api at it instead of the fixture's server. A
// test names a mode in reply; the offlineData handler copies it, records the request's method and
// headers, and lets Serve build the answer. The handler runs on the fake server's threads, so
// reply, lastMethod and lastHeaders are touched under mutex. holdMutex, holdWake and stopping are
// separate and serve to release a held answer in TearDown.
class FaultTest : public NetTest {
protected:
    httplib::Server fake;
    std::thread thread;
    int port = 0;
    std::string reply;  // what "result/offlineData" answers: see Serve
    std::mutex mutex;
    // Compares names case-sensitively, unlike httplib's own header map, so a lookup here also
    // checks the spelling the client sent.
    std::multimap<std::string, std::string> lastHeaders;
    std::string lastMethod;

    void SetUp() override {
        NetTest::SetUp();
        auto offline = [this](const httplib::Request& req, httplib::Response& res) {
            std::string mode;
            {
                // The lock ends before Serve runs: the silent mode can block there for 5 seconds,
                // and a test that sets reply or reads the recorded request would have to wait as
                // long.
                std::lock_guard lock(mutex);
                mode = reply;
                lastMethod = req.method;
                lastHeaders.clear();
                for (const auto& [k, v] : req.headers) lastHeaders.emplace(k, v);
            }
            Serve(mode, res);
        };
        fake.Post("/api/result/offlineData", offline);
        fake.Post("/api/echo", offline);
        // Registered for GET only, though offlineData is a POST: the redirect307 case succeeds
        // only if the client follows with a GET.
        fake.Get("/api/good", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"success":true,"result":{}})", "application/json");
        });
        // Points back to itself, so the request ends only when the client gives up.
        fake.Get("/api/loop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 307;
            res.set_header("redirection", "/api/loop");
        });
        // Binding before the thread starts makes the port known here. The wait for is_running
        // below matters for TearDown: stop() does not end a server that is not running yet.
        port = fake.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { fake.listen_after_bind(); });
        while (!fake.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        api->SetBaseUrl(Url(""));
    }
    void TearDown() override {
        {
            // A silent answer may still be held. It is released before stop() and join(), which
            // would otherwise wait until the handler's 5 seconds are over.
            std::lock_guard lock(holdMutex);
            stopping = true;
        }
        holdWake.notify_all();
        // The time-out outlives the test, so it goes back to the default that a fresh HttpRequest
        // carries.
        Networking::timeoutSeconds = platform::HttpRequest{}.timeoutSeconds;
        fake.stop();
        if (thread.joinable()) thread.join();
        NetTest::TearDown();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + "/api/" + path; }

    std::mutex holdMutex;
    std::condition_variable holdWake;
    bool stopping = false;

    void Serve(const std::string& mode, httplib::Response& res) {
        if (mode == "html500") {
            res.status = 500;
            res.set_content("<html><body>Internal Server Error</body></html>", "text/html");
        } else if (mode == "cut") {  // the connection closes after 20 of the 1000 bytes announced
            // httplib calls the provider again until 1000 bytes are written. The first call, at
            // offset 0, writes 20; the next comes with offset 20 and returns false, which makes
            // httplib drop the connection.
            res.set_content_provider(1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                sink.write("{\"success\": true, \"r", 20);
                return true;
            });
        } else if (mode == "halfjson") {
            res.set_content("{\"success\": true, \"resu", "application/json");
        } else if (mode == "wrongtypes") {
            // Valid JSON with the wrong type in each field. The code is the string "101", and the
            // test expects a general error, so it must not count as the number 101.
            res.set_content(R"({"success":"true","result":"yes","errors":{"code":"101"},"messages":7})", "application/json");
        } else if (mode == "array") {
            res.set_content(R"([true])", "application/json");
        } else if (mode == "found302") {
            // The target would answer with success, so a client that followed it would empty the
            // queue; the expected failure shows that the 302's own body was used.
            res.status = 302;
            res.set_header("redirection", "/api/good");
            res.set_content(R"({"success":false,"errors":{"code":7}})", "application/json");
        } else if (mode == "moved301") {
            res.status = 301;
            res.set_content(R"({"success":false,"errors":{"code":8}})", "application/json");
        } else if (mode == "redirect307") {
            res.status = 307;
            res.set_header("redirection", "/api/good");
        } else if (mode == "loop") {
            res.status = 307;
            res.set_header("redirection", "/api/loop");
        } else if (mode == "silent") {  // accepts and never answers (until the test ends)
            std::unique_lock lock(holdMutex);
            // Waiting releases holdMutex, so TearDown can set stopping; the predicate also covers
            // a notification sent before the wait began.
            holdWake.wait_for(lock, std::chrono::seconds(5), [this] { return stopping; });
        } else if (mode == "error101") {
            // The same status as html500 but a different expected error type: the code in the body
            // decides, not the 500.
            res.status = 500;
            res.set_content(R"({"success":false,"errors":{"code":101,"message":"logged in elsewhere"}})", "application/json");
        } else {
            // Any mode without a branch above gets a plain success, also when a test leaves reply
            // unset, as the header test does.
            res.set_content(R"({"success":true,"result":{}})", "application/json");
        }
    }
};

TEST_F(FaultTest, EachBadAnswerEndsInTheFailurePathWithThePlaysStillQueued) {
    struct Case {
        const char* mode;
        std::optional<ErrorType> failure;  // none: success
    } cases[] = {
        {"html500", ErrorType::GeneralError},
        {"cut", ErrorType::NetworkError},
        {"halfjson", ErrorType::GeneralError},
        {"wrongtypes", ErrorType::GeneralError},
        {"array", ErrorType::GeneralError},
        {"found302", ErrorType::GeneralError},  // a 302 is reported as it is
        {"moved301", ErrorType::GeneralError},  // without "redirection" too
        {"loop", ErrorType::NetworkError},      // too many redirections
        {"error101", ErrorType::OtherDeviceLoggedIn},
        {"redirect307", std::nullopt},          // the redirected answer is the one reported
        {"silent", ErrorType::NetworkError},    // the client's time-out
    };
    // Far below the 5 seconds for which silent holds its answer, so the client gives up first.
    Networking::timeoutSeconds = 0.5;
    // Set directly because the fake server has no login route.
    account->SetToken("device-token");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        {
            std::lock_guard lock(mutex);
            reply = c.mode;
        }
        // A failed case leaves its play queued, so the table is emptied first; the single state
        // checked below then belongs to this case.
        api->ClearAllEntireTrialLogs();
        api->AddEntireTrialLog(Play(3, 101, 2));
        Outcome o;
        account->TrySyncDataToServer(true, o.ok(), o.fail());
        ASSERT_TRUE(Wait(o));
        EXPECT_FALSE(account->isSynchronizingDataToServer);
        if (c.failure) {
            // Comparing the whole list also catches a failure reported twice. State 0 is a row
            // free for the next transfer.
            EXPECT_EQ(o.failures, std::vector<ErrorType>{*c.failure});
            EXPECT_EQ(QueueStates(), std::vector<int>{0});
        } else {
            EXPECT_EQ(o.successes, 1);
            EXPECT_TRUE(QueueStates().empty());
        }
    }
    // Counted over the whole loop, so the other failures must have shown no popup.
    EXPECT_EQ(popups.size(), 1u) << "the code 101 answer showed the popup";
    EXPECT_EQ(account->Token(), "device-token");
}

// Sends PATCH to the echo route, which exists for POST only, and then reads what the handler
// recorded.
TEST_F(FaultTest, TheRequestCarriesTheGamesHeadersAndAnUnknownMethodGoesAsPost) {
    std::optional<ServerResponse> got;
    GameDataCtx::needAuthorizationHeader = true;
    Networking::NetworkRequest("PATCH", Url("echo"), Networking::Fields{{"a", "1"}}, [&](const ServerResponse& r) { got = r; },
                               [](const ErrorResponse& e) { FAIL() << e.message; });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(GameDataCtx::needAuthorizationHeader) << "a one-shot flag";
    // The fields were written on a server thread; the lock is held through all the checks below.
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastMethod, "POST");
    auto header = [&](const std::string& name) {
        auto it = lastHeaders.find(name);
        return it == lastHeaders.end() ? std::string("<none>") : it->second;
    };
    EXPECT_EQ(header("Accept"), "application/json");
    EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header("App-Client"), engine::Application::identifier());
    EXPECT_EQ(header("App-Version"), engine::Application::version());
    EXPECT_NE(header("User-Agent"), "<none>");
    EXPECT_EQ(header("Connection"), "close");
}

// The ZUDA edition keeps no queue: logout and progress send no "resultList" and leave the table alone.
class ZudaTest : public NetTest {
protected:
    void SetUp() override { SetUpEdition(GameConfigEnum::GameMode::ZUDA); }
};

// A play is queued before either call, so a resultList or a changed row would show that the
// edition had touched the queue.
TEST_F(ZudaTest, LogoutAndProgressSendNoResultListAndLeaveTheQueueAlone) {
    LogInAsGuest();
    api->AddEntireTrialLog(Play(account->UserId(), 101, 1));
    Outcome progress, logout;
    account->UpdateUserProgress(false, progress.ok(), progress.fail());
    ASSERT_TRUE(Wait(progress));
    EXPECT_EQ(progress.successes, 1) << AllLogs();
    std::vector<std::string> loaded;
    account->Logout(logout.ok(), logout.fail());
    ASSERT_TRUE(Wait(logout));
    EXPECT_EQ(logout.successes, 1) << AllLogs();
    // The list also holds the guest login and requests without a body, which cannot carry a
    // resultList.
    for (const auto& r : api->sentRequests()) {
        if (!r.body) continue;
        auto body = Json::parse(*r.body);
        EXPECT_FALSE(body.contains("resultList")) << r.path;
        if (r.path == "user/logout") {
            EXPECT_EQ(body.size(), 1u) << "only the token";
        }
    }
    // The row is still there and still in state 0: neither sent and removed nor taken for a
    // transfer.
    EXPECT_EQ(QueueStates(), std::vector<int>{0});
    EXPECT_FALSE(Logged("Started to sync data to server in background"));
}

}  // namespace
}  // namespace nettest

// The game's request layer (Networking, NetworkManager) against the reference server started
// in the test on 127.0.0.1: fixed headers, forms and JSON bodies, the answer classified by the
// account, masked logs, and replies for a manager that is gone.
#include "platform/HttpTestServer.h"
#include "support/TestDirs.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/NetworkManager.h"
#include "net/Networking.h"
#include "platform/HttpClient.h"
#include "server/AccountStore.h"
#include "server/ReferenceServer.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace {

// Drives the real client code against a ReferenceServer that keeps its data in a temporary
// directory. A test passes Ok and Fail for a local Outcome to a request, and Wait pumps engine
// frames until one of them has filled it in. Engine, preferences and log are shared by the whole
// process, so SetUp clears them before anything is created.
class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        Log::Instance().Clear();
        server::ServerOptions options;
        options.dataDir = data.path();
        options.contentDir = testsupport::SourceDir() / "content";
        // The lowest hashing cost keeps account creation and logins quick; no test here depends on
        // the strength of the hash.
        options.hashCost = server::Secrets::HashCost::Minimum();
        reference = std::make_unique<server::ReferenceServer>(options);
        std::string error;
        ASSERT_TRUE(reference->Start(&error)) << error;
        // Joined without a slash, so baseUrl() has to end in one; the tests append their paths to
        // api in the same way.
        api = reference->baseUrl() + "api/";
        // The game object holds the component; manager is a plain pointer and must not be used
        // once that object is destroyed.
        manager = engine::GameObject::Create("network")->AddComponent<NetworkManager>();
    }
    void TearDown() override {
        // Dropped before the server stops: callbacks of requests still in flight refer to Outcome
        // objects of a test body that has already ended.
        platform::HttpClient::Shared().DropAll();
        reference->Stop();
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
    }

    // response is set for an answer with any HTTP status, a 404 included; error is set when no
    // answer came. Both stay empty while the request is under way.
    struct Outcome {
        std::optional<ServerResponse> response;
        std::optional<ErrorResponse> error;
        bool ended() const { return response || error; }
    };
    // Captures the Outcome by reference, so it must outlive the request or the request must be
    // dropped first.
    NetworkManager::OnSuccess Ok(Outcome& o) {
        return [&o](const ServerResponse& r) { o.response = r; };
    }
    NetworkManager::OnFailure Fail(Outcome& o) {
        return [&o](const ErrorResponse& e) { o.error = e; };
    }
    bool Wait(const Outcome& o) { return testsupport::PumpUntil([&] { return o.ended(); }); }
    // Returns an empty string when no answer came. It uses EXPECT because a gtest ASSERT cannot be
    // used in a function that returns a value; the caller checks the token's length.
    std::string GuestToken() {
        Outcome o;
        manager->PostRequest(-1, api + "user/login/guest", std::nullopt, Ok(o), Fail(o));
        EXPECT_TRUE(Wait(o));
        if (!o.response) return "";
        return nlohmann::json::parse(o.response->serverResponseCode)["result"]["userToken"];
    }
    static std::string AllLog() {
        std::string all;
        for (const auto& record : Log::Instance().GetAllLogs()) all += record.message + "\n";
        return all;
    }

    testsupport::TempDir data;
    std::unique_ptr<server::ReferenceServer> reference;
    std::string api;
    NetworkManager* manager = nullptr;
};

TEST_F(NetworkManagerTest, TheQuestionRequestOfTheGameReachesTheServerAndComesBackClassified) {
    std::string token = GuestToken();
    ASSERT_EQ(token.size(), 32u);
    auto* handler = engine::Singleton<APICallHandler>::Instance();
    auto* account = engine::Singleton<AccountManager>::Instance();
    account->SetToken(token);
    // From here the handler's calls go through the manager under test to this server, instead of
    // through the handler's own transport.
    handler->SetTransport(manager->Transport(api));

    Outcome o;
    handler->GetQuestionDetail(1004, Ok(o), Fail(o));
    ASSERT_TRUE(Wait(o));
    ASSERT_TRUE(o.response);
    EXPECT_EQ(o.response->statusCode, 200);
    EXPECT_TRUE(o.response->success);
    // Header names are looked up in lower case, and each maps to a list of values.
    EXPECT_EQ(o.response->headers.at("content-type").front(), "application/json");
    EXPECT_EQ(AccountManager::CheckError(&*o.response), AccountManager::ErrorType::None);
    auto body = nlohmann::json::parse(o.response->serverResponseCode);
    EXPECT_TRUE(body["result"].contains("stageMap"));

    // An unknown question: an answer all the same, classified as a general error.
    Outcome missing;
    handler->GetQuestionDetail(7, Ok(missing), Fail(missing));
    ASSERT_TRUE(Wait(missing));
    // The 404 arrives through the success callback; only CheckError turns it into an error.
    ASSERT_TRUE(missing.response);
    EXPECT_EQ(missing.response->statusCode, 404);
    EXPECT_EQ(AccountManager::CheckError(&*missing.response), AccountManager::ErrorType::GeneralError);

    std::string log = AllLog();
    // The masked token, the order of the fields and the empty body are all part of the expected
    // text.
    EXPECT_NE(log.find("[Request] Url = " + api + "question/detail ; wwwParams : token = **** , questionId = 1004 ; body = "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[Response] Success, status code = 200"), std::string::npos);
    // Searches the whole log since SetUp, which includes the guest login whose answer delivered
    // the token.
    EXPECT_EQ(log.find(token), std::string::npos);
}

// Logs the same account in twice and then uses the first token, which the second login has made
// invalid.
TEST_F(NetworkManagerTest, AnotherLoginMakesTheOlderTokensCallsAnswerOtherDeviceLoggedIn) {
    ASSERT_TRUE(reference->store().AddAccount("ann", "pw"));
    // Gives an empty string when the login got no answer or the answer has no userToken.
    auto login = [&] {
        Outcome o;
        manager->PostRequest(-1, api + "user/login",
                             NetworkManager::Fields{{"username", "ann"}, {"password", "pw"}, {"loginType", "1"}, {"userType", "student"},
                                                    {"guestToken", ""}},
                             Ok(o), Fail(o));
        EXPECT_TRUE(Wait(o));
        return o.response ? nlohmann::json::parse(o.response->serverResponseCode)["result"].value("userToken", "") : "";
    };
    std::string first = login();
    std::string second = login();
    ASSERT_FALSE(first.empty());
    Outcome o;
    // This call sends a JSON body instead of form fields, so the token travels inside the body.
    manager->PostRequest(-1, api + "global/userProgress", nlohmann::json{{"token", first}, {"product", "lc"}}.dump(), std::nullopt,
                         Ok(o), Fail(o));
    ASSERT_TRUE(Wait(o));
    ASSERT_TRUE(o.response);
    EXPECT_EQ(AccountManager::CheckError(&*o.response), AccountManager::ErrorType::OtherDeviceLoggedIn);
    std::string log = AllLog();
    EXPECT_EQ(log.find("password = pw"), std::string::npos);
    EXPECT_EQ(log.find(first), std::string::npos);
    // An empty second token would fail here too, since find("") gives 0 and not npos.
    EXPECT_EQ(log.find(second), std::string::npos);
}

TEST_F(NetworkManagerTest, AnUnknownMethodIsSentAsPostAndTheDeveloperHeaderGoesOnce) {
    Outcome o;
    manager->Request("PATCH", api + "user/login/guest", std::nullopt, std::nullopt, Ok(o), Fail(o));
    ASSERT_TRUE(Wait(o));
    ASSERT_TRUE(o.response);
    EXPECT_TRUE(o.response->success);  // only POST reaches the guest login

    // BuildRequest only builds, nothing is sent. The first call uses the flag up and clears it, so
    // the order of the two calls decides which request has the header.
    GameDataCtx::needAuthorizationHeader = true;
    auto withHeader = Networking::BuildRequest("POST", api + "privateUse/getAllQuestions", std::nullopt, std::nullopt);
    auto without = Networking::BuildRequest("POST", api + "privateUse/getAllQuestions", std::nullopt, std::nullopt);
    EXPECT_FALSE(GameDataCtx::needAuthorizationHeader);
    auto has = [](const platform::HttpRequest& r) {
        for (const auto& [name, value] : r.headers)
            if (name == "Authorization") return true;
        return false;
    };
    EXPECT_TRUE(has(withHeader));
    EXPECT_FALSE(has(without));
    // ASSERT, because the lines below index up to 4. The positions are checked as well as the
    // names, and they hold with the Authorization header present.
    ASSERT_GE(withHeader.headers.size(), 5u);
    EXPECT_EQ(withHeader.headers[0].first, "Accept");
    EXPECT_EQ(withHeader.headers[4].first, "User-Agent");
}

// Covers two endings: a refused connection must reach the failure callback, and a reply for a
// destroyed manager must reach neither callback.
TEST_F(NetworkManagerTest, NoServerIsAFailureAndAManagerDestroyedMeanwhileHearsNothing) {
    // Read before Stop(), so that the request goes to a port where nothing listens any more.
    // TearDown calls Stop() a second time.
    int port = reference->port();
    reference->Stop();
    Outcome refused;
    manager->PostRequest(-1, "http://127.0.0.1:" + std::to_string(port) + "/api/user/login/guest", std::nullopt, Ok(refused),
                         Fail(refused));
    ASSERT_TRUE(Wait(refused));
    ASSERT_TRUE(refused.error);
    EXPECT_FALSE(refused.error->result);
    // No HTTP answer came, so there is no status to report and the code stays 0.
    EXPECT_EQ(refused.error->statusCode, 0);
    EXPECT_NE(AllLog().find("[Response] Fail, status code = 0"), std::string::npos);

    testsupport::HttpTestServer slow;
    slow.server().Get("/slow", [&slow](const httplib::Request&, httplib::Response& res) {
        // Holds the answer back so that the manager can be destroyed while its request is still
        // open.
        slow.Hold(1.0);
        res.set_content("{}", "application/json");
    });
    slow.Start();
    Outcome lost;
    manager->GetRequest(-1, slow.Url("/slow"), std::nullopt, Ok(lost), Fail(lost));
    // Lets the request get under way before its manager goes.
    engine::Engine::RunFrames(2);
    engine::GameObject::Destroy(manager->gameObject());
    // The limit of 2.0 leaves room for the hold of 1.0. The ten frames after it give a late reply
    // the chance to be delivered, so an Outcome that is still empty means something.
    testsupport::PumpUntil([] { return platform::HttpClient::Shared().inFlight() == 0; }, 2.0);
    engine::Engine::RunFrames(10);
    EXPECT_FALSE(lost.ended());
}

}  // namespace

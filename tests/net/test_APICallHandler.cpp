// The API client's question request and question checksums, and the account's classification
// of answers and its question request on top of them.

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/ServerResponse.h"
#include "telemetry/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ErrorType = AccountManager::ErrorType;

// Fixture for the API client and the account with no server behind them: a test either leaves the
// transport unset, so that a request ends in a failure, or plugs one in with AnswerWith or
// SetTransport. It opens no game database, which the last test relies on.
class ApiTest : public ::testing::Test {
protected:
    APICallHandler* api = nullptr;
    AccountManager* account = nullptr;

    void SetUp() override {
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        // The log is shared by the whole process, so without this a Logged() check could match a
        // line from an earlier test.
        Log::Instance().Clear();
        api = engine::Singleton<APICallHandler>::Instance();
        account = engine::Singleton<AccountManager>::Instance();
    }
    void TearDown() override {
        engine::Engine::Reset();
        // Tests write the token and DISPLAY_NAME, which would otherwise still be stored when a
        // later test of the same process starts.
        engine::Preferences::DeleteAll();
    }

    // A transport that answers every request with this body.
    void AnswerWith(const std::string& body, int status = 200) {
        // Body and status are captured by value because the transport runs after AnswerWith has
        // returned. It reports through the success callback even for a status such as 500: a
        // refusal is an answer too, and is told apart later from its body.
        api->SetTransport([body, status](const APIRequest&, APICallHandler::OnSuccess ok, APICallHandler::OnFailure) {
            ServerResponse response;
            response.statusCode = status;
            response.setServerResponse(body);
            ok(response);
        });
    }

    static bool Logged(const std::string& text) {
        // A substring match, so callers can pass just the fixed part of a message.
        for (const auto& record : Log::Instance().GetAllLogs())
            if (record.message.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ApiTest, QuestionRequestCarriesTokenAndIdAndFailsWithoutAnswerOnALaterFrame) {
    account->SetToken("tok-123");
    int failures = 0;
    int successes = 0;
    api->GetQuestionDetail(
        42, [&](const ServerResponse&) { ++successes; }, [&](const ErrorResponse& e) {
            ++failures;
            EXPECT_FALSE(e.result);
            EXPECT_EQ(e.statusCode, 0);
        });
    // Never inside the call that made the request.
    EXPECT_EQ(failures, 0);
    // The kept copy is there as soon as the call returns, before a frame has run.
    ASSERT_EQ(api->sentRequests().size(), 1u);
    const APIRequest& sent = api->sentRequests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "question/detail");
    // Comparing with an optional tells a masked token from a missing one: a request sent without
    // the field would give nullopt.
    EXPECT_EQ(sent.Field("token"), std::optional<std::string>("<hidden>")) << "the kept copy has no token";
    EXPECT_EQ(sent.Field("questionId"), std::optional<std::string>("42"));
    EXPECT_FALSE(sent.body.has_value());

    // The second frame would show a failure that is reported twice.
    engine::Engine::RunFrames(2);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
}

TEST_F(ApiTest, AnswersOfTheTransportArriveDuringTheFrameLoop) {
    AnswerWith(R"({"success":true,"result":{"players":[]}})");
    std::optional<ServerResponse> got;
    api->GetQuestionDetail(7, [&](const ServerResponse& r) { got = r; }, [](const ErrorResponse&) { FAIL(); });
    // The transport calls back at once, inside GetQuestionDetail, yet the caller sees nothing
    // until a frame has run: the client holds the answer back.
    EXPECT_FALSE(got.has_value());
    engine::Engine::RunFrames(1);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->success);
    EXPECT_EQ(got->statusCode, 200);
    EXPECT_TRUE(got->result.is_null()) << "an object \"result\" is not read as an array";
}

TEST_F(ApiTest, ServerResponseReadsTheEnvelopeAndSurvivesABodyThatIsNotJson) {
    ServerResponse r;
    r.setServerResponse(R"({"success":false,"errors":[{"code":5}],"messages":["m"],"result":[1,2],"result_info":{"n":1}})");
    EXPECT_FALSE(r.success);
    // "errors" lands in error in the shape it came in, here an array; the CheckError cases below
    // use an object.
    EXPECT_TRUE(r.error.is_array());
    EXPECT_EQ(r.result.size(), 2u);
    EXPECT_EQ(r.messages[0], "m");
    EXPECT_EQ(r.result_info["n"], 1);

    // The same object is filled again on purpose: the two-element result and the error array of
    // the first body must be gone, not left over beside the new text.
    r.setServerResponse("<html>Bad gateway</html>");
    EXPECT_EQ(r.serverResponseCode, "<html>Bad gateway</html>");
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.result.is_null());
    EXPECT_TRUE(r.error.is_null());
}

TEST_F(ApiTest, ChecksumRecordsAreKeptPerQuestion) {
    EXPECT_TRUE(api->GetChecksumByQuestionId(5).empty());
    api->InsertChecksum(5, "aaa");
    // 50 contains the digits of 5, so a lookup by partial text would return this row as well.
    api->InsertChecksum(50, "zzz");
    auto rows = api->GetChecksumByQuestionId(5);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].question_id, "5");
    EXPECT_EQ(rows[0].checksum, "aaa");

    // Two rows of one question (a database may hold them) both take the new checksum.
    api->InsertChecksum(5, "bbb");
    // The id given here is the question's, not the row's, which is why one call changes both rows.
    api->UpdateChecksumById(5, "ccc");
    rows = api->GetChecksumByQuestionId(5);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].checksum, "ccc");
    EXPECT_EQ(rows[1].checksum, "ccc");
    EXPECT_NE(rows[0].id, rows[1].id);
    EXPECT_EQ(api->GetChecksumByQuestionId(50).front().checksum, "zzz");
}

TEST_F(ApiTest, CheckErrorClassifiesAnswers) {
    // The success flag is looked at before the code: 101 with success true is no error. With
    // success false, 101 alone means another device, while 101 with the message "Token expired"
    // means an expired token. Another code, no errors at all or an unreadable body falls to
    // GeneralError.
    struct Case {
        const char* body;
        ErrorType expected;
    } cases[] = {
        {R"({"success":true,"errors":{"code":101}})", ErrorType::None},
        {R"({"success":false,"errors":{"code":101}})", ErrorType::OtherDeviceLoggedIn},
        {R"({"success":false,"errors":{"code":101,"message":"Token expired"}})", ErrorType::TokenExpired},
        {R"({"success":false,"errors":{"code":7,"message":"no such question"}})", ErrorType::GeneralError},
        {R"({"success":false})", ErrorType::GeneralError},
        {"not json at all", ErrorType::GeneralError},
    };
    for (const Case& c : cases) {
        ServerResponse r;
        // Set for the first case too, which still expects None: the body decides, not the HTTP
        // status.
        r.statusCode = 500;
        r.setServerResponse(c.body);
        EXPECT_EQ(AccountManager::CheckError(&r), c.expected) << c.body;
    }
    EXPECT_EQ(AccountManager::CheckError(nullptr), ErrorType::GeneralError);
    EXPECT_EQ(AccountManager::ErrorTypeName(ErrorType::OtherDeviceLoggedIn), "OtherDeviceLoggedIn");
}

TEST_F(ApiTest, QuestionDetailsHandTheWholeAnswerOverOrTheErrorType) {
    // No answer at all: a network error.
    std::vector<ErrorType> errors;
    account->GetQuestionDetails(3, [](const nlohmann::ordered_json&) { FAIL(); },
                                [&](ErrorType e) { errors.push_back(e); });
    engine::Engine::RunFrames(1);
    // Comparing the whole vector also checks that the failure was reported exactly once.
    ASSERT_EQ(errors, std::vector<ErrorType>{ErrorType::NetworkError});
    EXPECT_TRUE(Logged("Server error"));
    EXPECT_TRUE(Logged("Account Manager Error : NetworkError"));

    // An answer the server refused.
    errors.clear();
    // This refusal reaches the account as a successful transport answer; the account turns it into
    // a failure by its code.
    AnswerWith(R"({"success":false,"errors":{"code":101}})", 500);
    account->GetQuestionDetails(3, [](const nlohmann::ordered_json&) { FAIL(); },
                                [&](ErrorType e) { errors.push_back(e); });
    engine::Engine::RunFrames(1);
    ASSERT_EQ(errors, std::vector<ErrorType>{ErrorType::OtherDeviceLoggedIn});
    EXPECT_TRUE(Logged("GetQuestionDetails Failed"));

    // A good answer: the whole document, "result" included.
    AnswerWith(R"({"success":true,"result":{"totalNoOfCrystal":2}})");
    std::optional<nlohmann::ordered_json> answer;
    account->GetQuestionDetails(3, [&](const nlohmann::ordered_json& a) { answer = a; }, [](ErrorType) { FAIL(); });
    engine::Engine::RunFrames(1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["success"], true);
    // The object is readable here because the whole document is handed over;
    // ServerResponse::result would be null for it.
    EXPECT_EQ((*answer)["result"]["totalNoOfCrystal"], 2);
    EXPECT_TRUE(Logged("GetQuestionDetails Success."));
}

// A display name from the preferences (edited by hand, say) or the server is cut to what the
// profile box shows: characters, never a broken one.
TEST_F(ApiTest, DisplayNamesAreCutToWhatTheProfileBoxShows) {
    const std::string cjk = "\u674e\u5c0f\u9f8d";  // three characters of three bytes
    std::string thirty;
    for (int i = 0; i < 10; ++i) thirty += cjk;
    // The last case pins the limit to 20 characters: 19 letters and three wide characters are 22,
    // of which 19 + 1 are shown. That result is 22 bytes long; a cut at 20 bytes would split the
    // wide character. The thirty wide characters (90 bytes) likewise keep 20, which is 60 bytes.
    struct Case {
        std::string stored, shown;
    } cases[] = {
        {"Ada", "Ada"},
        {"", ""},
        {std::string(AccountManager::kMaxDisplayNameLength, 'x'), std::string(AccountManager::kMaxDisplayNameLength, 'x')},
        {std::string(1 << 20, 'x'), std::string(AccountManager::kMaxDisplayNameLength, 'x')},
        {thirty, thirty.substr(0, 3 * AccountManager::kMaxDisplayNameLength)},
        {std::string(19, 'a') + cjk, std::string(19, 'a') + "\u674e"},
    };
    for (const Case& c : cases) {
        // Written past the account, so the next check covers the cut on reading; SetDisplayName
        // then covers the cut on writing.
        engine::Preferences::SetString("DISPLAY_NAME", c.stored);
        EXPECT_EQ(account->DisplayName(), c.shown) << c.stored.substr(0, 30);
        account->SetDisplayName(c.stored);
        // The "?" default keeps a missing key apart from a stored empty name.
        EXPECT_EQ(engine::Preferences::GetString("DISPLAY_NAME", "?"), c.shown) << "stored cut";
    }
}

TEST_F(ApiTest, ARequestOutlivedByItsHandlerReportsNothing) {
    int calls = 0;
    api->GetQuestionDetail(1, [&](const ServerResponse&) { ++calls; }, [&](const ErrorResponse&) { ++calls; });
    // The failure is still pending at this point, since it is reported on a later frame;
    // destroying the handler's object must drop it.
    engine::GameObject::Destroy(api->gameObject());
    engine::Engine::RunFrames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(ApiTest, TheTransportGetsTheTokenAndTheKeptRequestsAreBoundedAndMasked) {
    account->SetToken("tok-secret");
    std::vector<std::string> tokensSent;
    api->SetTransport([&](const APIRequest& request, APICallHandler::OnSuccess, APICallHandler::OnFailure onFailure) {
        tokensSent.push_back(request.Field("token").value_or(""));
        onFailure(ErrorResponse{});
    });
    // With ten requests over the limit, ids 1 to 10 fall out and the oldest one kept is 11,
    // whatever the limit is.
    const int requests = static_cast<int>(APICallHandler::kMaxSentRecords) + 10;
    // Null callbacks are allowed, also when the failure is delivered later.
    for (int id = 1; id <= requests; ++id) api->GetQuestionDetail(id, nullptr, nullptr);
    ASSERT_EQ(tokensSent.size(), static_cast<size_t>(requests));
    EXPECT_EQ(tokensSent.back(), "tok-secret");
    ASSERT_EQ(api->sentRequests().size(), APICallHandler::kMaxSentRecords);
    EXPECT_EQ(api->sentRequests().front().Field("questionId"), std::to_string(requests - APICallHandler::kMaxSentRecords + 1));
    EXPECT_EQ(api->sentRequests().back().Field("questionId"), std::to_string(requests));
    for (const APIRequest& kept : api->sentRequests()) EXPECT_EQ(kept.Field("token"), "<hidden>");
    // Delivers the pending failures to the null callbacks while the vector captured by the
    // transport still exists.
    engine::Engine::RunFrames(2);
}

TEST_F(ApiTest, APlayThatCannotBeQueuedIsReportedAsNotQueued) {
    EntireTrial play = EntireTrial::Make(42, 301, true, "{}", "hard");
    // The false return is the caller's sign that the play was not kept.
    EXPECT_FALSE(api->AddEntireTrialLog(play));
    EXPECT_TRUE(Logged("AddEntireTrialLog : not queued, there is no game database to keep it in (question 301"));
}

}  // namespace

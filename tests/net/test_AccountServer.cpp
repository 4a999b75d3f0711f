// The account and the API client against the reference server on 127.0.0.1: every endpoint
// through the game's own operations, logins, logout and progress with the result queue.

#include "NetFixture.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/UISelectable.h"
#include "scenes/ShellTemplates.h"
#include "model/GameDataCtx.h"
#include "net/ServerResponse.h"
#include "server/AccountStore.h"
#include "shell/GameSetting.h"

#include <httplib.h>

namespace nettest {
namespace {

using Json = nlohmann::ordered_json;

// What one API call ended with.
struct Answer {
    std::optional<ServerResponse> response;
    // Set only when no answer came; a refusal by the server is an answer and lands in response.
    std::optional<ErrorResponse> error;
    bool ended() const { return response || error; }
    APICallHandler::OnSuccess ok() {
        // The callback keeps a pointer to this Answer, so the Answer must live until the call has
        // ended. The tests wait for it before they leave its scope.
        return [this](const ServerResponse& r) { response = r; };
    }
    APICallHandler::OnFailure fail() {
        return [this](const ErrorResponse& e) { error = e; };
    }
    // Parses the raw text because ServerResponse::result stays null for an object. Text that is
    // not JSON gives a discarded value instead of an exception, and a call without a response
    // gives null.
    Json body() const { return response ? Json::parse(response->serverResponseCode, nullptr, false) : Json(); }
};

// Adds a wait for calls made straight on the API client, whose raw reply a test wants to read.
// Calls through the account use Outcome and Wait of the base class, which see only success or an
// error type.
class AccountServerTest : public NetTest {
protected:
    bool WaitFor(const Answer& a) { return PumpUntil([&] { return a.ended(); }); }
};

// One session whose steps build on each other: the guest login gives the token, the chosen level
// gives the stages, a stage gives the question id, and the sent play gives the result id that the
// rating needs. Moving a step means checking what it takes from the ones before it.
TEST_F(AccountServerTest, EveryEndpointRoundTripsThroughTheGamesOperations) {
    // Guest login stores the record.
    Outcome guest;
    Json record;
    account->GuestLogin([&](const Json& r) { record = r, ++guest.successes; }, guest.fail());
    // Checked before any frame has run: the guest flag is set by the call itself, not by the
    // answer.
    EXPECT_EQ(account->IsGuestAccount(), 1);
    ASSERT_TRUE(Wait(guest));
    ASSERT_EQ(guest.successes, 1) << AllLogs();
    EXPECT_FALSE(account->Token().empty());
    EXPECT_EQ(account->Token(), record["userToken"]);
    EXPECT_GT(account->UserId(), 0);
    EXPECT_TRUE(Logged("GuestLogin Success."));

    Answer version;
    api->VersionCheck(version.ok(), version.fail());
    ASSERT_TRUE(WaitFor(version));
    ASSERT_TRUE(version.response) << version.error->message;
    // CheckError takes a pointer, hence the address of the optional's content.
    EXPECT_EQ(AccountManager::CheckError(&*version.response), ErrorType::None);
    EXPECT_TRUE(version.body()["result"].contains("content"));

    Answer rename;
    // Sent past the account, which learns the new name and gender only from the progress update
    // further down.
    api->UpdateGenderAndName(1, "Robo Kid", rename.ok(), rename.fail());
    ASSERT_TRUE(WaitFor(rename));
    ASSERT_TRUE(rename.response);
    EXPECT_TRUE(rename.response->success) << rename.response->serverResponseCode;

    Answer profile;
    api->GetUserProfile(profile.ok(), profile.fail());
    ASSERT_TRUE(WaitFor(profile));
    ASSERT_TRUE(profile.response);
    EXPECT_EQ(profile.body()["result"]["displayName"], "Robo Kid") << profile.response->serverResponseCode;

    Answer levels;
    api->GetLevelList(levels.ok(), levels.fail());
    ASSERT_TRUE(WaitFor(levels));
    ASSERT_TRUE(levels.response);
    EXPECT_TRUE(levels.response->success) << levels.response->serverResponseCode;
    const Json levelList = levels.body()["result"];
    // Either shape is accepted, as the test needs only that a level list came back.
    ASSERT_TRUE(levelList.is_array() || levelList.is_object()) << levels.response->serverResponseCode;

    // The stages of the chosen level.
    account->SetChosenLevelId(1);
    Answer stages;
    // The call takes no level argument; the level is the one chosen on the account just above.
    api->GetStageList(stages.ok(), stages.fail());
    ASSERT_TRUE(WaitFor(stages));
    ASSERT_TRUE(stages.response);
    ASSERT_EQ(AccountManager::CheckError(&*stages.response), ErrorType::None) << stages.response->serverResponseCode;
    // Taken from the answer rather than written here, so the calls below use a question the server
    // itself listed.
    const int questionId = stages.body()["result"][0]["stages"][0]["question_id"];
    EXPECT_GT(questionId, 0);

    // The stage definition of that question, and a play of it with its rating.
    Outcome detail;
    Json question;
    account->GetQuestionDetails(questionId, [&](const Json& whole) { question = whole, ++detail.successes; }, detail.fail());
    ASSERT_TRUE(Wait(detail));
    ASSERT_EQ(detail.successes, 1) << AllLogs();
    EXPECT_TRUE(question["result"].is_object());

    Outcome sent;
    account->SendResultToServer(Play(account->UserId(), questionId, 3), sent.ok(), sent.fail());
    ASSERT_TRUE(Wait(sent));
    ASSERT_EQ(sent.successes, 1) << AllLogs();
    // The server's id for this play is kept in the account until the play is rated.
    EXPECT_GT(account->ResultId(), 0);
    EXPECT_EQ(server->store().CountPlays(account->UserId()), 1);

    Outcome rated;
    account->SendDifficultyToServer(account->ResultId(), "hard", rated.ok(), rated.fail());
    ASSERT_TRUE(Wait(rated));
    EXPECT_EQ(rated.successes, 1) << AllLogs();
    // A successful rating uses the result id up, so it is back to 0.
    EXPECT_EQ(account->ResultId(), 0);

    Outcome progress;
    account->UpdateUserProgress(false, progress.ok(), progress.fail());
    ASSERT_TRUE(Wait(progress));
    EXPECT_EQ(progress.successes, 1) << AllLogs();
    EXPECT_EQ(account->UserGender(), 1) << "the profile's gender came back with the progress";
    EXPECT_EQ(account->DisplayName(), "Robo Kid");

    Answer micro;
    api->PostMicroBehaviour(Json{{"records", Json::array()}}.dump(), micro.ok(), micro.fail());
    ASSERT_TRUE(WaitFor(micro));
    EXPECT_TRUE(micro.error) << "no event-log address is configured: no answer";

    Outcome logout;
    // Copied first, because the logout empties the stored token and the server is asked about the
    // old one below.
    const std::string oldToken = account->Token();
    account->Logout(logout.ok(), logout.fail());
    ASSERT_TRUE(Wait(logout));
    EXPECT_EQ(logout.successes, 1) << AllLogs();
    EXPECT_EQ(account->Token(), "");
    EXPECT_EQ(account->IsGuestAccount(), 1);
    // The logout must end the session on the server too, not just forget the token in the game.
    EXPECT_NE(server->store().CheckToken(oldToken).outcome, server::AccountStore::TokenCheck::Outcome::Live);
}

TEST_F(AccountServerTest, PasswordLoginStoresTheRecordAndNoLogLineCarriesThePasswordOrToken) {
    // The account is put straight into the server's store, so the login is the first call the game
    // makes for it.
    ASSERT_TRUE(server->store().AddAccount("mia", "s3cret-Pass!"));
    Outcome o;
    account->Login("mia", "s3cret-Pass!", "1", o.okJson(), o.fail());
    ASSERT_TRUE(Wait(o));
    ASSERT_EQ(o.successes, 1) << AllLogs();
    EXPECT_EQ(account->IsGuestAccount(), 0);
    const std::string token = account->Token();
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(Logged("Login Success."));
    EXPECT_TRUE(Logged("[Request] Url = "));
    // Read after the checks that login and request lines were logged, so the searches below cannot
    // pass merely because nothing was written.
    const std::string logs = AllLogs();
    EXPECT_EQ(logs.find("s3cret-Pass!"), std::string::npos);
    EXPECT_EQ(logs.find(token), std::string::npos);

    // A wrong password is a general error and leaves the stored account alone.
    Outcome wrong;
    account->Login("mia", "nope", "1", wrong.okJson(), wrong.fail());
    ASSERT_TRUE(Wait(wrong));
    EXPECT_EQ(wrong.failures, std::vector<ErrorType>{ErrorType::GeneralError});
    // The earlier login stays in force: a failed attempt must not overwrite or clear its token.
    EXPECT_EQ(account->Token(), token);
    EXPECT_TRUE(Logged("Login Failed"));
}

TEST_F(AccountServerTest, AHandedOverTokenLogsInAndAnUnknownOneReadsAsAnExpiredToken) {
    ASSERT_TRUE(server->store().AddAccount("ana", "pw-ana-5678"));
    Outcome o;
    account->Login("ana", "pw-ana-5678", "1", o.okJson(), o.fail());
    ASSERT_TRUE(Wait(o));
    const std::string handedOver = account->Token();

    Answer login;
    // This form of the call takes a token in place of name and password. It goes straight to the
    // API client, so the account still holds the handed-over token; that is why the new one is set
    // by hand further down.
    api->UserLogin(handedOver, "1", login.ok(), login.fail());
    ASSERT_TRUE(WaitFor(login));
    ASSERT_TRUE(login.response);
    EXPECT_EQ(AccountManager::CheckError(&*login.response), ErrorType::None) << login.response->serverResponseCode;
    const std::string own = login.body()["result"].value("userToken", "");
    EXPECT_FALSE(own.empty());
    // The login answers with a new token instead of echoing the one it was given.
    EXPECT_NE(own, handedOver);

    Answer unknown;
    api->UserLogin("not-a-token-of-ours", "1", unknown.ok(), unknown.fail());
    ASSERT_TRUE(WaitFor(unknown));
    ASSERT_TRUE(unknown.response);
    EXPECT_EQ(AccountManager::CheckError(&*unknown.response), ErrorType::TokenExpired) << unknown.response->serverResponseCode;

    // The reference server does not offer the teacher's group list: the call fails as a general error.
    Outcome teacher;
    account->SetToken(own);
    account->GetTeacherAssignedQuestions("room-1", [&](const std::string&) { ++teacher.successes; }, teacher.fail());
    ASSERT_TRUE(Wait(teacher));
    EXPECT_EQ(teacher.failures, std::vector<ErrorType>{ErrorType::GeneralError});
    EXPECT_TRUE(Logged("GetTeacherAssignedQuestions Failed"));
}

TEST_F(AccountServerTest, ProgressAndLogoutCarryTheQueueAndEmptyIt) {
    LogInAsGuest();
    const int user = account->UserId();
    for (int q : {1, 2, 3}) api->AddEntireTrialLog(Play(user, q, 2));
    // The states seen in these tests are 0 for not yet sent, 1 for sent and 2 for in progress.
    ASSERT_EQ(QueueStates(), (std::vector<int>{0, 0, 0}));

    Outcome progress;
    account->UpdateUserProgress(false, progress.ok(), progress.fail());
    // No frame has run since the call, so the rows are marked before it returns. The mark keeps a
    // second transfer from taking the same rows.
    EXPECT_EQ(QueueStates(), (std::vector<int>{2, 2, 2})) << "taken by the transfer";
    EXPECT_TRUE(account->isSynchronizingDataToServer);
    ASSERT_TRUE(Wait(progress));
    EXPECT_EQ(progress.successes, 1) << AllLogs();
    // Rows that have arrived are removed, not kept as sent.
    EXPECT_TRUE(QueueStates().empty());
    EXPECT_FALSE(account->isSynchronizingDataToServer);
    EXPECT_EQ(server->store().CountPlays(user), 3);

    // An empty difficulty is a play the player has not rated; it is queued and sent like the
    // others.
    api->AddEntireTrialLog(Play(user, 4, 1, ""));
    Outcome logout;
    account->Logout(logout.ok(), logout.fail());
    ASSERT_TRUE(Wait(logout));
    EXPECT_EQ(logout.successes, 1) << AllLogs();
    // Three plays from the progress update and one carried by the logout itself.
    EXPECT_EQ(server->store().CountPlays(user), 4);
    EXPECT_TRUE(QueueStates().empty());
    EXPECT_EQ(account->ChosenStageId(), 0) << "cleared, unlike a fresh install's 1";
}

TEST_F(AccountServerTest, BackgroundPassesAndALogoutDuringATransfer) {
    LogInAsGuest();
    const int user = account->UserId();
    api->AddEntireTrialLog(Play(user, 1, 3));
    api->AddEntireTrialLog(Play(user, 2, 3));

    // A task runs up to its first wait at once: the transfer is in flight when the call returns,
    // and everything below happens before any frame could bring its answer.
    Outcome first;
    account->TrySyncDataToServer(false, first.ok(), first.fail());
    ASSERT_TRUE(account->isSynchronizingDataToServer);
    ASSERT_EQ(QueueStates(), (std::vector<int>{2, 2}));

    // A play queued meanwhile, a background pass that gives up, and a logout that waits.
    api->AddEntireTrialLog(Play(user, 3, 1));
    Outcome skipped;
    // Gives up because a transfer is running. It reports success although it sent nothing, and
    // does so inside the call, so there is no wait before its count is checked.
    account->TrySyncDataToServer(false, skipped.ok(), skipped.fail());
    Outcome logout;
    account->Logout(logout.ok(), logout.fail());
    EXPECT_EQ(skipped.successes, 1);
    EXPECT_TRUE(Logged("Already synchronizing data to server. Do not queue and return onSuccess."));
    // Set by the logout, which must not start while the first transfer still holds its rows.
    EXPECT_TRUE(account->isAPIWaitingToSyncDataToServer);

    // While the logout waits a background pass gives up too.
    Outcome skippedAgain;
    account->TrySyncDataToServer(false, skippedAgain.ok(), skippedAgain.fail());
    EXPECT_EQ(skippedAgain.successes, 1);

    // Waiting for the logout is enough for both, since it goes ahead only after the first transfer
    // has ended.
    ASSERT_TRUE(Wait(logout));
    EXPECT_EQ(first.successes, 1) << AllLogs();
    EXPECT_EQ(logout.successes, 1) << AllLogs();
    // Plays 1 and 2 went with the first transfer and play 3 with the logout, which makes three and
    // no duplicates.
    EXPECT_EQ(server->store().CountPlays(user), 3) << "each play once";
    EXPECT_TRUE(QueueStates().empty());
    EXPECT_FALSE(account->isSynchronizingDataToServer);
    EXPECT_FALSE(account->isAPIWaitingToSyncDataToServer);
    int offline = 0, logouts = 0;
    for (const auto& r : api->sentRequests()) {
        // The comparison adds 1 for a match and 0 otherwise.
        offline += r.path == "result/offlineData";
        if (r.path == "user/logout") {
            ++logouts;
            // The logout sends its data as a JSON body, unlike the question request, which has
            // fields and no body.
            auto body = Json::parse(*r.body);
            ASSERT_EQ(body["resultList"].size(), 1u) << "only the row still unsent";
            EXPECT_EQ(body["resultList"][0]["questionId"], "3");
        }
    }
    // One transfer for three requests to synchronize: neither skipped pass reached the server.
    EXPECT_EQ(offline, 1);
    EXPECT_EQ(logouts, 1);
}

TEST_F(AccountServerTest, ABackgroundPassWithoutTokenSendsNothingAndTheLoopRunsEvery300Seconds) {
    api->AddEntireTrialLog(Play(7, 1, 3));
    Outcome noToken;
    account->TrySyncDataToServer(true, noToken.ok(), noToken.fail());
    ASSERT_TRUE(Wait(noToken));
    EXPECT_EQ(noToken.successes, 1);
    EXPECT_TRUE(Logged("No token. Do not sync data and return onSuccess."));
    // The row is not even marked as in progress, so a pass after a login can still take it.
    EXPECT_EQ(QueueStates(), std::vector<int>{0});
    EXPECT_TRUE(api->sentRequests().empty());

    LogInAsGuest();
    const int user = account->UserId();
    EXPECT_TRUE(Logged("Started to sync data to server in background. Sync period = 300s"));
    // 280 seconds stay short of the 300 second period, so nothing may be sent yet; the 25 that
    // follow bring the total to 305 and pass it once.
    engine::Engine::RunFor(280);
    for (const auto& r : api->sentRequests()) EXPECT_NE(r.path, "result/offlineData");
    engine::Engine::RunFor(25);
    // The answer comes over a real socket, so passing the period is not enough and frames must run
    // until it has arrived.
    ASSERT_TRUE(PumpUntil([&] { return QueueStates().empty(); })) << AllLogs();
    // The play was made with user id 7, yet it counts for the guest whose token carried it.
    EXPECT_EQ(server->store().CountPlays(user), 1);
    EXPECT_TRUE(Logged("SyncDataToServer Success."));
}

TEST_F(AccountServerTest, RowsLeftInProgressGoBackToNotYetSentWhenTheAccountStarts) {
    api->AddEntireTrialLog(Play(1, 1, 1));
    api->AddEntireTrialLog(Play(1, 2, 1));
    // Read while both rows are unsent, so the list holds both ids in queue order.
    auto ids = api->GetNotYetSentEntireTrialLogIdList();
    api->UpdateEntireTrialLogsStatus(ids, APICallHandler::SendToServerStatus::InProgress);
    // Leaves the states as 2 and 1. The restart must turn the 2 into 0, so that the play is sent
    // again, and keep the 1, so that a delivered play is not.
    api->UpdateEntireTrialLogsStatus({ids[1]}, APICallHandler::SendToServerStatus::SentToServer);
    // The process ends; the next one starts its account.
    engine::Engine::Reset();
    // Closing the connections makes the next start open the database anew, so the states checked
    // below are those that were stored.
    DBCommonManager::CloseConnections();
    // Both pointers are fetched again because the reset ended the objects they pointed to.
    account = engine::Singleton<AccountManager>::Instance();
    api = engine::Singleton<APICallHandler>::Instance();
    // The account starts in this frame, and its start puts the rows back.
    engine::Engine::Frame();
    EXPECT_TRUE(Logged("ResetInProgressEntireTrialLogs"));
    EXPECT_EQ(QueueStates(), (std::vector<int>{0, 1}));
}

TEST_F(AccountServerTest, TwoDevicesOneAccountTheFirstGetsCode101AndThePopupClearsIt) {
    ASSERT_TRUE(server->store().AddAccount("leo", "pw-leo-1234"));
    Outcome first;
    account->Login("leo", "pw-leo-1234", "1", first.okJson(), first.fail());
    ASSERT_TRUE(Wait(first));
    ASSERT_EQ(first.successes, 1);
    api->AddEntireTrialLog(Play(account->UserId(), 1, 2));

    // The second device.
    httplib::Client other("127.0.0.1", server->port());
    // A plain HTTP client plays the second device, so the game's own account learns nothing of
    // this login until the server refuses its token.
    auto second = other.Post("/api/user/login", httplib::Params{{"username", "leo"}, {"password", "pw-leo-1234"},
                                                                 {"loginType", "1"}, {"userType", "student"}});
    ASSERT_TRUE(second);
    ASSERT_EQ(second->status, 200);

    std::vector<std::string> loaded;
    engine::SceneManager::RegisterScene("VerifyAppData", [&] { loaded.push_back("VerifyAppData"); });
    Outcome progress;
    account->UpdateUserProgress(false, progress.ok(), progress.fail());
    ASSERT_TRUE(Wait(progress));
    EXPECT_EQ(progress.failures, std::vector<ErrorType>{ErrorType::OtherDeviceLoggedIn});
    // The refused transfer must give the row back; left at 2 it would wait until the next start of
    // the account.
    EXPECT_EQ(QueueStates(), std::vector<int>{0}) << "the play stays queued";
    EXPECT_FALSE(account->Token().empty()) << "cleared only when the player confirms";
    ASSERT_EQ(popups.size(), 1u);

    // Runs what the popup's confirm button would run; the frame after it carries out the scene
    // change.
    popups[0]();
    engine::Engine::Frame();
    EXPECT_TRUE(Logged("OtherDeviceLoggedInAction"));
    EXPECT_EQ(account->Token(), "");
    EXPECT_EQ(account->IsGuestAccount(), 1);
    EXPECT_TRUE(GameDataCtx::IsLevelMapDefaultShowLoginPanel);
    EXPECT_EQ(loaded, std::vector<std::string>{"VerifyAppData"});
    EXPECT_TRUE(QueueStates().empty()) << "the learning centre drops the cleared account's queue";
}

TEST_F(AccountServerTest, TheOtherDevicePopupIsTheAlertAndItsButtonReturnsToTheFirstScreen) {
    // Takes away the recording handler set by the fixture, so the account shows its own alert. The
    // templates registered next are what that alert is built from.
    AccountManager::otherDeviceLoggedInPopup = nullptr;
    ShellTemplates::RegisterAll();
    std::vector<std::string> loaded;
    engine::SceneManager::RegisterScene("VerifyAppData", [&] { loaded.push_back("VerifyAppData"); });
    ASSERT_TRUE(server->store().AddAccount("zoe", "pw-zoe-9999"));
    Outcome first;
    account->Login("zoe", "pw-zoe-9999", "1", first.okJson(), first.fail());
    ASSERT_TRUE(Wait(first));
    httplib::Client other("127.0.0.1", server->port());
    ASSERT_TRUE(other.Post("/api/user/login", httplib::Params{{"username", "zoe"}, {"password", "pw-zoe-9999"},
                                                               {"loginType", "1"}, {"userType", "student"}}));

    Outcome background;
    api->AddEntireTrialLog(Play(account->UserId(), 1001, 1));
    // A background pass raises the alert too, not only a call the player started.
    account->TrySyncDataToServer(false, background.ok(), background.fail());
    ASSERT_TRUE(Wait(background));
    EXPECT_EQ(background.failures, std::vector<ErrorType>{ErrorType::OtherDeviceLoggedIn});
    // The suffix marks the object as an instance made from the template of that name.
    engine::GameObject* popup = engine::GameObject::Find("LCGeneralPopupCanvas(Clone)");
    ASSERT_NE(popup, nullptr);
    auto* button = popup->GetComponentInChildren<engine::Button>();
    ASSERT_NE(button, nullptr);
    engine::Input::Click(button->gameObject());
    // Two frames, one more than in the test that calls the confirm action directly, as the click
    // has to reach the button first.
    engine::Engine::Frame();
    engine::Engine::Frame();
    EXPECT_EQ(account->Token(), "");
    EXPECT_EQ(loaded, std::vector<std::string>{"VerifyAppData"});
}

TEST_F(AccountServerTest, ServerDownEndsInANetworkErrorWithTheQueueUntouched) {
    LogInAsGuest();
    api->AddEntireTrialLog(Play(account->UserId(), 1, 2));
    // Stopped after the login, so the token is still set and the calls get as far as the network.
    StopServer();
    Outcome sync, progress, logout;
    account->TrySyncDataToServer(true, sync.ok(), sync.fail());
    // Each call is waited for before the next one starts. Overlapping ones would meet a running
    // transfer, and a background pass would then report success instead of the network error.
    ASSERT_TRUE(Wait(sync));
    account->UpdateUserProgress(false, progress.ok(), progress.fail());
    ASSERT_TRUE(Wait(progress));
    const std::string token = account->Token();
    account->Logout(logout.ok(), logout.fail());
    ASSERT_TRUE(Wait(logout));
    for (const Outcome* o : {&sync, &progress, &logout})
        EXPECT_EQ(o->failures, std::vector<ErrorType>{ErrorType::NetworkError});
    // After three failed attempts the row is at 0 and the running flag is off, so a later pass can
    // take the play again.
    EXPECT_EQ(QueueStates(), std::vector<int>{0});
    EXPECT_FALSE(account->isSynchronizingDataToServer);
    EXPECT_EQ(account->Token(), token) << "a failed logout leaves the account as it was";
    EXPECT_TRUE(Logged("Logout Failed. ErrorType = NetworkError"));
}

}  // namespace
}  // namespace nettest

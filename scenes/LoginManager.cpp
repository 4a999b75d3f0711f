/*
 * Leads the player from start-up to the LevelMap scene through a chain of callbacks: version
 * check, content update, terms, then token check. A valid session goes straight on; otherwise the
 * login form appears, and the account, guest and token logins meet again in GoToLevelMap. The
 * member currentAPIType remembers which request the retry button has to repeat, so a step that can
 * fail with the error panel depends on its being set beforehand. Callbacks hold a Ref to the
 * manager and do nothing once it is gone.
 */
#include "scenes/LoginManager.h"

#include "collab/GameSocket.h"
#include "config/GameDataConstant.h"
#include "config/GameManager.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "platform/UrlOpener.h"
#include "scenes/ContentUpdateProgress.h"
#include "shell/AlertPopupFactory.h"
#include "shell/BackgroundSoundManager.h"
#include "shell/LanguageManager.h"
#include "shell/SoundManager.h"
#include "shell/TNCPanelManager.h"
#include "shell/WordKeys.h"
#include "storage/DownloadAssetManager.h"
#include "storage/GameUtil.h"
#include "telemetry/PLLogManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using Json = nlohmann::ordered_json;

namespace {

// Looked up anew at each use, so a callback that runs later works with the instance of that
// moment.
AccountManager* Account() { return engine::Singleton<AccountManager>::Instance(); }
APICallHandler* Api() { return engine::Singleton<APICallHandler>::Instance(); }

void Track(TrackerHelper::Trackers tracker) {
    if (auto* log = engine::Singleton<PLLogManager>::Instance()) log->LogEvent(tracker);
}

// The last argument turns parse exceptions off: text that is not JSON gives a discarded value,
// which IsNullBody recognises.
Json Body(const ServerResponse& response) { return Json::parse(response.serverResponseCode, nullptr, false); }

// A body that is JSON null, empty or not JSON: the answer carried nothing.
bool IsNullBody(const Json& body) { return body.is_null() || body.is_discarded(); }

// The object test comes first because value() throws on anything else; a missing "success" counts
// as false.
bool IsSuccess(const Json& body) { return body.is_object() && body.value("success", false) == true; }

// A string comes back without its quotes, while other values come back as JSON text, so the number
// 1 gives "1" and an object gives its whole notation.
std::string TextOf(const Json& node) {
    if (node.is_string()) return node.get<std::string>();
    if (node.is_null()) return "";
    return node.dump();
}

// An empty reference is passed over, so a scene may leave out a panel without each caller having
// to test for it.
void Toggle(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// The version check opens the chain of network steps. The two local jobs after it report nothing
// back to that chain; their failures are only logged.
void LoginManager::Start() {
    if (serverText) {
        serverText->text = "version " + engine::Application::version() + ", " + (Api() ? Api()->BaseUrl() : std::string());
    }
    if (contentProgressText) contentProgressText->gameObject()->SetActive(false);
    if (auto* sound = engine::Singleton<SoundManager>::Instance()) sound->StartSoundManager();
    if (auto* music = engine::Singleton<BackgroundSoundManager>::Instance()) music->StartBackgroundSoundManager();
    CheckVersionUpdate();
    UnzipLocalData();
    CopyPPlogDB();
}

// An existing Resources folder is taken as the sign that the content is already unpacked, and ends
// the job at once.
void LoginManager::UnzipLocalData() {
    namespace fs = std::filesystem;
    const fs::path persistent = engine::Application::persistentDataPath();
    if (fs::is_directory(persistent / "Resources")) {
        QVLOG_Minor("exist", Log::Category::General);
        return;
    }
    // The configuration scene normally unpacks the stage pictures; this is the fallback.
    const fs::path temp = persistent / "stage_images_temp.zip";
    std::error_code ec;
    // The archive is copied to the writable folder and unpacked from there. Overwriting deals with
    // a copy left by an interrupted run, and the error code form reports failure without throwing.
    fs::copy_file(engine::Application::streamingAssetsPath() / "stage_images.zip", temp, fs::copy_options::overwrite_existing, ec);
    // A failed copy skips the unpacking. The result is fixed here because the removal below reuses
    // ec and would overwrite the copy's outcome.
    const bool ok = !ec && GameUtil::Unzip(temp.string(), persistent.string());
    fs::remove(temp, ec);
    if (ok)
        QVLOG_Normal("Finished initialize default game content", Log::Category::General);
    else
        QVLOG_Important("Failed to initialize default game content", Log::Category::General);
}

// The log is started only when its database file is in place: with frequency 1 if the file was
// already there, with 10 if it has just been copied. When the copy fails, it is not started here
// at all.
void LoginManager::CopyPPlogDB() {
    namespace fs = std::filesystem;
    auto start = [](int frequency) {
        if (auto* log = engine::Singleton<PLLogManager>::Instance())
            log->initWithUserInfo(engine::Application::identifier(), engine::Application::version(), "", "", frequency);
    };
    const fs::path local = GameDataConstant::LocalPLLogDBPath();
    if (fs::exists(local)) return start(1);
    std::error_code ec;
    fs::copy_file(GameDataConstant::StreamingAssetsPLLogDBPath(), local, ec);
    if (ec) {
        QVLOG_Important("PPLOG failed to copied to persistent datapath", Log::Category::General);
        return;
    }
    QVLOG_Normal("PPLOG copied to persistent datapath success", Log::Category::General);
    start(10);
}

void LoginManager::Update() {
    if (contentProgressText) ShowContentUpdateProgress(*contentProgressText, Account());
}

// ---- version and content ----

void LoginManager::CheckVersionUpdate() {
    // Set before the handler is looked up, so that even a missing handler leaves the retry button
    // pointing back to this method.
    currentAPIType = APIType::CheckUpdate;
    APICallHandler* api = Api();
    if (!api) return ShowErrorMessage();
    engine::Ref<LoginManager> self(this);
    api->VersionCheck(
        [self](const ServerResponse& response) {
            if (!self) return;
            Json body = Body(response);
            if (IsNullBody(body) || !IsSuccess(body)) {
                self->QVLOG_Important("version check API error", Log::Category::Network);
                return self->ShowErrorMessage();
            }
            if (auto* account = Account()) account->SetIsFirstInstall(0);
            // Kept in a member because the skip button needs it after this callback and its parsed
            // body are gone. Without a "result" it becomes an empty object, which leads on to the
            // content update.
            self->CheckUpdateResultData = body.contains("result") ? body["result"] : Json::object();
            const Json& result = self->CheckUpdateResultData;
            // The key is matched letter for letter, so its spelling has to stay as the server
            // sends it. Only a true value opens the version panel.
            if (!(result.is_object() && result.value("neeedToUpdate", false) == true))
                return self->CheckContentsUpdate(result);
            self->appUpdateURL = result.contains("appUrl") ? TextOf(result["appUrl"]) : "";
            // Only a numeric 0 makes the update optional. With "isForce": 0 all three tests hold
            // and force is false; a missing key, a 1 or the text "0" all give true.
            const bool force = !(result.contains("isForce") && result["isForce"].is_number() && result["isForce"].get<int>() == 0);
            // With a forced update the skip button is hidden, and the flow waits at this panel
            // instead of going on to the content update.
            Toggle(self->versionSkipButton, !force);
            Toggle(self->versionCheckPanel, true);
        },
        [self](const ErrorResponse&) {
            if (!self) return;
            self->QVLOG_Important("version check API error", Log::Category::Network);
            self->ShowErrorMessage();
        });
}

void LoginManager::OnVersionUpdateBtnClick() { UpdateAppVersion(); }
void LoginManager::OnVersionSkipBtnClick() { SkipVersionUpdate(); }

// Opening the store leaves the version panel up and the chain waiting; only the skip button
// carries on from there.
void LoginManager::UpdateAppVersion() {
    if (appUpdateURL.empty()) return;
    QVLOG_Normal("appUpdateURL :: " + appUpdateURL, Log::Category::Network);
    QVLOG_Normal("open url", Log::Category::Network);
    if (!platform::UrlOpener::Open(appUpdateURL))
        QVLOG_Important("the store address cannot be opened (only http and https addresses are)", Log::Category::Network);
}

// Takes up the chain where the version check left it, with the result saved there.
void LoginManager::SkipVersionUpdate() {
    Toggle(versionCheckPanel, false);
    CheckContentsUpdate(CheckUpdateResultData);
}

// This step has no retry kind of its own. currentAPIType still says CheckUpdate, so a retry after
// a failed content update starts again from the version check.
void LoginManager::CheckContentsUpdate(const Json& resultData) {
    AccountManager* account = Account();
    if (!account) return ShowErrorMessage();
    engine::Ref<LoginManager> self(this);
    account->CheckAndUpdateContents(resultData, [self](bool isSuccess) {
        if (!self) return;
        self->QVLOG_Normal(std::string("CheckContentsUpdate finished. isSuccess : ") + (isSuccess ? "True" : "False"),
                           Log::Category::Network);
        if (isSuccess)
            self->CheckAndShowTNC();
        else
            self->ShowErrorMessage();
    });
}

// ---- terms ----

void LoginManager::CheckAndShowTNC() {
    QVLOG_Normal("CheckAndShowTNC", Log::Category::Network);
    const std::string cached = engine::Preferences::GetString(GameDataConstant::CachedTNCPPVersionKey);
    const std::string accepted = engine::Preferences::GetString(GameDataConstant::UserAcceptedTNCPPVersionKey);
    // With "3" cached, the terms appear if "2" or nothing was accepted, and are skipped if "3"
    // was. With no cached version there is nothing to show.
    if (!cached.empty() && cached != accepted) {
        QVLOG_Normal("Show TNC", Log::Category::Network);
        if (TNCPanelManager* panel = GameManager::GetTNCPanelManager()) {
            engine::Ref<LoginManager> self(this);
            // The token check waits for the panel's callback, so the login does not go on while
            // the terms are open.
            panel->Show(true, [self] {
                if (self) self->VerifyToken();
            });
            return;
        }
        // Without a panel the terms cannot be accepted: the flow stops here, and says so.
        QVLOG_Critical("CheckAndShowTNC : the terms cannot be shown; the login cannot go on", Log::Category::Network);
        return ShowErrorMessage();
    }
    VerifyToken();
}

// ---- token ----

void LoginManager::AskToSwitchAccount(std::function<void()> onSwitched, std::function<void()> onDeclined) {
    using namespace Quorvane::UI::AlertPopup;
    using Style = Quorvane::UI::StandardUI::StandardUIEnum::StandardButtonStyle;
    // The two callbacks are copied into the button handlers, as a button may be tapped after this
    // function has returned. Only a successful logout leads on to onSwitched.
    auto confirm = [onSwitched] {
        AccountManager* account = Account();
        if (!account) return;
        account->Logout(
            [onSwitched] {
                if (onSwitched) onSwitched();
            },
            [](AccountManager::ErrorType) {
                // The account stays; the waiting token stays for the next try.
                AlertPopupFactory::ShowNetworkError(nullptr);
            });
    };
    auto cancel = [onDeclined] {
        // The token has to go before onDeclined runs: VerifyToken passes itself as that step and
        // would ask the same question again if the token were still waiting.
        GameDataCtx::ZUDAAppCallAppToken.clear();
        if (onDeclined) onDeclined();
    };
    AlertPopupDetails details(WordKeys::OtherDeviceLoggedInTitle, {}, WordKeys::ZudaTokenSwitchAccountContent, {},
                              {AlertPopupButtonDetails(WordKeys::Confirm, Style::General_LC, true, true, confirm),
                               AlertPopupButtonDetails(WordKeys::Cancel, Style::General_LC, false, true, cancel)});
    AlertPopupFactory::CreateAlertPopupInstance(details);
}

// A waiting token comes before the stored session. With no account token it is used at once; with
// one, the player is asked first. Without a waiting token the profile request decides whether the
// session still holds.
void LoginManager::VerifyToken() {
    AccountManager* account = Account();
    APICallHandler* api = Api();
    if (!account || !api) return ShowErrorMessage();
    engine::Ref<LoginManager> self(this);
    if (!GameDataCtx::ZUDAAppCallAppToken.empty()) {
        if (account->Token().empty()) return ZudaTokenLogin(GameDataCtx::ZUDAAppCallAppToken);
        AskToSwitchAccount(
            [self] {
                // Tested again because the popup may stay open for a while and the waiting token
                // may have been used or cleared meanwhile.
                if (self && !GameDataCtx::ZUDAAppCallAppToken.empty()) self->ZudaTokenLogin(GameDataCtx::ZUDAAppCallAppToken);
            },
            [self] {
                // The token has been cleared by now, so this second pass falls through to the
                // profile request and keeps the present account.
                if (self) self->VerifyToken();
            });
        return;
    }
    // A retry enters this method from the top, so a token that has arrived since then is dealt
    // with before the profile.
    currentAPIType = APIType::VerifyToken;
    api->GetUserProfile(
        [self](const ServerResponse& response) {
            if (!self) return;
            Json body = Body(response);
            // The reply has three outcomes: an empty body is an error, a success goes on to the
            // map, and any other answer means no valid session and leads to the login form.
            if (IsNullBody(body)) return self->ShowErrorMessage();
            AccountManager* account = Account();
            Toggle(self->versionCheckPanel, false);
            if (IsSuccess(body)) {
                // On a non-const Json, [] adds a null for a missing key instead of failing, and
                // the object test below then skips it.
                const Json& result = body["result"];
                account->SetIsGuestAccount(0);
                if (result.is_object()) {
                    // Each value is taken over only if it has the expected type; otherwise the
                    // account keeps what it had.
                    if (result.contains("ams_user_id") && result["ams_user_id"].is_number_integer())
                        account->SetAmsId(result["ams_user_id"].get<int>());
                    if (result.contains("displayName") && result["displayName"].is_string())
                        account->SetDisplayName(result["displayName"].get<std::string>());
                }
                return self->GoToLevelMap();
            }
            account->SetIsGuestAccount(1);
            Toggle(self->logoUI, false);
            self->ShowUI();
        },
        [self](const ErrorResponse&) {
            if (self) self->ShowErrorMessage();
        });
}

// ---- login ----

void LoginManager::OnLoginBtnClick() {
    Track(TrackerHelper::Trackers::tap_login);
    ZudaTessalyLogin();
}

// The fields are read on each call, so a retry sends what they contain at that moment.
void LoginManager::ZudaTessalyLogin() {
    const std::string username = usernameField ? usernameField->text() : "";
    const std::string password = passwordField ? passwordField->text() : "";
    // Missing input gets the same message as a refused login, and no request is sent.
    if (username.empty() || password.empty()) return ShowLoginFailedMessage();
    HideLoginFailedMessage();
    APICallHandler* api = Api();
    if (!api) return ShowErrorMessage();
    currentAPIType = APIType::Login;
    ShowLoading();
    engine::Ref<LoginManager> self(this);
    api->UserLogin(
        username, password, chosenServer,
        [self](const ServerResponse& response) {
            if (!self || response.serverResponseCode.empty()) return;
            Track(TrackerHelper::Trackers::trigger_login_success);
            self->LoginCallback(response.serverResponseCode);
        },
        [self](const ErrorResponse&) {
            if (self) self->ShowErrorMessage();
        });
}

void LoginManager::ZudaTokenLogin(std::string token) {
    // The token may be the waiting one itself: it is copied before that is forgotten.
    GameDataCtx::ZUDAAppCallAppToken.clear();
    HideLoginFailedMessage();
    APICallHandler* api = Api();
    // Failures here end at the login form instead of the error panel, so the player can log in
    // another way. That is why this method sets no retry kind.
    if (!api) return OnZudaTokenLoginFinishedUI();
    ShowLoading();
    engine::Ref<LoginManager> self(this);
    api->UserLogin(
        token, chosenServer,
        [self](const ServerResponse& response) {
            if (!self) return;
            Json body = Body(response);
            // Only a successful body is passed on, so the refusal branch of LoginCallback serves
            // the password login alone.
            if (IsSuccess(body)) return self->LoginCallback(response.serverResponseCode);
            self->QVLOG_Important(IsNullBody(body) ? "ZUDA token login response null" : "ZUDA token login unsuccessful",
                                  Log::Category::Network);
            self->OnZudaTokenLoginFinishedUI();
        },
        [self](const ErrorResponse&) {
            if (!self) return;
            self->QVLOG_Important("ZUDA token login error", Log::Category::Network);
            self->OnZudaTokenLoginFinishedUI();
        });
}

void LoginManager::OnZudaTokenLoginFinishedUI() {
    HideLoading();
    Toggle(versionCheckPanel, false);
    Toggle(logoUI, false);
    ShowUI();
}

// Shared by the password and the token login. An account whose gender is known goes to the map;
// one without it first gets the gender and nickname panel.
void LoginManager::LoginCallback(const std::string& bodyText) {
    Json body = Json::parse(bodyText, nullptr, false);
    AccountManager* account = Account();
    if (!account) return ShowErrorMessage();
    if (IsSuccess(body)) {
        const Json& result = body["result"];
        if (result.is_object()) {
            account->UpdateLoggedInUserInfo(result, false);
            account->SetIsGuestAccount(0);
        }
        // TextOf turns a value that is not a string into its JSON text, so the searches below also
        // find the word inside an object.
        const std::string genderText = result.is_object() && result.contains("gender") ? TextOf(result["gender"]) : "";
        // "female" contains "male", so it must be tested first; in the other order every female
        // account would be stored as 0.
        if (genderText.find("female") != std::string::npos) {
            account->SetUserGender(1);
            return GoToLevelMap();
        }
        if (genderText.find("male") != std::string::npos) {
            account->SetUserGender(0);
            return GoToLevelMap();
        }
        // A new account: its gender and nickname first.
        Toggle(loginUI, false);
        Toggle(chooseGenderUI, true);
        Toggle(errorObject, false);
        // Colours the buttons by the present value of gender, so the panel shows a choice before
        // either one is tapped.
        HighlightGender();
        HideLoading();
        return;
    }
    HideLoading();
    // Each level is checked before the next one is read, since looking up a key in a value of the
    // wrong type would throw. The code must be the number 403; the text "403" does not match.
    const bool noAccess = body.is_object() && body.contains("errors") && body["errors"].is_object() &&
                          body["errors"].contains("code") && body["errors"]["code"] == 403;
    // A 403 gets a panel of its own; any other refusal, an unreadable body included, is shown as
    // an incorrect login.
    if (noAccess)
        ChangeZudaAccessPanelActive(true);
    else
        ShowLoginFailedMessage();
}

void LoginManager::OnGuestBtnClick() { PlayAsGuest(); }

// Success leads straight to the map, without the gender and nickname step that a new account goes
// through.
void LoginManager::PlayAsGuest() {
    AccountManager* account = Account();
    if (!account) return ShowErrorMessage();
    currentAPIType = APIType::GuestLogin;
    HideLoginFailedMessage();
    ShowLoading();
    engine::Ref<LoginManager> self(this);
    account->GuestLogin(
        [self](const Json&) {
            if (self) self->GoToLevelMap();
        },
        [self](AccountManager::ErrorType type) {
            if (!self || type == AccountManager::ErrorType::None || type == AccountManager::ErrorType::OtherDeviceLoggedIn)
                return;
            self->ShowErrorMessage();
        });
}

// ---- gender and nickname ----

void LoginManager::ChooseMale() {
    // 0 for male and 1 for female are the same codes that LoginCallback stores and that are sent
    // to the server.
    gender = 0;
    HighlightGender();
}

void LoginManager::ChooseFemale() {
    gender = 1;
    HighlightGender();
}

void LoginManager::HighlightGender() {
    auto shade = [this](const engine::Ref<engine::GameObject>& button, bool chosen) {
        if (!button) return;
        if (auto* image = button->GetComponent<engine::Image>())
            image->color = chosen ? trueShadeColorAlpha : lowerShadeAlphaForImage;
        for (engine::Label* label : button->GetComponentsInChildren<engine::Label>(true))
            label->color = chosen ? trueShadeColorAlpha : lowerShadeAlpha;
    };
    // Both buttons are recoloured on each call, so the earlier choice is dimmed without having to
    // be remembered.
    shade(maleButton, gender == 0);
    shade(femaleButton, gender == 1);
}

void LoginManager::OnConfirmGenderAndNicknameBtnClick() { ConfirmGenderAndNickname(); }

void LoginManager::ConfirmGenderAndNickname() {
    const std::string nickname = nicknameField ? nicknameField->text() : "";
    if (nickname.empty()) {
        // The wording is fetched when it is needed, so it follows the language in use at that
        // moment.
        if (errorMessage)
            if (auto* language = engine::Singleton<LanguageManager>::Instance())
                errorMessage->text = language->GetWord(WordKeys::NicknameCannotBeBlank);
        Toggle(errorObject, true);
        return;
    }
    Toggle(errorObject, false);
    APICallHandler* api = Api();
    if (!api) return ShowErrorMessage();
    currentAPIType = APIType::ConfirmGenderAndNickname;
    Track(TrackerHelper::Trackers::tap_gender_nickname_confirm);
    ShowLoading();
    engine::Ref<LoginManager> self(this);
    // The choice is copied because the gender buttons can change the member while the request is
    // under way; the account must store what was sent. The nickname is captured for the same
    // reason.
    const int chosen = gender;
    api->UpdateGenderAndName(
        chosen, nickname,
        [self, nickname, chosen](const ServerResponse& response) {
            if (!self) return;
            Json body = Body(response);
            if (IsNullBody(body)) return;
            if (!IsSuccess(body)) return self->ShowErrorMessage();
            // The local account changes only after the server has accepted the values, so a
            // refusal leaves it as it was.
            if (AccountManager* account = Account()) {
                account->SetDisplayName(nickname);
                account->SetUserGender(chosen);
            }
            self->GoToLevelMap();
        },
        [self](const ErrorResponse&) {
            if (self) self->ShowErrorMessage();
        });
}

// ---- the way on ----

void LoginManager::GoToLevelMap() {
    // The successful ways in all pass through here, so the socket login needs to be started in
    // this one place.
    if (GameDataConstant::useSocket)
        if (auto* socket = engine::Singleton<GameSocket>::Instance()) socket->StartSocketAndLogin();
    HideLoading();
    // The name must equal LevelMapSceneBuilder::kSceneName.
    engine::SceneManager::LoadScene("LevelMap");
}

// ---- panels ----

void LoginManager::ShowUI() {
    Toggle(loginUI, true);
    Toggle(chooseGenderUI, false);
}

// Clears the loading screen and the version panel first, so neither is left up together with the
// error panel.
void LoginManager::ShowErrorMessage() {
    HideLoading();
    Toggle(versionCheckPanel, false);
    Toggle(errorMessagePanel, true);
}

void LoginManager::OnRetryBtnClick() {
    // The panel is hidden before the call is repeated, because the call can fail at once and show
    // it again; hiding it afterwards would swallow that new error.
    Toggle(errorMessagePanel, false);
    TryAgainCallAPI();
}

// A new APIType value needs a case here, or the retry button would close the panel and do nothing
// more.
void LoginManager::TryAgainCallAPI() {
    switch (currentAPIType) {
        case APIType::CheckUpdate: return CheckVersionUpdate();
        case APIType::VerifyToken: return VerifyToken();
        case APIType::ConfirmGenderAndNickname: return ConfirmGenderAndNickname();
        case APIType::Login: return ZudaTessalyLogin();
        case APIType::GuestLogin: return PlayAsGuest();
    }
}

void LoginManager::ShowLoginFailedMessage() { Toggle(incorrectLoginMessage, true); }
void LoginManager::HideLoginFailedMessage() { Toggle(incorrectLoginMessage, false); }
void LoginManager::ChangeZudaAccessPanelActive(bool active) { Toggle(noZudaAccessPanel, active); }
// The login form was not switched off when access was refused, so closing this panel is enough to
// let the player try again.
void LoginManager::OnCloseZUDAAccessOPanelBtnClick() { ChangeZudaAccessPanelActive(false); }

void LoginManager::ShowLoading() { GameUtil::ShowLoadingCanvas(); }
void LoginManager::HideLoading() { GameUtil::HideLoadingCanvas(); }

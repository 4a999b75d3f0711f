// The login screen of the ZUDA edition against the reference server: the first start with its
// terms, guest play, password login with gender and nickname, the version panel, stored tokens,
// the error panel resuming where it stopped, and tokens handed over by deep link.

#include "StartupFixture.h"

#include "scenes/AppCallAppLoginPort.h"
#include "scenes/LoginManager.h"
#include "shell/AlertPopupViewControllerBase.h"
#include "shell/LanguageManager.h"
#include "telemetry/PLLog.h"

#include <optional>

namespace {

using Popup = Quorvane::UI::AlertPopup::AlertPopupViewControllerBase;

class LoginSceneTest : public StartupTest {
protected:
    void SetUp() override { SetUpEdition(GameConfigEnum::GameMode::ZUDA); }

    static LoginManager* Manager() { return engine::GameObject::FindObjectOfType<LoginManager>(); }
    // The terms the server hands out are the ones already accepted: the screen does not ask.
    static void TermsAlreadyAccepted() { engine::Preferences::SetString(GameDataConstant::UserAcceptedTNCPPVersionKey, "1"); }

    // Opens the login screen on a first start and walks to its login form through the terms.
    void OpenToLoginForm() {
        Open("Login");
        ASSERT_TRUE(PumpUntil([] { return TermsPanel() != nullptr || Shown("LoginUI"); })) << AllLogs();
        if (TermsPanel()) AcceptTerms();
        ASSERT_TRUE(WaitShown("LoginUI")) << AllLogs();
    }
    std::string LogIn(const std::string& username, const std::string& password) {
        Type("UsernameField", username);
        Type("PasswordField", password);
        Click("LoginButton");
        return username;
    }
    // The account-switch question, when it is up.
    static Popup* SwitchQuestion() {
        for (Popup* p : engine::GameObject::FindObjectsOfType<Popup>())
            if (!p->gameObject()->isTemplate() && p->buttonDetailsList.size() == 2 &&
                p->buttonDetailsList[0].textKey == "CONFIRM" && p->buttonDetailsList[1].textKey == "CANCEL")
                return p;
        return nullptr;
    }
    static void Answer(Popup* popup, int button) {
        ASSERT_NE(popup, nullptr);
        engine::Input::Click(popup->buttonsContainerTransform->children()[button].get());
        engine::Engine::RunFrames(2);
    }
    // A token another app of ours holds for an account of the server.
    std::string HandedOverToken(std::int64_t* accountId = nullptr) {
        std::int64_t id = server->store().AddGuest();
        server->store().UpdateProfile(id, "Ana", "female");
        if (accountId) *accountId = id;
        return server->store().IssueToken(id);
    }
    size_t Sent() const { return engine::Singleton<APICallHandler>::Instance()->sentRequests().size(); }
};

TEST_F(LoginSceneTest, FirstStartAsksForTheTermsThenGuestPlayOpensTheLevelMap) {
    StartServer();
    Open("Login");
    EXPECT_TRUE(Shown("LogoUI"));
    EXPECT_NE(engine::GameObject::Find("ServerText")->GetComponent<engine::Label>()->text.find("version "), std::string::npos);
    ASSERT_TRUE(PumpUntil([] { return TermsPanel() != nullptr; })) << AllLogs();
    EXPECT_FALSE(Shown("LoginUI"));  // nothing goes on until the terms are accepted
    EXPECT_EQ(account().IsFirstInstall(), 0);
    EXPECT_TRUE(Logged("CheckContentsUpdate finished. isSuccess : True"));
    EXPECT_TRUE(Logged("Show TNC"));
    // The stage pictures the configuration scene would have unpacked, and the event log started.
    EXPECT_TRUE(Logged("Finished initialize default game content"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "persistent" / "Resources"));
    ASSERT_TRUE(engine::Singleton<PLLog>::Instance()->setting());
    EXPECT_EQ(engine::Singleton<PLLog>::Instance()->setting()->UploadRecordFrequency, 1);
    AcceptTerms();
    EXPECT_EQ(engine::Preferences::GetString(GameDataConstant::UserAcceptedTNCPPVersionKey), "1");
    ASSERT_TRUE(WaitShown("LoginUI")) << AllLogs();
    EXPECT_FALSE(Shown("LogoUI"));
    EXPECT_EQ(account().IsGuestAccount(), 1);

    Click("GuestButton");
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_FALSE(account().Token().empty());
    EXPECT_EQ(account().IsGuestAccount(), 1);
}

TEST_F(LoginSceneTest, PasswordLoginWithItsMessagesThenGenderAndNickname) {
    StartServer();
    ASSERT_TRUE(server->store().AddAccount("kid", "secret-1"));
    OpenToLoginForm();

    // Blank fields send nothing; a wrong password is told.
    size_t before = Sent();
    LogIn("kid", "");
    EXPECT_TRUE(Shown("IncorrectLoginMessage"));
    EXPECT_EQ(Sent(), before);
    Click("IncorrectLoginMessage");  // harmless
    before = Sent();
    LogIn("kid", "wrong");
    // (Whether the message is still hidden two frames after the click depends on how fast the
    // server answers, so only the outcome is checked.)
    ASSERT_TRUE(WaitShown("IncorrectLoginMessage")) << AllLogs();
    EXPECT_GT(Sent(), before) << "the wrong password was asked";
    EXPECT_TRUE(Shown("LoginUI"));

    // A new account has no gender: the gender-and-nickname form.
    LogIn("kid", "secret-1");
    ASSERT_TRUE(WaitShown("ChooseGenderUI")) << AllLogs();
    EXPECT_FALSE(Shown("LoginUI"));
    EXPECT_EQ(account().IsGuestAccount(), 0);
    EXPECT_FALSE(account().Token().empty());

    before = Sent();
    Click("NextButton");  // no nickname yet
    EXPECT_TRUE(Shown("NicknameError"));
    EXPECT_EQ(engine::GameObject::Find("NicknameError")->GetComponent<engine::Label>()->text,
              engine::Singleton<LanguageManager>::Instance()->GetWord("NICKNAME_CANNOT_BE_BLANK"));
    EXPECT_EQ(Sent(), before);

    Click("FemaleButton");
    LoginManager* m = Manager();
    EXPECT_EQ(m->gender, 1);
    EXPECT_FLOAT_EQ(m->femaleButton->GetComponent<engine::Image>()->color.a, 1.0f);
    EXPECT_FLOAT_EQ(m->maleButton->GetComponent<engine::Image>()->color.a, 0.3f);
    EXPECT_FLOAT_EQ(m->maleButton->GetComponentInChildren<engine::Label>()->color.a, 0.2f);
    Type("NicknameField", "Robo Kid");
    Click("NextButton");
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_EQ(account().DisplayName(), "Robo Kid");
    EXPECT_EQ(account().UserGender(), 1);

    // The next login of that account knows its gender and goes straight on.
    loaded.clear();
    account().SetToken("");
    OpenToLoginForm();
    LogIn("kid", "secret-1");
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_EQ(account().UserGender(), 1);
}

// An account the server keeps out (403) gets the no-access panel, not the wrong-password message,
// and stays on the form; its own button closes the panel.
TEST_F(LoginSceneTest, AnAccountWithoutAccessGetsTheNoAccessPanel) {
    StartServer();
    auto id = server->store().AddAccount("kim", "pw-kim");
    ASSERT_TRUE(id);
    server->store().SetNoAccess(*id, true);
    OpenToLoginForm();
    LogIn("kim", "pw-kim");
    ASSERT_TRUE(WaitShown("NoZudaAccessPanel")) << AllLogs();
    EXPECT_FALSE(Shown("IncorrectLoginMessage"));
    EXPECT_TRUE(account().Token().empty()) << "not logged in";
    EXPECT_TRUE(loaded.empty());
    engine::Transform* close = Manager()->noZudaAccessPanel->transform.Find("Frame/CloseButton");
    ASSERT_NE(close, nullptr);
    engine::Input::Click(close->gameObject());
    engine::Engine::RunFrames(2);
    EXPECT_FALSE(Shown("NoZudaAccessPanel"));
    EXPECT_TRUE(Shown("LoginUI"));

    // Let in again, the same account logs in.
    server->store().SetNoAccess(*id, false);
    LogIn("kim", "pw-kim");
    ASSERT_TRUE(WaitShown("ChooseGenderUI")) << AllLogs();
    EXPECT_FALSE(Shown("NoZudaAccessPanel"));
}

TEST_F(LoginSceneTest, ANewerAppVersionForcedOrOptional) {
    for (bool forced : {true, false}) {
        SCOPED_TRACE(forced ? "forced" : "optional");
        options.latestAppVersion = "99.0.0";
        options.appUrl = "https://store.example/velmora";
        options.forceAppUpdate = forced;
        if (server) StopServer();
        server.reset();
        opened.clear();
        StartServer();
        engine::Preferences::SetString(GameDataConstant::UserAcceptedTNCPPVersionKey, "1");
        Open("Login");
        ASSERT_TRUE(WaitShown("VersionCheckPanel")) << AllLogs();
        EXPECT_EQ(Shown("SkipButton"), !forced);
        Click("UpdateButton");
        EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/velmora"});
        if (forced) {
            // The screen waits for the update; no step follows.
            engine::Engine::RunFrames(30);
            EXPECT_TRUE(Shown("VersionCheckPanel"));
            EXPECT_FALSE(Shown("LoginUI"));
            EXPECT_FALSE(Logged("CheckContentsUpdate"));
        } else {
            Click("SkipButton");
            EXPECT_FALSE(Shown("VersionCheckPanel"));
            ASSERT_TRUE(WaitShown("LoginUI")) << AllLogs();
            EXPECT_TRUE(Logged("CheckContentsUpdate finished. isSuccess : True"));
        }
    }
}

TEST_F(LoginSceneTest, AStoredTokenLiveOrExpiredAndNewTermsFirst) {
    StartServer();
    std::int64_t id = 0;
    const std::string expired = HandedOverToken(&id);
    const std::string live = server->store().IssueToken(id);  // the first stops being live

    // An expired token: the login form, as a guest-to-be.
    TermsAlreadyAccepted();
    account().SetToken(expired);
    Open("Login");
    ASSERT_TRUE(WaitShown("LoginUI")) << AllLogs();
    EXPECT_EQ(account().IsGuestAccount(), 1);
    EXPECT_TRUE(loaded.empty());

    // A live token with terms accepted in an older version: the terms first, then the level map.
    engine::Preferences::SetString(GameDataConstant::UserAcceptedTNCPPVersionKey, "0");
    account().SetToken(live);
    Open("Login");
    ASSERT_TRUE(PumpUntil([] { return TermsPanel() != nullptr; })) << AllLogs();
    EXPECT_TRUE(loaded.empty());
    AcceptTerms();
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_EQ(account().IsGuestAccount(), 0);
    EXPECT_EQ(account().AmsId(), id);
    EXPECT_EQ(engine::Preferences::GetString(GameDataConstant::UserAcceptedTNCPPVersionKey), "1");
}

TEST_F(LoginSceneTest, TheServerDownAtEachStepThenBackResumesWhereItStopped) {
    // The version check.
    PointAtNothing();
    Open("Login");
    ASSERT_TRUE(WaitShown("ErrorMessagePanel")) << AllLogs();
    EXPECT_EQ(Manager()->currentAPIType, LoginManager::APIType::CheckUpdate);
    StartServer();
    Click("RetryButton");
    EXPECT_FALSE(Shown("ErrorMessagePanel"));
    ASSERT_TRUE(PumpUntil([] { return TermsPanel() != nullptr; })) << AllLogs();

    // The token check, after the terms.
    StopServer();
    AcceptTerms();
    ASSERT_TRUE(WaitShown("ErrorMessagePanel")) << AllLogs();
    EXPECT_EQ(Manager()->currentAPIType, LoginManager::APIType::VerifyToken);
    StartServer();
    Click("RetryButton");
    ASSERT_TRUE(WaitShown("LoginUI")) << AllLogs();
    EXPECT_EQ(TermsPanel(), nullptr);  // the terms are not asked again

    // The login.
    ASSERT_TRUE(server->store().AddAccount("kid", "secret-1"));
    StopServer();
    LogIn("kid", "secret-1");
    ASSERT_TRUE(WaitShown("ErrorMessagePanel")) << AllLogs();
    EXPECT_EQ(Manager()->currentAPIType, LoginManager::APIType::Login);
    StartServer();
    Click("RetryButton");
    ASSERT_TRUE(WaitShown("ChooseGenderUI")) << AllLogs();

    // The gender and nickname.
    StopServer();
    Type("NicknameField", "Robo");
    Click("NextButton");
    ASSERT_TRUE(WaitShown("ErrorMessagePanel")) << AllLogs();
    EXPECT_EQ(Manager()->currentAPIType, LoginManager::APIType::ConfirmGenderAndNickname);
    StartServer();
    Click("RetryButton");
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_EQ(account().DisplayName(), "Robo");
}

TEST_F(LoginSceneTest, AFailedContentUpdateShowsTheErrorPanelAndItsRetryChecksTheVersionAgain) {
    options.publicBaseUrl = "http://127.0.0.1:9/";  // the packages are where nothing answers
    StartServer();
    Open("Login");
    ASSERT_TRUE(WaitShown("ErrorMessagePanel")) << AllLogs();
    EXPECT_TRUE(Logged("CheckContentsUpdate finished. isSuccess : False"));
    options.publicBaseUrl.clear();
    StartServer();
    Click("RetryButton");
    ASSERT_TRUE(PumpUntil([] { return TermsPanel() != nullptr; })) << AllLogs();
}

TEST_F(LoginSceneTest, ADeepLinkOnTheConfigurationScreenIsUsedByTheTokenCheck) {
    StartServer();
    TermsAlreadyAccepted();
    std::int64_t id = 0;
    const std::string token = HandedOverToken(&id);
    engine::SceneManager::RegisterScene("GameConfig", [] {});
    Open("GameConfig");
    auto* port = engine::Singleton<AppCallAppLoginPort>::Instance();
    port->onDeeplink("https://elsewhere/?token=x");  // not ours: ignored
    EXPECT_TRUE(GameDataCtx::ZUDAAppCallAppToken.empty());
    port->onDeeplink(AppCallAppLoginPort::DEEPLINK_PREFIX_STR + token);
    EXPECT_EQ(GameDataCtx::ZUDAAppCallAppToken, token);
    engine::Engine::RunFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "GameConfig");  // nothing more there

    Open("Login");
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_TRUE(GameDataCtx::ZUDAAppCallAppToken.empty());
    EXPECT_EQ(account().UserId(), id);
    EXPECT_NE(account().Token(), token);  // this device has a token of its own
    EXPECT_EQ(AllLogs().find(token), std::string::npos);
}

TEST_F(LoginSceneTest, ADeepLinkWithAnotherAccountStoredAsksFirst) {
    StartServer();
    TermsAlreadyAccepted();
    std::int64_t first = 0, second = 0;
    account().SetToken(HandedOverToken(&first));
    auto* port = engine::Singleton<AppCallAppLoginPort>::Instance();

    // Declined: the stored account goes on.
    GameDataCtx::ZUDAAppCallAppToken = HandedOverToken();
    Open("Login");
    ASSERT_TRUE(PumpUntil([] { return SwitchQuestion() != nullptr; })) << AllLogs();
    Answer(SwitchQuestion(), 1);
    EXPECT_TRUE(GameDataCtx::ZUDAAppCallAppToken.empty());
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_EQ(account().AmsId(), first);

    // Confirmed in another scene: logged out, back on the login screen with the new account.
    const std::string token = HandedOverToken(&second);
    port->onDeeplink(AppCallAppLoginPort::DEEPLINK_PREFIX_STR + token);
    ASSERT_NE(SwitchQuestion(), nullptr);
    Answer(SwitchQuestion(), 0);
    ASSERT_TRUE(PumpUntil([] { return engine::SceneManager::GetActiveScene().name == "Login"; })) << AllLogs();
    loaded.clear();
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_EQ(account().UserId(), second);
    EXPECT_EQ(AllLogs().find(token), std::string::npos);
}

TEST_F(LoginSceneTest, ADeepLinkOnTheLoginFormLogsInAtOnceAndABadTokenLeavesTheForm) {
    StartServer();
    OpenToLoginForm();
    auto* port = engine::Singleton<AppCallAppLoginPort>::Instance();
    port->onDeeplink(AppCallAppLoginPort::DEEPLINK_PREFIX_STR + "not-a-live-token");
    ASSERT_TRUE(PumpUntil([] { return Logged("ZUDA token login unsuccessful"); })) << AllLogs();
    EXPECT_TRUE(Shown("LoginUI"));
    EXPECT_TRUE(loaded.empty());

    std::int64_t id = 0;
    port->onDeeplink(AppCallAppLoginPort::DEEPLINK_PREFIX_STR + HandedOverToken(&id));
    ASSERT_TRUE(WaitLoaded("LevelMap")) << AllLogs();
    EXPECT_EQ(account().UserId(), id);
}

}  // namespace

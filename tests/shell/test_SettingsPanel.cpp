// The settings panel of the map screens, built as the screens build it and driven by clicks.

#include "ShellFixture.h"

#include "config/GameDataConstant.h"
#include "config/GameManager.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/UIGeometry.h"
#include "engine/UISelectable.h"
#include "model/GameDataCtx.h"
#include "platform/UrlOpener.h"
#include "scenes/SettingsPanelBuilder.h"
#include "scenes/ShellTemplates.h"
#include "shell/AudioManager.h"
#include "shell/BackgroundSoundManager.h"
#include "shell/LoadingOverlay.h"
#include "shell/ReadAloud.h"
#include "shell/SettingsPanel.h"
#include "shell/SettingsPanelLanguageManager.h"
#include "shell/SoundManager.h"
#include "shell/TNCPanelManager.h"
#include "shell/WordKeys.h"
#include "telemetry/PLLogManager.h"

#include <memory>

using shelltest::LogsContaining;

namespace {

// An account whose answers the case sets.
class TestAccount : public SettingsPanelAccount {
public:
    bool guest = true;
    std::string name = "Mia";
    int gender = 0;
    // The panel reads this in the Learning Center edition: at 0 the settings button opens nothing,
    // at 1 it does.
    int lcTutorialState = 0;
    int logoutError = SettingsPanelAccount::kErrorNone;  // what the server's logout ends with; none = success
    // Setting this to false while logoutError is kErrorNone makes Logout fail with kErrorNone
    // itself, a failure that carries no error code.
    bool logoutAnswers = true;
    int logouts = 0, forcedLogouts = 0;

    bool IsGuest() const override { return guest; }
    std::string DisplayName() const override { return name; }
    int UserGender() const override { return gender; }
    int LearningCenterTutorialState() const override { return lcTutorialState; }
    // Calls exactly one of the two callbacks, and does so before returning, so a test can check
    // the result without waiting for an answer. Success needs both kErrorNone and logoutAnswers;
    // every other combination reports logoutError as the failure.
    void Logout(std::function<void()> onSuccess, std::function<void(int)> onFailure) override {
        ++logouts;
        if (logoutError == SettingsPanelAccount::kErrorNone && logoutAnswers) onSuccess();
        else onFailure(logoutError);
    }
    // Only counts. A rise in forcedLogouts without a matching success from Logout shows that the
    // panel left by the forced way.
    void ForceLogout() override { ++forcedLogouts; }
};

// Builds the panel through SettingsPanelBuilder and records what leaves it: scene loads, web
// addresses and language reloads. Tests change the shared account, press buttons by object name,
// then read the panel, the stored preferences and the logged events.
class SettingsPanelTest : public ShellTest {
protected:
    // Shared with the built panel, so a field changed here after Build is what the panel sees the
    // next time it asks.
    std::shared_ptr<TestAccount> account = std::make_shared<TestAccount>();
    // Replaced as a whole by each Build, so a reference taken from panel() must not be kept across
    // a rebuild.
    SettingsPanelScene scene;
    int reloads = 0;
    std::vector<std::string> loaded;
    std::vector<std::string> opened;  // web addresses handed to the browser

    void SetUp() override {
        ShellTest::SetUp();
        // Edition and language are settled before Build, and the tests rely on this start: English
        // is the marked language and a logout goes to Login.
        Edition(GameConfigEnum::GameMode::ZUDA);
        GameSetting::SetLanguage(LangType::English);
        // The first screens of the three editions are replaced by recorders, so a logout leaves a
        // name in loaded instead of building a real screen. The lambda copies the pointer, which
        // stays valid because it points to a string literal.
        for (const char* name : {"Login", "VerifyAppData", "VerifyAppData_RYX"})
            engine::SceneManager::RegisterScene(name, [this, name] { loaded.push_back(name); });
        // The recorder holds this fixture's address, which is why TearDown has to take it out
        // again before the fixture is gone.
        platform::UrlOpener::SetRecorder([this](const std::string& url) { opened.push_back(url); });
        ShellTemplates::RegisterAll();
        Manager();
        // The switches start before the music, because starting them writes the value 1 for a
        // switch that is absent from the preferences, and the music obeys that switch.
        engine::Singleton<SoundManager>::Instance()->StartSoundManager();
        engine::Singleton<BackgroundSoundManager>::Instance()->StartBackgroundSoundManager();
        Build();
    }
    void TearDown() override {
        platform::UrlOpener::SetRecorder(nullptr);
        ShellTest::TearDown();
    }
    // Besides SetUp, the logout test calls this after each scene load, because the load replaces
    // the panel. The closing frame lets the new objects settle before the first click.
    void Build() {
        SettingsPanelBuilder::Options options;
        options.account = account;
        options.onLanguageChanged = [this] { ++reloads; };
        scene = SettingsPanelBuilder::Build(options);
        engine::Engine::Frame();
    }
    SettingsPanel& panel() const { return *scene.panel; }
    static engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }
    // Clicks and then runs one frame, so callers see the state after the click was handled. The
    // ASSERT leaves only this function: when the object is missing the test is marked failed but
    // goes on with its next line.
    static void Tap(const std::string& name) {
        engine::GameObject* g = Find(name);
        ASSERT_NE(g, nullptr) << name << " is not on the screen";
        engine::Input::Click(g);
        engine::Engine::Frame();
    }
    void Open() { Tap("SettingsButton"); }
    // False both for an object that Find does not return and for one hidden by itself or by a
    // parent. A negative check therefore does not tell the two apart.
    static bool Shown(const std::string& name) {
        engine::GameObject* g = engine::GameObject::Find(name);
        return g && g->activeInHierarchy();
    }
    // Flattens each logged event into one string, the name followed by " key=value" for each
    // parameter. An event tap_settings_music with on_off set to off becomes "tap_settings_music
    // on_off=off", so tests can compare whole events in the order they were logged.
    static std::vector<std::string> Trackers() {
        std::vector<std::string> names;
        for (const auto& e : engine::Singleton<PLLogManager>::Instance()->loggedEvents()) {
            std::string n = e.name;
            for (const auto& [k, v] : e.parameters) n += " " + k + "=" + v;
            names.push_back(n);
        }
        return names;
    }
    static engine::AudioSource& Music() { return *engine::Singleton<BackgroundSoundManager>::Instance()->audioSource; }
};

// Three accounts go through the same panel without a rebuild, so the name, avatar and logout
// button have to be refreshed at each opening. A guest gets the prefix "Guest_", and a "~" in a
// name becomes a line break.
TEST_F(SettingsPanelTest, OpeningShowsTheAccountAndTheStoredSwitches) {
    struct Case {
        bool guest;
        int gender;
        std::string name;
        std::string shown;
        std::string avatar;
    } cases[] = {
        {true, 0, "Mia", "Guest_Mia", "UI/AvatarBoy"},
        {false, 1, "Mia~Lee", "Mia\nLee", "UI/AvatarGirl"},
        {false, 0, "Leo", "Leo", "UI/AvatarBoy"},
    };
    for (const Case& c : cases) {
        // The account is changed while the panel is closed, because the opening that follows is
        // what reads it.
        account->guest = c.guest;
        account->gender = c.gender;
        account->name = c.name;
        Open();
        ASSERT_TRUE(panel().IsOpen());
        EXPECT_EQ(panel().usernameText->text, c.shown);
        EXPECT_EQ(panel().avatarImage->sprite, c.avatar);
        EXPECT_EQ(Shown("LogoutButton"), !c.guest) << "a guest has no logout";
        EXPECT_TRUE(Shown("MusicOnButton") && Shown("SoundOnButton"));
        EXPECT_FALSE(Shown("MusicOffButton") || Shown("SoundOffButton"));
        Tap("SettingsCloseButton");
        EXPECT_FALSE(panel().IsOpen());
    }
    EXPECT_EQ(panel().languageText->text, "English");
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // check. What follows the space after the version is left open and printed on failure.
    EXPECT_EQ(panel().serverText->text.rfind("v" + engine::Application::version() + ".2 ", 0), 0u)
        << panel().serverText->text;
    // One such line for each of the three openings, each reporting the music switch as on.
    EXPECT_EQ(LogsContaining("use music? ::: 1").size(), 3u);
    EXPECT_EQ(Trackers().front(), "tap_settings_open");
    EXPECT_EQ(Trackers()[1], "tap_settings_close");
}

// Follows the music switch through the button, the stored preference, the player and the log. The
// preference alone would not do: the player must stop at once, stay silent when asked to play, and
// come back when the switch is turned on.
TEST_F(SettingsPanelTest, MusicOffStopsTheMusicAndStaysOffUntilSwitchedOn) {
    ASSERT_TRUE(Music().isPlaying());
    Open();
    Tap("MusicOnButton");  // the switch shows "on": pressing it turns the music off
    // The fallback of -1 keeps a missing entry apart from a stored 0.
    EXPECT_EQ(engine::Preferences::GetInt("useMusic", -1), 0);
    EXPECT_FALSE(Music().isPlaying());
    EXPECT_FALSE(Music().enabled()) << "the player follows the switch every frame";
    EXPECT_TRUE(Shown("MusicOffButton"));
    EXPECT_FALSE(Shown("MusicOnButton"));
    // A scene change does not bring it back; closing and opening shows it off.
    engine::Singleton<BackgroundSoundManager>::Instance()->PlayBackgroundMusic();
    EXPECT_FALSE(Music().isPlaying());
    Tap("SettingsCloseButton");
    Open();
    EXPECT_TRUE(Shown("MusicOffButton"));

    Tap("MusicOffButton");
    EXPECT_EQ(engine::Preferences::GetInt("useMusic", -1), 1);
    EXPECT_TRUE(Music().isPlaying());
    EXPECT_TRUE(Music().enabled());
    // Index 0 is the opening of the panel, so index 1 is the first press of the switch. The logged
    // value is the new state, not the caption that was pressed.
    EXPECT_EQ(Trackers()[1], "tap_settings_music on_off=off");
    EXPECT_EQ(Trackers().back(), "tap_settings_music on_off=on");
}

// TurnSoundOff sets a state and does not toggle it. A toggle would pass the first press but turn
// the sound on again at the second call.
TEST_F(SettingsPanelTest, SoundOffSilencesTheEffectsAndAskingTwiceDoesNotFlipItBack) {
    auto* effects = engine::Singleton<AudioManager>::Instance();
    Open();
    Tap("SoundOnButton");
    EXPECT_EQ(engine::Preferences::GetInt("useSound", -1), 0);
    effects->PlayClickCommand();
    // The record of played clips stays empty, so the effect was dropped before it reached the
    // audio source.
    EXPECT_TRUE(effects->audioSFX->playedClips().empty());
    // The handler of the switch that is already off, called again, keeps it off.
    panel().TurnSoundOff();
    EXPECT_EQ(engine::Preferences::GetInt("useSound", -1), 0);
    Tap("SoundOffButton");
    EXPECT_EQ(engine::Preferences::GetInt("useSound", -1), 1);
    effects->PlayClickCommand();
    // Exactly one clip: the effect asked for while the sound was off was not held back and played
    // later.
    EXPECT_EQ(effects->audioSFX->playedClips(), std::vector<std::string>{"SFX04"});
}

// Read-aloud starts off, unlike music and sound, so here the "off" button is the visible one at
// first.
TEST_F(SettingsPanelTest, ReadAloudIsOffUntilSwitchedOnAndTheSwitchIsStored) {
    Open();
    EXPECT_TRUE(Shown("ReadAloudOffButton"));
    EXPECT_FALSE(Shown("ReadAloudOnButton"));
    EXPECT_EQ(Find("ReadAloudText")->GetComponent<engine::Label>()->text, "Read aloud");
    // Taken after the first opening. The close and the reopening add two events, so the final
    // count of tracked + 2 proves that the two presses of the switch logged nothing.
    const size_t tracked = Trackers().size();
    Tap("ReadAloudOffButton");  // the switch shows "off": pressing it turns read-aloud on
    EXPECT_TRUE(ReadAloud::IsOn());
    EXPECT_EQ(engine::Preferences::GetInt(ReadAloud::SwitchKey, -1), 1);
    EXPECT_TRUE(Shown("ReadAloudOnButton"));
    Tap("SettingsCloseButton");
    Open();
    EXPECT_TRUE(Shown("ReadAloudOnButton")) << "shown as stored when the panel opens again";
    EXPECT_FALSE(Shown("ReadAloudOffButton"));
    Tap("ReadAloudOnButton");
    EXPECT_FALSE(ReadAloud::IsOn());
    EXPECT_EQ(engine::Preferences::GetInt(ReadAloud::SwitchKey, -1), 0);
    EXPECT_EQ(Trackers().size(), tracked + 2) << "only the panel's close and open are tracked, as before";

    // Thai is set through the LanguageManager and not through the panel's list, which does not
    // offer it. The label has to follow all the same.
    engine::Singleton<LanguageManager>::Instance()->SetLang(LangType::Thai);
    engine::Engine::Frame();
    EXPECT_EQ(Find("ReadAloudText")->GetComponent<engine::Label>()->text, "อ่านออกเสียง");
}

// A choice in the list must reach the language manager, the stored setting, the reload callback,
// the fonts and the log, all without closing the panel.
TEST_F(SettingsPanelTest, TheLanguageListOffersTheSupportedLanguagesAndSwitchesLive) {
    Open();
    Tap("LanguageButton");
    ASSERT_TRUE(Shown("LanguageListPanel"));
    EXPECT_TRUE(panel().animator->GetBool(SettingsPanel::OpenLanguageFlag));
    for (const char* code : {"en", "tc", "sc"}) EXPECT_TRUE(Shown(std::string("LanguageButton_") + code)) << code;
    // Spanish and Thai have texts and can be set in code, as other tests here do, but the list
    // must not offer them.
    for (const char* code : {"es", "th"}) EXPECT_FALSE(Shown(std::string("LanguageButton_") + code)) << code;
    // The same pointer is used again after the switch, so the list has to update its buttons in
    // place; rebuilding them would leave this pointer dangling.
    auto* english = Find("LanguageButton_en")->GetComponent<engine::Button>();
    EXPECT_FALSE(english->interactable) << "the current language is marked";

    Tap("LanguageButton_sc");
    EXPECT_EQ(Manager()->Lang(), LangType::SimplifiedChinese);
    EXPECT_EQ(engine::Preferences::GetInt("SETTING_LANG", -1), static_cast<int>(LangType::SimplifiedChinese));
    EXPECT_EQ(reloads, 1) << "the screen reloads its lists";
    EXPECT_EQ(panel().languageText->text, "简体中文");
    EXPECT_EQ(panel().languageText->font, "Font/NotoSansSC-Regular");
    EXPECT_TRUE(english->interactable);
    EXPECT_FALSE(Find("LanguageButton_sc")->GetComponent<engine::Button>()->interactable);
    // Searched below SettingsMainPanel, so a label named TitleText on another page cannot be taken
    // by mistake.
    auto* title = Find("SettingsMainPanel")->transform.Find("TitleText")->gameObject()->GetComponent<engine::Label>();
    EXPECT_EQ(title->text, Manager()->GetWord(LangType::SimplifiedChinese, WordKeys::Settings));
    EXPECT_EQ(title->font, "Font/NotoSansSC-Regular");

    Tap("LanguageListCloseButton");
    EXPECT_FALSE(Shown("LanguageListPanel"));
    EXPECT_EQ(panel().animator->playedStates().back(), SettingsPanel::LanguageListCloseState);
    auto trackers = Trackers();
    // The log uses the tag "zh-CN" for the language whose button name ends in "sc"; the two codes
    // are separate and must not be mixed.
    EXPECT_NE(std::find(trackers.begin(), trackers.end(), "tap_settings_select_language language=zh-CN"), trackers.end());
}

// Keys() and localizedLabels are parallel lists: label i shows the word of key i. A label added to
// one without the other fails the size check, and a swapped order fails the text check.
TEST_F(SettingsPanelTest, EveryFixedLabelFollowsEachOfTheFiveLanguages) {
    Open();
    auto* localizer = scene.canvas->GetComponent<SettingsPanelLanguageManager>();
    ASSERT_NE(localizer, nullptr);
    const auto keys = SettingsPanelLanguageManager::Keys();
    // Fatal on purpose, because the loop below indexes localizedLabels by positions of keys.
    ASSERT_EQ(localizer->localizedLabels.size(), keys.size());
    // English comes last because SetUp starts in it; this way each of the five calls is a real
    // change of language.
    for (LangType lang : {LangType::TraditionalChinese, LangType::Spanish, LangType::Thai, LangType::SimplifiedChinese,
                          LangType::English}) {
        Manager()->SetLang(lang);
        for (size_t i = 0; i < keys.size(); ++i) {
            const engine::Label* label = localizer->localizedLabels[i].get();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text, Manager()->GetWord(lang, keys[i])) << keys[i] << " in " << LangTypeName(lang);
            EXPECT_EQ(label->font, LanguageManager::GetFontResource(lang));
        }
        // The caption inside a switch button is reached through its own path and compared with the
        // word for On, apart from the indexed labels.
        auto* on = Find("MusicOnButton")->transform.Find("Text")->gameObject()->GetComponent<engine::Label>();
        EXPECT_EQ(on->text, Manager()->GetWord(lang, WordKeys::On)) << LangTypeName(lang);
    }
}

// Checks geometry on the screen, at a wide and at a narrower size: each part lies inside the frame
// and no two parts overlap.
TEST_F(SettingsPanelTest, TheMainPageRowsAndButtonsLieApartAtEverySize) {
    account->guest = false;  // with the logout button
    // Only parts visible with the default switches are listed: music and sound show their "on"
    // buttons, read-aloud its "off" button. A changed default would fail the active check below.
    const char* const parts[] = {"TitleText",       "AvatarImage",  "UsernameText",  "MusicText",
                                 "MusicOnButton",   "SoundText",    "SoundOnButton", "LanguageTitleText",
                                 "LanguageButton",  "ReadAloudText", "ReadAloudOffButton", "HelpButton",
                                 "AboutUsButton",   "TNCButton",    "LogoutButton",  "ServerText",
                                 "SettingsCloseButton"};
    for (auto [w, h] : {std::pair{1280, 720}, {800, 600}}) {
        // The size is set before the panel opens, so the frame run by Open lays it out for this
        // size.
        engine::Screen::SetSize(w, h);
        Open();
        engine::GameObject* frame = Find("SettingsFrame");
        ASSERT_NE(frame, nullptr);
        const engine::Rect inside = *engine::UI::ScreenRect(frame);
        std::vector<std::pair<std::string, engine::Rect>> boxes;
        for (const char* name : parts) {
            // Some parts hang directly under the frame and others under the main page, so both
            // paths are tried before the part counts as missing.
            engine::Transform* t = frame->transform.Find(name);
            if (!t) t = frame->transform.Find(std::string("SettingsMainPanel/") + name);
            ASSERT_NE(t, nullptr) << name;
            ASSERT_TRUE(t->gameObject()->activeInHierarchy()) << name;
            boxes.emplace_back(name, *engine::UI::ScreenRect(t->gameObject()));
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            const engine::Rect& a = boxes[i].second;
            EXPECT_TRUE(a.xMin() >= inside.xMin() && a.xMax() <= inside.xMax() && a.yMin() >= inside.yMin() &&
                        a.yMax() <= inside.yMax())
                << boxes[i].first << " leaves the frame at " << w << "x" << h;
            // Starting at i + 1 compares each pair once: 17 parts give 17 * 16 / 2 = 136 pairs.
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const engine::Rect& b = boxes[j].second;
                // The strict comparisons let edges meet. A box from x 0 to 100 beside one from 100
                // to 200 gives 100 < 100, which is false, so they do not overlap.
                const bool overlap = a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
                EXPECT_FALSE(overlap) << boxes[i].first << " touches " << boxes[j].first << " at " << w << "x" << h;
            }
        }
        Tap("SettingsCloseButton");
    }
    // The size belongs to engine::Screen and not to this fixture, so it is put back for the tests
    // that follow.
    engine::Screen::Reset();
}

// Walks from the main page to help, about us and the terms and back. Each way back must restore
// the main page, since the next step presses a button on it.
TEST_F(SettingsPanelTest, PagesSwitchAndComeBackToTheMainPage) {
    Open();
    Tap("HelpButton");
    EXPECT_TRUE(Shown("SettingsHelpPanel"));
    EXPECT_FALSE(Shown("SettingsMainPanel"));
    EXPECT_EQ(panel().animator->playedStates().back(), SettingsPanel::HideMainState);
    Tap("HelpBackButton");
    EXPECT_TRUE(Shown("SettingsMainPanel"));
    EXPECT_EQ(panel().animator->playedStates().back(), SettingsPanel::ShowMainState);

    // About us: the web page of the language, after the grown-up's confirmation.
    Tap("AboutUsButton");
    ASSERT_TRUE(Shown("SettingsOpenURLPanel"));
    // Confirming opens the address but leaves the page up, so the cancel button is still there to
    // be pressed afterwards.
    Tap("AboutUsConfirmButton");
    Tap("AboutUsCancelButton");
    EXPECT_TRUE(Shown("SettingsMainPanel"));
    Manager()->SetLang(LangType::TraditionalChinese);
    Tap("AboutUsButton");
    Tap("AboutUsConfirmButton");
    // The first confirmation was made in English and the second in Traditional Chinese, so the two
    // addresses must differ and come in this order.
    EXPECT_EQ(opened,
              (std::vector<std::string>{GameDataConstant::AboutUsUrl_EN(), GameDataConstant::AboutUsUrl_ZH()}));
    Tap("AboutUsCancelButton");

    // Terms: the free terms panel over the settings, back on the main page when it closes.
    Tap("TNCButton");
    // The settings' dimmed background is hidden while the terms panel is up and returns only with
    // the close below.
    EXPECT_FALSE(Shown("SettingsPanelDimBG"));
    TNCPanelManager* terms = GameManager::GetTNCPanelManager();
    ASSERT_NE(terms, nullptr);
    ASSERT_TRUE(terms->view->wholePanelObject->activeInHierarchy());
    engine::Input::Click(terms->view->closeBtn->gameObject());
    engine::Engine::Frame();
    EXPECT_TRUE(Shown("SettingsMainPanel"));
    EXPECT_TRUE(Shown("SettingsPanelDimBG"));

    auto trackers = Trackers();
    for (const char* t : {"tap_settings_about_us", "tap_settings_about_us_confirm", "tap_settings_about_us_cancel",
                          "tap_settings_tnp"})
        EXPECT_NE(std::find(trackers.begin(), trackers.end(), t), trackers.end()) << t;
}

// Each edition has its own first screen. Every round cancels once before confirming, so the final
// count of 3 also proves that opening the logout page and cancelling do not log out.
TEST_F(SettingsPanelTest, LogoutGoesToTheEditionsFirstScreen) {
    struct Case {
        GameConfigEnum::GameMode mode;
        const char* scene;
    } cases[] = {{GameConfigEnum::GameMode::ZUDA, "Login"},
                 {GameConfigEnum::GameMode::LearningCenter, "VerifyAppData"},
                 {GameConfigEnum::GameMode::Kestrin, "VerifyAppData_RYX"}};
    account->guest = false;
    // Without this the Learning Center round could not open the panel at all.
    account->lcTutorialState = 1;
    for (const Case& c : cases) {
        Edition(c.mode);
        loaded.clear();
        // Set to true anew in every round, so finding it false afterwards shows that the Learning
        // Center logout cleared it.
        GameDataCtx::IsLevelMapDefaultShowLoginPanel = true;
        panel().OpenSettingsPanel();
        Tap("LogoutButton");
        ASSERT_TRUE(Shown("SettingsLogoutPanel"));
        Tap("LogoutCancelButton");
        EXPECT_TRUE(Shown("SettingsMainPanel"));
        Tap("LogoutButton");
        Tap("LogoutConfirmButton");
        EXPECT_EQ(loaded, std::vector<std::string>{c.scene});
        if (c.mode == GameConfigEnum::GameMode::LearningCenter) {
            EXPECT_FALSE(GameDataCtx::IsLevelMapDefaultShowLoginPanel);
        }
        // Building again is right only if a scene was loaded, so the round stops here when none
        // was.
        ASSERT_FALSE(loaded.empty()) << "the scene load replaced the panel";
        Build();
    }
    EXPECT_EQ(account->logouts, 3);
}

// Any of the codes 0, 1 and 999 brings up the popup; kErrorNone and kErrorOtherDeviceLoggedIn do
// not. In all five cases the loading overlay must be gone and no scene loaded.
TEST_F(SettingsPanelTest, AFailedLogoutOffersTheForcedOneUnlessTheAccountHandlesIt) {
    struct Case {
        int error;
        bool offered;
    } cases[] = {{0, true}, {999, true}, {1, true}, {SettingsPanelAccount::kErrorNone, false},
                 {SettingsPanelAccount::kErrorOtherDeviceLoggedIn, false}};
    account->guest = false;
    // Needed for the kErrorNone case: with the answer switched on, Logout would succeed there and
    // load a scene.
    account->logoutAnswers = false;
    for (const Case& c : cases) {
        account->logoutError = c.error;
        panel().LogoutButton();
        engine::Engine::Frame();
        EXPECT_FALSE(LoadingOverlay::IsShown()) << c.error;
        engine::GameObject* popup = Find("LCGeneralPopupCanvas(Clone)");
        EXPECT_EQ(popup != nullptr, c.offered) << c.error;
        // The popup is looked up by name, so one left over from this round would be found in the
        // next and hide a missing or unwanted popup.
        if (popup) engine::GameObject::Destroy(popup);
        engine::Engine::Frame();
    }
    EXPECT_TRUE(loaded.empty());

    // Back closes the popup; the other button logs out without the server and leaves.
    account->logoutError = 0;
    panel().LogoutButton();
    engine::Engine::Frame();
    // The order matters: index 0 is the button that goes back, index 1 the one that forces the
    // logout.
    auto buttons = Find("LCGeneralPopupCanvas(Clone)")->GetComponentsInChildren<engine::Button>();
    ASSERT_EQ(buttons.size(), 2u);
    engine::Input::Click(buttons[0]->gameObject());
    // The popup is given a few frames to go away before its absence is checked.
    for (int i = 0; i < 3; ++i) engine::Engine::Frame();
    EXPECT_EQ(Find("LCGeneralPopupCanvas(Clone)"), nullptr);
    EXPECT_EQ(account->forcedLogouts, 0);
    panel().LogoutButton();
    engine::Engine::Frame();
    // Fetched again, because the earlier pointers belonged to the popup that was closed.
    buttons = Find("LCGeneralPopupCanvas(Clone)")->GetComponentsInChildren<engine::Button>();
    engine::Input::Click(buttons[1]->gameObject());
    engine::Engine::Frame();
    EXPECT_EQ(account->forcedLogouts, 1);
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});
}

// Two conditions must hold together: the tutorial state is no longer 0 and the tutorial hand is
// not showing. The three taps try each one failing and then both met.
TEST_F(SettingsPanelTest, TheLearningCentreOpensItOnlyAfterItsIntroduction) {
    Edition(GameConfigEnum::GameMode::LearningCenter);
    bool handUp = false;
    // Captures handUp by reference, so changing the local variable changes what the panel is told
    // at the next tap.
    panel().isTutorialHandShowing = [&handUp] { return handUp; };
    account->lcTutorialState = 0;
    Open();
    EXPECT_FALSE(panel().IsOpen());
    account->lcTutorialState = 1;
    handUp = true;
    Open();
    EXPECT_FALSE(panel().IsOpen());
    handUp = false;
    Open();
    EXPECT_TRUE(panel().IsOpen());
    // Three taps but one event: a refused opening is not tracked.
    EXPECT_EQ(Trackers(), std::vector<std::string>{"tap_settings_open"});
}

}  // namespace

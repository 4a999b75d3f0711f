/*
 * Runs the settings window: its pages, the music, sound and read-aloud switches, the language
 * list, the logout and the links to the terms and the web page. Button handlers mostly record the
 * tap, change the setting in the class that owns it and then update the objects on screen;
 * RefreshDisplay rebuilds the whole display from those stored settings. One page shows at a time,
 * through ShowPage or SwitchToMainPanel. Logging out is asynchronous and ends either in a scene
 * change or in an offer to leave by force.
 */
#include "shell/SettingsPanel.h"

#include "shell/ReadAloud.h"

#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "config/GameManager.h"
#include "engine/Application.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "platform/UrlOpener.h"
#include "shell/AlertPopupFactory.h"
#include "shell/BackgroundSoundManager.h"
#include "shell/LanguageManager.h"
#include "shell/LoadingOverlay.h"
#include "shell/SoundManager.h"
#include "shell/TNCPanelManager.h"
#include "shell/WordKeys.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"

#include <algorithm>

namespace {

MicroBehaviourManager* Behaviour() { return engine::Singleton<MicroBehaviourManager>::Instance(); }

// Tracking is optional: without a log manager the event is dropped and the button still works.
void Track(const std::string& event) {
    if (auto* tracker = engine::Singleton<PLLogManager>::Instance()) tracker->LogEvent(event);
}

void Track(const std::string& event, const std::string& name, const std::string& value) {
    if (auto* tracker = engine::Singleton<PLLogManager>::Instance()) tracker->LogEvent(event, name, value);
}

void Show(const engine::Ref<engine::GameObject>& g, bool active) {
    if (g) g->SetActive(active);
}

bool IsChinese(LangType lang) { return lang == LangType::SimplifiedChinese || lang == LangType::TraditionalChinese; }

}  // namespace

// Each name is in its own script, whatever the interface language is. Portuguese has no case and
// shows as "English".
std::string SettingsPanel::LanguageOwnName(LangType lang) {
    switch (lang) {
        case LangType::TraditionalChinese: return "繁體中文";
        case LangType::SimplifiedChinese: return "简体中文";
        case LangType::Spanish: return "Español";
        case LangType::Thai: return "ภาษาไทย";
        default: return "English";
    }
}

std::string SettingsPanel::ServerLine() {
    return "v" + engine::Application::version() + "." + "2" + " " + GameDataConstant::APIBaseURL();
}

// A reference field added to the panel needs an entry here too, or it is not passed through the
// clone map.
void SettingsPanel::RemapReferences(const engine::CloneMap& map) {
    for (auto* r : {&panel, &settingsMainPanel, &settingsHelpPanel, &settingslogoutPanel, &settingsOpenURLPanel,
                    &languageListPanel, &languageButtonContainer, &settingsPanelDimBG, &musicOnButton, &musicOffButton,
                    &soundOnButton, &soundOffButton, &readAloudOnButton, &readAloudOffButton, &logoutButton})
        map.Remap(*r);
    map.Remap(animator);
    map.Remap(avatarImage);
    map.Remap(usernameText);
    map.Remap(languageText);
    map.Remap(serverText);
    for (auto& b : languageButtonList) map.Remap(b);
}

void SettingsPanel::Start() {
    if (serverText) serverText->text = ServerLine();
    const std::vector<LangType> supported = LanguageManager::GetSupportedLangType();
    for (auto& button : languageButtonList) {
        if (!button) continue;
        const bool offered = std::find(supported.begin(), supported.end(), button->langType) != supported.end();
        button->gameObject()->SetActive(offered);
        // Only an empty reference is filled, so a button that was already given a panel keeps it.
        if (!button->settingsPanel) button->settingsPanel = engine::Ref<engine::Component>(this);
    }
}

bool SettingsPanel::IsOpen() const { return panel && panel->activeSelf(); }

void SettingsPanel::RefreshDisplay() {
    // No account counts as a guest: the name is then just the prefix, the picture is the boy's and
    // the logout button is hidden.
    const bool guest = !account || account->IsGuest();
    if (avatarImage) avatarImage->sprite = account && account->UserGender() != 0 ? girlAvatar : boyAvatar;
    if (usernameText) {
        const std::string name = account ? account->DisplayName() : std::string();
        usernameText->text = LanguageManager::AddLineBreakFromString(guest ? GuestDisplayNamePrefix + name : name);
    }
    const bool music = SoundManager::IsMusicOn(), sound = SoundManager::IsSoundOn();
    QVLOG_Normal("use music? ::: " + std::to_string(music ? 1 : 0), Log::Category::Sound);
    QVLOG_Normal("use sound? ::: " + std::to_string(sound ? 1 : 0), Log::Category::Sound);
    // Each switch is a pair of objects with opposite visibility, so exactly one of the two is
    // active after a refresh.
    Show(musicOnButton, music);
    Show(musicOffButton, !music);
    Show(soundOnButton, sound);
    Show(soundOffButton, !sound);
    Show(readAloudOnButton, ReadAloud::IsOn());
    Show(readAloudOffButton, !ReadAloud::IsOn());
    RefreshLanguageText();
    const LangType current = engine::Singleton<LanguageManager>::Instance()->Lang();
    // The mark follows the stored language, which restores it after ChangeLanguage has cleared
    // every button.
    for (auto& button : languageButtonList)
        if (button) button->SetAsSelected(button->langType == current);
    Show(logoutButton, !guest);
}

// Text and font change together, because the name is written in the language's own script and has
// to be drawn with that language's font.
void SettingsPanel::RefreshLanguageText() {
    if (!languageText) return;
    const LangType lang = engine::Singleton<LanguageManager>::Instance()->Lang();
    languageText->text = LanguageOwnName(lang);
    languageText->font = LanguageManager::GetFontResource(lang);
}

// In LearningCenter mode the panel stays shut until the tutorial state is non-zero and no tutorial
// hand is showing; a missing account counts as not done, an unset isTutorialHandShowing as no
// hand. The check comes before the tracking, so a refused tap is not recorded as an opening. Other
// modes open at once.
void SettingsPanel::OpenSettingsPanel() {
    if (GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter) {
        const bool introductionDone = account && account->LearningCenterTutorialState() != 0;
        const bool handShowing = isTutorialHandShowing && isTutorialHandShowing();
        if (!introductionDone || handShowing) {
            QVLOG_Normal("the settings wait for the end of the introduction", Log::Category::General);
            return;
        }
    }
    Track("tap_settings_open");
    if (auto* mb = Behaviour()) mb->AddClickSettingLog();
    Show(panel, true);
    RefreshDisplay();
}

void SettingsPanel::CloseSettingsPanel() {
    if (auto* mb = Behaviour()) mb->AddClickSettingCrossBtnLog();
    Track("tap_settings_close");
    Show(panel, false);
    Show(languageListPanel, false);
    // Goes back to the main page while closing, so the next opening does not start on the help or
    // logout page.
    SwitchToMainPanel();
}

// Hides the main page and leaves active only the sub-page whose pointer equals the argument. Null
// matches none of them, so all three are hidden; SwitchToTNCPanel uses that to clear the window
// for the terms.
void SettingsPanel::ShowPage(engine::GameObject* page) {
    if (animator) animator->Play(HideMainState);
    Show(settingsMainPanel, false);
    for (auto* other : {settingsHelpPanel.get(), settingslogoutPanel.get(), settingsOpenURLPanel.get()})
        if (other) other->SetActive(other == page);
}

void SettingsPanel::SwitchToMainPanel() {
    if (animator) animator->Play(ShowMainState);
    Show(settingsMainPanel, true);
    Show(settingsHelpPanel, false);
    Show(settingslogoutPanel, false);
    Show(settingsOpenURLPanel, false);
    // Brings back the dimmed background that SwitchToTNCPanel hides.
    Show(settingsPanelDimBG, true);
}

void SettingsPanel::SwitchToHelpPanel() { ShowPage(settingsHelpPanel.get()); }

void SettingsPanel::SwitchToLogoutPanel() {
    ShowPage(settingslogoutPanel.get());
    Track("tap_settings_logout");
}

void SettingsPanel::SwitchToOpenURLPanel() { ShowPage(settingsOpenURLPanel.get()); }

// The terms are shown by another manager, so this panel clears its own pages and background first.
// Each way out must end in SwitchToMainPanel, or the window would stay open and empty: directly
// when there is no terms manager, otherwise through the callback.
void SettingsPanel::SwitchToTNCPanel() {
    ShowPage(nullptr);
    Show(settingsPanelDimBG, false);
    TNCPanelManager* terms = GameManager::GetTNCPanelManager();
    if (!terms) {
        QVLOG_Important("no terms panel to show", Log::Category::General);
        SwitchToMainPanel();
        return;
    }
    // The callback holds a Ref and tests it, since it may run after this panel is gone.
    engine::Ref<SettingsPanel> self(this);
    terms->Show(false, [self] {
        if (self) self->SwitchToMainPanel();
    });
}

// The tap is logged and the buttons are set even when music is already on. The setting can only be
// toggled, so the check before ToggleMusic is what makes a repeated "on" harmless; without it a
// second tap would switch the music off.
void SettingsPanel::TurnMusicOn() {
    if (auto* mb = Behaviour()) mb->AddClickSettingMusicLog();
    Track("tap_settings_music", "on_off", "on");
    Show(musicOnButton, true);
    Show(musicOffButton, false);
    if (SoundManager::IsMusicOn()) return;  // already on: nothing to invert
    engine::Singleton<SoundManager>::Instance()->ToggleMusic();
    if (auto* music = engine::Singleton<BackgroundSoundManager>::Instance()) music->PlayBackgroundMusic();
}

void SettingsPanel::TurnMusicOff() {
    if (auto* mb = Behaviour()) mb->AddClickSettingMusicLog();
    Track("tap_settings_music", "on_off", "off");
    Show(musicOnButton, false);
    Show(musicOffButton, true);
    // The reverse of the check in TurnMusicOn: with music already off, toggling would turn it back
    // on.
    if (!SoundManager::IsMusicOn()) return;
    engine::Singleton<SoundManager>::Instance()->ToggleMusic();
    if (auto* music = engine::Singleton<BackgroundSoundManager>::Instance()) music->StopMusic();
}

void SettingsPanel::TurnSoundOn() {
    if (auto* mb = Behaviour()) mb->AddClickSettingSoundLog();
    Track("tap_settings_sound", "on_off", "on");
    Show(soundOnButton, true);
    Show(soundOffButton, false);
    // Toggles only when the stored state differs, so "on" twice leaves the sound on. Unlike music,
    // there is no track to start here.
    if (!SoundManager::IsSoundOn()) engine::Singleton<SoundManager>::Instance()->ToggleSound();
}

void SettingsPanel::TurnSoundOff() {
    if (auto* mb = Behaviour()) mb->AddClickSettingSoundLog();
    Track("tap_settings_sound", "on_off", "off");
    Show(soundOnButton, false);
    Show(soundOffButton, true);
    if (SoundManager::IsSoundOn()) engine::Singleton<SoundManager>::Instance()->ToggleSound();
}

// SetOn saves the preference at once. Nothing is spoken by this itself; the next Speak call finds
// the switch on.
void SettingsPanel::TurnReadAloudOn() {
    ReadAloud::SetOn(true);
    Show(readAloudOnButton, true);
    Show(readAloudOffButton, false);
    QVLOG_Normal("read aloud on", Log::Category::Sound);
}

void SettingsPanel::TurnReadAloudOff() {
    ReadAloud::SetOn(false);
    // SpeakIn looks at the switch only before it starts, so a text that is already playing has to
    // be stopped separately.
    if (auto* reader = engine::Singleton<ReadAloud>::Instance()) reader->Stop();
    Show(readAloudOnButton, false);
    Show(readAloudOffButton, true);
    QVLOG_Normal("read aloud off", Log::Category::Sound);
}

// The animator's flag and the state played must agree: opening sets the flag and plays the open
// state, closing clears it and plays the close state. Without an animator the list is simply shown
// or hidden.
void SettingsPanel::OnClickOpenLanguageButton() {
    Track("tap_settings_language_open");
    Show(languageListPanel, true);
    if (animator) {
        animator->SetBool(OpenLanguageFlag, true);
        animator->Play(LanguageListOpenState);
    }
}

void SettingsPanel::OnClickCloseLanguageButton() {
    Track("tap_settings_language_close");
    if (animator) {
        animator->SetBool(OpenLanguageFlag, false);
        animator->Play(LanguageListCloseState);
    }
    Show(languageListPanel, false);
}

// Clears the mark on every button and sets none; RefreshDisplay marks the current language again.
// SetLang has to come before RefreshLanguageText, which reads the stored language, and the
// callback comes last so that it sees the new one. Choosing the current language again still runs
// the callback, although SetLang tells its own listeners only of a real change.
void SettingsPanel::ChangeLanguage(LangType lang) {
    for (auto& button : languageButtonList)
        if (button) button->SetAsSelected(false);
    engine::Singleton<LanguageManager>::Instance()->SetLang(lang);
    RefreshLanguageText();
    if (onLanguageChanged) onLanguageChanged();
}

// The overlay goes up first and covers the screen until the server answers. A failure takes it
// down in OnLogoutFailed; after a success nothing here hides it, because AfterLogout loads another
// scene.
void SettingsPanel::LogoutButton() {
    LoadingOverlay::ShowLoadingCanvas();
    if (auto* mb = Behaviour()) mb->AddClickSettingLogoutLog();
    Track("tap_settings_logout_confirm");
    if (!account) {
        QVLOG_Important("no account to log out of", Log::Category::General);
        // kErrorNone makes OnLogoutFailed remove the overlay without offering a forced logout,
        // which would have no account to act on.
        OnLogoutFailed(SettingsPanelAccount::kErrorNone);
        return;
    }
    // Both callbacks may come after the panel is destroyed, so they go through a Ref and do
    // nothing once it is empty.
    engine::Ref<SettingsPanel> self(this);
    account->Logout(
        [self] {
            if (self) self->AfterLogout();
        },
        [self](int errorType) {
            if (self) self->OnLogoutFailed(errorType);
        });
}

// The overlay comes down before anything else, so that it does not cover the popup. Two codes end
// quietly, no error and a login on another device; any other code leads to the offer of a forced
// logout.
void SettingsPanel::OnLogoutFailed(int errorType) {
    LoadingOverlay::HideLoadingCanvas();
    if (errorType == SettingsPanelAccount::kErrorNone || errorType == SettingsPanelAccount::kErrorOtherDeviceLoggedIn)
        return;
    ShowForceLogoutPopup();
}

// Each game mode restarts from its own scene. A new mode needs a case here: without one no scene
// is loaded and the overlay raised by the logout stays up.
void SettingsPanel::AfterLogout() {
    switch (GameConfig::GameMode()) {
        case GameConfigEnum::GameMode::ZUDA: engine::SceneManager::LoadScene("Login"); break;
        case GameConfigEnum::GameMode::LearningCenter:
            // Set before the load so that the value is already in place when the new scene starts.
            GameDataCtx::IsLevelMapDefaultShowLoginPanel = false;
            engine::SceneManager::LoadScene("VerifyAppData");
            break;
        // The edition's own start-up screen, where its next player starts.
        case GameConfigEnum::GameMode::Kestrin: engine::SceneManager::LoadScene("VerifyAppData_RYX"); break;
    }
}

// Offers two choices: Back, which is given no action of its own, and a confirm button that calls
// ForceLogout. If no popup can be made, that is only logged and the player stays logged in.
void SettingsPanel::ShowForceLogoutPopup() {
    using namespace Quorvane::UI::AlertPopup;
    using Style = Quorvane::UI::StandardUI::StandardUIEnum::StandardButtonStyle;
    engine::Ref<SettingsPanel> self(this);
    AlertPopupDetails details({}, {}, WordKeys::AskForForceLogout, {},
                              {AlertPopupButtonDetails(WordKeys::Back, Style::General_LC, false, true),
                               AlertPopupButtonDetails(WordKeys::ComfirmForceLogout, Style::General_LC, true, false,
                                                       [self] {
                                                           if (self) self->ForceLogout();
                                                       })});
    if (!AlertPopupFactory::CreateAlertPopupInstance(details))
        QVLOG_Important("no popup to offer logging out without the server", Log::Category::General);
}

// Raises the overlay again, since OnLogoutFailed took it down before the popup. It waits for no
// answer: the scene changes right after the account's ForceLogout, and even when there is no
// account.
void SettingsPanel::ForceLogout() {
    LoadingOverlay::ShowLoadingCanvas();
    if (account) account->ForceLogout();
    AfterLogout();
}

void SettingsPanel::OnLogoutCancelBtnClick() {
    Track("tap_settings_logout_cancel");
    SwitchToMainPanel();
}

// Opens only the page that asks for confirmation; the browser is started by
// OnAboutUsConfirmBtnClick.
void SettingsPanel::OnAboutUsBtnClick() {
    Track("tap_settings_about_us");
    SwitchToOpenURLPanel();
}

// Both Chinese languages lead to the Chinese address and every other language to the English one.
// The confirmation page stays up afterwards, whether or not the address could be opened;
// cancelling or closing the panel leads back to the main page.
void SettingsPanel::OnAboutUsConfirmBtnClick() {
    Track("tap_settings_about_us_confirm");
    const LangType lang = engine::Singleton<LanguageManager>::Instance()->Lang();
    const std::string& url = IsChinese(lang) ? GameDataConstant::AboutUsUrl_ZH() : GameDataConstant::AboutUsUrl_EN();
    if (!platform::UrlOpener::Open(url)) QVLOG_Important("the web page could not be opened", Log::Category::General);
}

void SettingsPanel::OnAboutUsCancelBtnClick() {
    Track("tap_settings_about_us_cancel");
    SwitchToMainPanel();
}

void SettingsPanel::OnTNCBtnClick() {
    Track("tap_settings_tnp");
    SwitchToTNCPanel();
}

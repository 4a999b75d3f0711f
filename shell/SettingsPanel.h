#pragma once

#include "config/LangType.h"
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LanguageButton.h"
#include "shell/SettingsPanelAccount.h"
#include "telemetry/LogableClass.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The settings panel of the map screens: the player's avatar and name, music and sound on and
// off, the interface language, help, the terms, a link to the product's web pages, and logout.
// It lives in its scene and rebuilds what it shows every time it opens.
class SettingsPanel : public engine::Component, public LanguageChangeTarget, public Quorvane::LogableClass {
public:
    static inline const std::string GuestDisplayNamePrefix = "Guest_";
    // Animation states and the flag of the language list.
    static inline const std::string ShowMainState = "SettingsPanelShowMain";
    static inline const std::string HideMainState = "SettingsPanelHideMain";
    static inline const std::string OpenLanguageFlag = "OpenLanguagePanel";
    static inline const std::string LanguageListOpenState = "PopOut";
    static inline const std::string LanguageListCloseState = "LanguagePanelPopOut";

    // The whole panel, shown by OpenSettingsPanel and hidden by CloseSettingsPanel.
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::GameObject> settingsMainPanel;
    engine::Ref<engine::GameObject> settingsHelpPanel;
    engine::Ref<engine::GameObject> settingslogoutPanel;
    engine::Ref<engine::GameObject> settingsOpenURLPanel;
    engine::Ref<engine::GameObject> languageListPanel;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> languageButtonContainer;
    engine::Ref<engine::GameObject> settingsPanelDimBG;
    engine::Ref<engine::Image> avatarImage;
    std::string boyAvatar = "UI/AvatarBoy";
    std::string girlAvatar = "UI/AvatarGirl";
    engine::Ref<engine::Label> usernameText;
    engine::Ref<engine::GameObject> musicOnButton;
    engine::Ref<engine::GameObject> musicOffButton;
    engine::Ref<engine::GameObject> soundOnButton;
    engine::Ref<engine::GameObject> soundOffButton;
    // The read-aloud switch (ReadAloud's stored switch).
    engine::Ref<engine::GameObject> readAloudOnButton;
    engine::Ref<engine::GameObject> readAloudOffButton;
    engine::Ref<engine::GameObject> logoutButton;
    engine::Ref<engine::Label> languageText;
    engine::Ref<engine::Label> serverText;
    std::vector<engine::Ref<LanguageButton>> languageButtonList;

    // Given by the scene that places the panel: the account, what the scene's screen manager
    // does after a language change (reload its lists), and in the learning centre whether the
    // introduction's pointing hand is up.
    std::shared_ptr<SettingsPanelAccount> account;
    std::function<void()> onLanguageChanged;
    std::function<bool()> isTutorialHandShowing;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // Whether the panel is up.
    bool IsOpen() const;
    void OpenSettingsPanel();
    void CloseSettingsPanel();
    void SwitchToMainPanel();
    void SwitchToHelpPanel();
    void SwitchToLogoutPanel();
    void SwitchToOpenURLPanel();
    void SwitchToTNCPanel();
    void TurnMusicOn();
    void TurnMusicOff();
    void TurnSoundOn();
    void TurnSoundOff();
    void TurnReadAloudOn();
    void TurnReadAloudOff();
    void OnClickOpenLanguageButton();
    void OnClickCloseLanguageButton();
    void ChangeLanguage(LangType lang) override;
    void LogoutButton();
    void OnLogoutCancelBtnClick();
    void OnAboutUsBtnClick();
    void OnAboutUsConfirmBtnClick();
    void OnAboutUsCancelBtnClick();
    void OnTNCBtnClick();
    void ShowForceLogoutPopup();
    void ForceLogout();

    // The name a language calls itself ("English", "繁體中文", ...); English for any other.
    static std::string LanguageOwnName(LangType lang);
    // The version and server line: "v" + version + ".2 " + the API base address.
    static std::string ServerLine();

private:
    void RefreshDisplay();
    void RefreshLanguageText();
    void ShowPage(engine::GameObject* page);
    void AfterLogout();
    void OnLogoutFailed(int errorType);
};

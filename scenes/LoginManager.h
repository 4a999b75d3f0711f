#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UIInputField.h"
#include "telemetry/LogableClass.h"

#include <nlohmann/json.hpp>

#include <string>

// The login screen "Login" of the ZUDA edition: the version check and its panel, the content
// update, the terms when a newer version of them must be accepted, the stored token's check,
// the username-and-password login (or guest play), the gender and nickname of a new account,
// and the error panel whose retry button repeats the step that failed. Ends in "LevelMap".
class LoginManager : public engine::Component, public Quorvane::LogableClass {
public:
    static constexpr const char* kSceneName = "Login";
    // The call the error panel's retry button repeats.
    enum class APIType : int { CheckUpdate = 0, VerifyToken = 1, ConfirmGenderAndNickname = 2, Login = 3, GuestLogin = 4 };

    // Scene-supplied.
    engine::Ref<engine::InputField> usernameField, passwordField, nicknameField;
    engine::Ref<engine::GameObject> errorObject;  // the gender form's error line
    engine::Ref<engine::Label> errorMessage;
    engine::Ref<engine::Label> serverText;
    engine::Ref<engine::GameObject> errorMessagePanel, incorrectLoginMessage, versionCheckPanel, versionSkipButton;
    engine::Ref<engine::GameObject> logoUI, loginUI, chooseGenderUI, maleButton, femaleButton, noZudaAccessPanel;
    engine::Ref<engine::Label> contentProgressText;  // the content update's progress, shown while it runs

    std::string chosenServer = "zudapass";
    int gender = 0;  // 0 male, 1 female
    engine::Color trueShadeColorAlpha{1, 1, 1, 1};
    engine::Color lowerShadeAlpha{1, 1, 1, 0.2f};
    engine::Color lowerShadeAlphaForImage{1, 1, 1, 0.3f};
    APIType currentAPIType = APIType::CheckUpdate;
    std::string appUpdateURL;
    nlohmann::ordered_json CheckUpdateResultData;

    void Start() override;
    void Update() override;

    // Buttons.
    void OnLoginBtnClick();
    void OnGuestBtnClick();
    void OnRetryBtnClick();
    void OnVersionUpdateBtnClick();
    void OnVersionSkipBtnClick();
    void OnCloseZUDAAccessOPanelBtnClick();
    void OnConfirmGenderAndNicknameBtnClick();
    void OnMaleBtnClick() { ChooseMale(); }
    void OnFemaleBtnClick() { ChooseFemale(); }

    // Steps.
    void CheckVersionUpdate();
    // The packaged stage pictures and the event-log database, when the configuration scene left
    // them missing; then the event log is started.
    void UnzipLocalData();
    void CopyPPlogDB();
    void CheckContentsUpdate(const nlohmann::ordered_json& resultData);
    void UpdateAppVersion();
    void SkipVersionUpdate();
    void CheckAndShowTNC();
    void VerifyToken();
    void ZudaTessalyLogin();
    void ZudaTokenLogin(std::string token);
    void LoginCallback(const std::string& body);
    void ConfirmGenderAndNickname();
    void PlayAsGuest();
    void GoToLevelMap();
    void TryAgainCallAPI();
    void ShowUI();
    void ShowErrorMessage();
    void ShowLoginFailedMessage();
    void HideLoginFailedMessage();
    void OnZudaTokenLoginFinishedUI();
    void ChangeZudaAccessPanelActive(bool active);
    void ChooseMale();
    void ChooseFemale();

    // The account-switch question asked when a handed-over token waits and another account is
    // stored: "CONFIRM" logs out and runs onSwitched, "CANCEL" forgets the token and runs
    // onDeclined. Shared with the deep-link port.
    static void AskToSwitchAccount(std::function<void()> onSwitched, std::function<void()> onDeclined);

private:
    void HighlightGender();
    static void ShowLoading();
    static void HideLoading();
};

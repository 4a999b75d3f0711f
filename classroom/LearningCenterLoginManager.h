#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UIInputField.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <functional>
#include <string>

class LearningCenterLevelManager;

// The learning centre's in-screen login: a guest sees the login button; the queued results are
// sent first, then the account logs in and the level list is loaded for the learner.
class LearningCenterLoginManager : public Quorvane::LogableMonoBahaviour {
public:
    // In place of the collaboration socket's "login" after a successful login (tests).
    static inline std::function<void()> socketLogin;

    std::string chosenServer = "tspass";
    engine::Ref<LearningCenterLevelManager> learningCenterLevelManager;
    engine::Ref<engine::GameObject> topLeftLoginButton;
    engine::Ref<engine::GameObject> loginPanel;
    engine::Ref<engine::InputField> usernameField;
    engine::Ref<engine::InputField> passwordField;
    engine::Ref<engine::GameObject> errorMessagePanel;
    engine::Ref<engine::Label> errorMessageText;
    engine::Ref<engine::GameObject> errorCloseButton;
    engine::Ref<engine::GameObject> errorTryAgainButton;
    // The signed-in learner's name in place of the login button (scene content).
    engine::Ref<engine::Label> learnerName;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

    void OnClickOpenLoginPanelButton();
    void OnClickCloseLoginPanel();
    void OnClickLoginButton();
    void Login();
    void ShowLoginButton();
    void ChangeLoginPanelVisibility(bool visible);
    void ShowLoginErrorPopup();
    void ShowNetworkErrorPopup(std::function<void()> retryAction);
    void OpenLoginErrorMessage();
    void CloseErrorMessage();
    void OnClickCloseErrorMessage();

private:
    void OnLoginSuccess();
};

/*
 * Signs a learner in from the level screen and replaces the guest's state with theirs. An attempt
 * has two steps, sending the plays kept on the device and then the login proper, and one failure
 * handler serves both, with a shared flag telling it how far the attempt got. Success clears the
 * held status and the chosen level and chapter before the level screen loads its list again, since
 * that load reads them. The other methods switch between login button and learner name and prepare
 * the error messages.
 */
#include "classroom/LearningCenterLoginManager.h"

#include "classroom/LCLevelManager.h"
#include "classroom/LearningCenterLevelManager.h"
#include "collab/GameSocket.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "shell/AlertPopupFactory.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/LanguageManager.h"
#include "shell/WordKeys.h"
#include "storage/GameUtil.h"
#include "telemetry/MicroBehaviourManager.h"

#include <memory>

using ErrorType = AccountManager::ErrorType;
using namespace Quorvane::UI::AlertPopup;
using Style = Quorvane::UI::StandardUI::StandardUIEnum::StandardButtonStyle;

namespace {
constexpr auto kCategory = Log::Category::Network;
AccountManager* Account() { return engine::Singleton<AccountManager>::Instance(); }
MicroBehaviourManager* Micro() { return engine::Singleton<MicroBehaviourManager>::Instance(); }
}  // namespace

void LearningCenterLoginManager::Start() { ShowLoginButton(); }

void LearningCenterLoginManager::ShowLoginButton() {
    AccountManager* account = Account();
    // Without an account manager the user counts as a guest, so the login button stays within
    // reach.
    const bool guest = !account || account->IsGuestAccount() == 1;
    engine::SetActive(topLeftLoginButton, guest);
    if (learnerName) {
        learnerName->text = account ? account->DisplayName() : "";
        learnerName->gameObject()->SetActive(!guest);
    }
    // The play-with-friends button goes with the guest state: it is hidden once a learner is
    // signed in.
    if (learningCenterLevelManager) learningCenterLevelManager->SetPlayWithFriendsButtonActive(guest);
    // A request to open the panel at once is used up here; otherwise the call after a successful
    // login would ask for the panel again.
    if (GameDataCtx::IsLevelMapDefaultShowLoginPanel) {
        ChangeLoginPanelVisibility(true);
        GameDataCtx::IsLevelMapDefaultShowLoginPanel = false;
    }
}

void LearningCenterLoginManager::OnClickOpenLoginPanelButton() {
    if (auto* micro = Micro()) micro->AddClickLoginGoBtnLog();
    ChangeLoginPanelVisibility(true);
}

void LearningCenterLoginManager::OnClickCloseLoginPanel() {
    if (auto* micro = Micro()) micro->AddClickLoginCrossBtnLog();
    ChangeLoginPanelVisibility(false);
}

void LearningCenterLoginManager::OnClickLoginButton() {
    if (auto* micro = Micro()) micro->AddClickLoginLog();
    Login();
}

void LearningCenterLoginManager::ChangeLoginPanelVisibility(bool visible) { engine::SetActive(loginPanel, visible); }

// Blank fields end the attempt before the loading canvas appears. A retry from the popup comes
// back through here, so it reads the fields anew and repeats the sync as well.
void LearningCenterLoginManager::Login() {
    const std::string username = usernameField ? usernameField->text() : "";
    const std::string password = passwordField ? passwordField->text() : "";
    if (username.empty() || password.empty()) {
        QVLOG_Normal("username and password cannot be blank", kCategory);
        return;
    }
    AccountManager* account = Account();
    if (!account) return;
    GameUtil::ShowLoadingCanvas();
    engine::Ref<LearningCenterLoginManager> self(this);
    // Shared by the copies of the callbacks, so a change made when the sync succeeds is seen by
    // the failure handler.
    auto synced = std::make_shared<bool>(false);
    auto onFailure = [self, synced](ErrorType type) {
        if (!self) return;
        GameUtil::HideLoadingCanvas();
        switch (type) {
            case ErrorType::NetworkError:
                return self->ShowNetworkErrorPopup([self] {
                    if (self) self->Login();
                });
            // The loading canvas is already hidden, and no popup is added from here.
            case ErrorType::OtherDeviceLoggedIn:
            case ErrorType::None: return;
            case ErrorType::TokenExpired:
            case ErrorType::GeneralError:
                // The same error means different things in the two steps. After the sync it is
                // shown as a wrong name or password; before it, the credentials have not been
                // sent, so it is shown as a connection failure with a retry.
                if (*synced) {
                    self->ShowLoginErrorPopup();
                    if (auto* micro = Micro()) micro->AddViewLoginErrorLog();
                } else {
                    self->ShowNetworkErrorPopup([self] {
                        if (self) self->Login();
                    });
                }
                return;
        }
    };
    // The plays kept on this device go to the account that made them before another signs in.
    account->TrySyncDataToServer(
        true,
        [self, synced, onFailure, username, password] {
            if (!self) return;
            *synced = true;
            // Looked up again because the sync answers later, when the manager found at the start
            // may be gone.
            AccountManager* account = Account();
            if (!account) return;
            account->Login(
                username, password, self->chosenServer,
                [self](const nlohmann::ordered_json&) {
                    if (self) self->OnLoginSuccess();
                },
                onFailure);
        },
        onFailure);
}

void LearningCenterLoginManager::OnLoginSuccess() {
    // The canvas of the login gives way to the loading screen, which stays up until the level
    // screen has its chapters ready.
    GameUtil::HideLoadingCanvas();
    if (GeneralLoadingScreen::instance) GeneralLoadingScreen::instance->ShowLoadingScreen();
    // The status held so far is the guest's: the learner's own comes with the level list.
    if (LCLevelManager* status = LCLevelManager::Current()) status->ClearAllStatus(true);
    ShowLoginButton();
    ChangeLoginPanelVisibility(false);
    if (AccountManager* account = Account()) {
        // With -1 in both, ChooseLevelAndShow falls back to the learner's own default level and no
        // chapter is looked for. This has to happen before GetLevelList_LC, which could otherwise
        // reopen the guest's choice.
        account->SetChosenLevelId(-1);
        account->SetChosenChapterId(-1);
    }
    if (learningCenterLevelManager) learningCenterLevelManager->GetLevelList_LC();
    if (socketLogin)
        socketLogin();
    else if (engine::Singleton<GameSocket>::Exists())
        engine::Singleton<GameSocket>::Instance()->LoginUser();
    else
        QVLOG_Important("the collaboration socket's login is not sent: there is no collaboration connection", kCategory);
}

void LearningCenterLoginManager::ShowLoginErrorPopup() {
    AlertPopupDetails details("", {}, WordKeys::IncorrectLogin, {},
                              {AlertPopupButtonDetails(WordKeys::Close, Style::General_LC, true, true)});
    AlertPopupFactory::CreateAlertPopupInstance(details);
}

// The retry action is moved into the Try again button and belongs to the popup from then on; the
// Close button carries none.
void LearningCenterLoginManager::ShowNetworkErrorPopup(std::function<void()> retryAction) {
    AlertPopupDetails details("", {}, WordKeys::ServerConnectionFailed, {},
                              {AlertPopupButtonDetails(WordKeys::Close, Style::General_LC, false, true),
                               AlertPopupButtonDetails(WordKeys::TryAgain, Style::General_LC, true, true, std::move(retryAction))});
    AlertPopupFactory::CreateAlertPopupInstance(details);
}

// Trying again with the same wrong details is no help, so this variant offers just the close
// button.
void LearningCenterLoginManager::OpenLoginErrorMessage() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (errorMessageText) errorMessageText->text = language ? language->GetWord(WordKeys::IncorrectLogin) : WordKeys::IncorrectLogin;
    engine::SetActive(errorCloseButton, true);
    engine::SetActive(errorTryAgainButton, false);
    engine::SetActive(errorMessagePanel, true);
}

// Besides hiding the panel, this puts back the connection-failure text and the Try again button,
// undoing what OpenLoginErrorMessage changed.
void LearningCenterLoginManager::CloseErrorMessage() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (errorMessageText)
        errorMessageText->text = language ? language->GetWord(WordKeys::ServerConnectionFailed) : WordKeys::ServerConnectionFailed;
    engine::SetActive(errorCloseButton, false);
    engine::SetActive(errorTryAgainButton, true);
    engine::SetActive(errorMessagePanel, false);
}

void LearningCenterLoginManager::OnClickCloseErrorMessage() { CloseErrorMessage(); }

// Lets a cloned login panel work on its own fields and buttons instead of those it was copied
// from.
void LearningCenterLoginManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(learningCenterLevelManager);
    map.Remap(topLeftLoginButton);
    map.Remap(loginPanel);
    map.Remap(usernameField);
    map.Remap(passwordField);
    map.Remap(errorMessagePanel);
    map.Remap(errorMessageText);
    map.Remap(errorCloseButton);
    map.Remap(errorTryAgainButton);
    map.Remap(learnerName);
}

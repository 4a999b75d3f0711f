// The account's wrapping of server answers: classification, the common reaction, the
// other-device popup, and the question request of the game scene.

#include "config/FrameworkConstant.h"
#include "config/GameConfig.h"
#include "engine/JsonText.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/ServerResponse.h"
#include "shell/AlertPopupFactory.h"

std::string AccountManager::ErrorTypeName(ErrorType type) {
    switch (type) {
        case ErrorType::None: return "None";
        case ErrorType::NetworkError: return "NetworkError";
        case ErrorType::TokenExpired: return "TokenExpired";
        case ErrorType::OtherDeviceLoggedIn: return "OtherDeviceLoggedIn";
        case ErrorType::GeneralError: return "GeneralError";
    }
    // Reached only for a value outside the cases above, which then appears in the log as its
    // number.
    return std::to_string(static_cast<int>(type));
}

// Judges an answer by its body alone; the HTTP status plays no part. A null answer, a body that is
// no JSON object, and a body with neither a true "success" nor "errors" all end as GeneralError.
AccountManager::ErrorType AccountManager::CheckError(const ServerResponse* serverResponse) {
    if (!serverResponse) return ErrorType::GeneralError;
    nlohmann::ordered_json body = engine::ParseJsonText<nlohmann::ordered_json>(serverResponse->serverResponseCode);
    if (body.is_discarded() || !body.is_object()) return ErrorType::GeneralError;
    // Only the boolean true counts: "success": "true" as text falls through to the error checks. A
    // true value wins even if "errors" is there too.
    if (auto it = body.find("success"); it != body.end() && it->is_boolean() && it->get<bool>()) return ErrorType::None;
    auto errors = body.find("errors");
    if (errors == body.end()) return ErrorType::GeneralError;
    // Searching the dumped text finds the word at any depth, in a key or a value, whether "errors"
    // is a string, list or object. The search is case-sensitive, so "token" does not match. It
    // runs before the code check, so an error with both the word and the other-device code counts
    // as TokenExpired and shows no popup.
    if (errors->dump().find("Token") != std::string::npos) return ErrorType::TokenExpired;
    if (errors->is_object()) {
        auto code = errors->find("code");
        if (code != errors->end() && code->is_number_integer() &&
            code->get<int64_t>() == FrameworkConstant::APIOtherDeviceLoggedInStatusCode)
            return ErrorType::OtherDeviceLoggedIn;
    }
    return ErrorType::GeneralError;
}

// The common end of failed calls. The popup comes first, then onFailure runs for each error type,
// so the caller can always finish its own work. An expired token gets no reaction here beyond the
// log line; it is left to onFailure.
void AccountManager::GeneralErrorAction(ErrorType errorType, const OnFailure& onFailure) {
    QVLOG_Important("Account Manager Error : " + ErrorTypeName(errorType), Log::Category::Network);
    if (errorType == ErrorType::OtherDeviceLoggedIn) ShowOtherDeviceLoggedInPopup();
    if (onFailure) onFailure(errorType);
}

void AccountManager::ShowOtherDeviceLoggedInPopup() {
    engine::Ref<AccountManager> self(this);
    // The popup may outlive the account, so the button checks the reference before using it. The
    // account is reset only on this confirmation, not when the popup appears.
    auto confirm = [self] {
        if (self) self->OtherDeviceLoggedInAction();
    };
    // When this hook is set it replaces the built-in popup entirely and has to call confirm
    // itself.
    if (otherDeviceLoggedInPopup) return otherDeviceLoggedInPopup(confirm);
    using namespace Quorvane::UI::AlertPopup;
    using Style = Quorvane::UI::StandardUI::StandardUIEnum::StandardButtonStyle;
    // The button does not close the popup: the scene change that follows takes it away. The
    // Kestrin edition changes no scene there, so its button closes the popup itself.
    const bool closesItself = GameConfig::GameMode() == GameConfigEnum::GameMode::Kestrin;
    AlertPopupDetails details("OTHER_DEVICE_LOGGED_IN_TITLE", {}, "OTHER_DEVICE_LOGGED_IN", {},
                              {AlertPopupButtonDetails("CONFIRM", Style::General_LC, true, closesItself, confirm)});
    if (!AlertPopupFactory::CreateAlertPopupInstance(details))
        QVLOG_Critical("ShowOtherDeviceLoggedInPopup : no alert popup could be made; the account stays until the "
                       "next call",
                       Log::Category::Network);
}

void AccountManager::OtherDeviceLoggedInAction() {
    QVLOG_Normal("OtherDeviceLoggedInAction", Log::Category::Network);
    // The account is reset before a scene is requested, so the next scene does not start with the
    // old login.
    InitAfterLogout();
    switch (GameConfig::GameMode()) {
        case GameConfigEnum::GameMode::ZUDA: engine::SceneManager::LoadScene("Login"); break;
        case GameConfigEnum::GameMode::LearningCenter:
            // Set ahead of the load so that it is in place for the scenes that follow.
            GameDataCtx::IsLevelMapDefaultShowLoginPanel = true;
            engine::SceneManager::LoadScene("VerifyAppData");
            break;
        // Kestrin's start-up screen; the scene change takes the popup away.
        case GameConfigEnum::GameMode::Kestrin: engine::SceneManager::LoadScene("VerifyAppData_RYX"); break;
    }
}

// Fills onAnswer and onNoAnswer for the caller to hand to the API handler. Everything is captured
// by value, because the answer can arrive after the calling method has returned. Exactly one of
// onNone and the failure path runs per answer; if the account is gone, neither does, and the
// caller's callbacks stay silent.
void AccountManager::Wrap(const std::string& operation, std::function<void(const ServerResponse&)> onNone,
                          const OnFailure& onFailure, std::function<void(const ServerResponse&)>& onAnswer,
                          std::function<void(const ErrorResponse&)>& onNoAnswer) {
    engine::Ref<AccountManager> self(this);
    onAnswer = [self, operation, onNone, onFailure](const ServerResponse& response) {
        if (!self) return;
        ErrorType type = CheckError(&response);
        if (type != ErrorType::None) {
            self->QVLOG_Important(operation + " Failed", Log::Category::Network);
            self->GeneralErrorAction(type, onFailure);
            return;
        }
        self->QVLOG_Normal(operation + " Success.", Log::Category::Network);
        if (onNone) onNone(response);
    };
    onNoAnswer = [self, onFailure](const ErrorResponse&) {
        if (!self) return;
        self->QVLOG_Important("Server error", Log::Category::Network);
        self->GeneralErrorAction(ErrorType::NetworkError, onFailure);
    };
}

void AccountManager::GetQuestionDetails(int questionId, OnJson onSuccess, OnFailure onFailure) {
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) {
        GeneralErrorAction(ErrorType::NetworkError, onFailure);
        return;
    }
    std::function<void(const ServerResponse&)> onAnswer;
    std::function<void(const ErrorResponse&)> onNoAnswer;
    Wrap(
        "GetQuestionDetails",
        [onSuccess](const ServerResponse& response) {
            // The whole answer is passed on, not just its "result". CheckError has already parsed
            // this text and found an object with a true "success".
            if (onSuccess) onSuccess(engine::ParseJsonText<nlohmann::ordered_json>(response.serverResponseCode));
        },
        onFailure, onAnswer, onNoAnswer);
    api->GetQuestionDetail(questionId, onAnswer, onNoAnswer);
}

// The account's wrapping of server answers: classification, the common reaction, and the
// question request of the game scene.

#include "config/FrameworkConstant.h"
#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "engine/Singleton.h"
#include "engine/UIInputField.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/ServerResponse.h"
#include "engine/JsonText.h"

using engine::Preferences;

std::string AccountManager::ErrorTypeName(ErrorType type) {
    switch (type) {
        case ErrorType::None: return "None";
        case ErrorType::NetworkError: return "NetworkError";
        case ErrorType::TokenExpired: return "TokenExpired";
        case ErrorType::OtherDeviceLoggedIn: return "OtherDeviceLoggedIn";
        case ErrorType::GeneralError: return "GeneralError";
    }
    return std::to_string(static_cast<int>(type));
}

std::string AccountManager::Token() const { return Preferences::GetString(GameDataConstant::TokenKey, ""); }
void AccountManager::SetToken(const std::string& value) { Preferences::SetString(GameDataConstant::TokenKey, value); }
std::string AccountManager::CutDisplayName(const std::string& name) {
    return engine::Utf8Prefix(name, kMaxDisplayNameLength);
}
std::string AccountManager::DisplayName() const {
    return CutDisplayName(Preferences::GetString(GameDataConstant::DisplayNameKey, ""));
}
void AccountManager::SetDisplayName(const std::string& value) {
    Preferences::SetString(GameDataConstant::DisplayNameKey, CutDisplayName(value));
}
int AccountManager::AmsId() const { return Preferences::GetInt(GameDataConstant::AmsIdKey, 0); }
void AccountManager::SetAmsId(int value) { Preferences::SetInt(GameDataConstant::AmsIdKey, value); }
int AccountManager::ChosenStageNum() const { return Preferences::GetInt(GameDataConstant::ChosenStageNumKey, 1); }
void AccountManager::SetChosenStageNum(int value) { Preferences::SetInt(GameDataConstant::ChosenStageNumKey, value); }
int AccountManager::CollaborationMissionNum() const {
    return Preferences::GetInt(GameDataConstant::CollaborationMissionNumKey, 0);
}
void AccountManager::SetCollaborationMissionNum(int value) {
    Preferences::SetInt(GameDataConstant::CollaborationMissionNumKey, value);
}

AccountManager::ErrorType AccountManager::CheckError(const ServerResponse* serverResponse) {
    if (!serverResponse) return ErrorType::GeneralError;
    nlohmann::ordered_json body = engine::ParseJsonText<nlohmann::ordered_json>(serverResponse->serverResponseCode);
    if (body.is_discarded() || !body.is_object()) return ErrorType::GeneralError;
    if (auto it = body.find("success"); it != body.end() && it->is_boolean() && it->get<bool>()) return ErrorType::None;
    auto errors = body.find("errors");
    if (errors == body.end()) return ErrorType::GeneralError;
    if (errors->dump().find("Token") != std::string::npos) return ErrorType::TokenExpired;
    if (errors->is_object()) {
        auto code = errors->find("code");
        if (code != errors->end() && code->is_number_integer() &&
            code->get<int>() == FrameworkConstant::APIOtherDeviceLoggedInStatusCode)
            return ErrorType::OtherDeviceLoggedIn;
    }
    return ErrorType::GeneralError;
}

void AccountManager::GeneralErrorAction(ErrorType errorType, const OnFailure& onFailure) {
    QVLOG_Important("Account Manager Error : " + ErrorTypeName(errorType), Log::Category::Network);
    if (onFailure) onFailure(errorType);
}

void AccountManager::GetQuestionDetails(int questionId, std::function<void(const nlohmann::ordered_json&)> onSuccess,
                                        OnFailure onFailure) {
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) {
        GeneralErrorAction(ErrorType::NetworkError, onFailure);
        return;
    }
    engine::Ref<AccountManager> self(this);
    api->GetQuestionDetail(
        questionId,
        [self, onSuccess, onFailure](const ServerResponse& response) {
            if (!self) return;
            ErrorType type = CheckError(&response);
            if (type != ErrorType::None) {
                self->QVLOG_Important("GetQuestionDetails Failed", Log::Category::Network);
                self->GeneralErrorAction(type, onFailure);
                return;
            }
            self->QVLOG_Normal("GetQuestionDetails Success.", Log::Category::Network);
            if (onSuccess) onSuccess(engine::ParseJsonText<nlohmann::ordered_json>(response.serverResponseCode));
        },
        [self, onFailure](const ErrorResponse&) {
            if (!self) return;
            self->QVLOG_Important("Server error", Log::Category::Network);
            self->GeneralErrorAction(ErrorType::NetworkError, onFailure);
        });
}

// Guest and password login, the stored user record, and clearing the account.

#include "config/GameConfig.h"
#include "engine/JsonText.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/ServerResponse.h"

namespace {

// The "result" object of an answer; null when there is none.
nlohmann::ordered_json ResultOf(const ServerResponse& response) {
    // Yields a null value both when the body is no object and when it has no "result", so
    // UpdateLoggedInUserInfo needs a single is_object test for either case.
    auto body = engine::ParseJsonText<nlohmann::ordered_json>(response.serverResponseCode);
    if (!body.is_object()) return nullptr;
    auto it = body.find("result");
    return it == body.end() ? nlohmann::ordered_json() : *it;
}

}  // namespace

void AccountManager::GuestLogin(OnJson onSuccess, OnFailure onFailure) {
    auto* api = engine::Singleton<APICallHandler>::Instance();
    // Without a handler no request is made, and the caller hears of it through onFailure as a
    // NetworkError.
    if (!api) return GeneralErrorAction(ErrorType::NetworkError, onFailure);
    // Set before the request goes out, so it stays 1 even if the login fails.
    SetIsGuestAccount(1);
    std::function<void(const ServerResponse&)> onAnswer;
    std::function<void(const ErrorResponse&)> onNoAnswer;
    engine::Ref<AccountManager> self(this);
    // Wrap fills onAnswer and onNoAnswer through references, so it has to run before they are
    // handed to the API call.
    Wrap(
        "GuestLogin",
        [self, onSuccess](const ServerResponse& response) {
            auto result = ResultOf(response);
            // The record is stored before onSuccess runs, so the callback can already read the new
            // token and ids from the account.
            self->UpdateLoggedInUserInfo(result, false);
            if (onSuccess) onSuccess(result);
        },
        onFailure, onAnswer, onNoAnswer);
    api->GuestLogin(onAnswer, onNoAnswer);
}

void AccountManager::Login(const std::string& username, const std::string& password, const std::string& chosenServer,
                           OnJson onSuccess, OnFailure onFailure) {
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) return GeneralErrorAction(ErrorType::NetworkError, onFailure);
    std::function<void(const ServerResponse&)> onAnswer;
    std::function<void(const ErrorResponse&)> onNoAnswer;
    engine::Ref<AccountManager> self(this);
    Wrap(
        "Login",
        [self, onSuccess](const ServerResponse& response) {
            // Cleared here and not before the request, so a refused password leaves the flag as it
            // was.
            self->SetIsGuestAccount(0);
            auto result = ResultOf(response);
            self->UpdateLoggedInUserInfo(result, false);
            if (onSuccess) onSuccess(result);
        },
        onFailure, onAnswer, onNoAnswer);
    api->UserLogin(username, password, chosenServer, onAnswer, onNoAnswer);
}

void AccountManager::UpdateLoggedInUserInfo(const nlohmann::ordered_json& jsonNode, bool isFromGetLevelList) {
    // An answer without a record changes nothing in the store, and the previous identity stays.
    if (!jsonNode.is_object()) {
        QVLOG_Important("UpdateLoggedInUserInfo : the answer holds no user record", Log::Category::Network);
        return;
    }
    // A member of another type than the record's is left as it was.
    auto text = [&](const char* name, void (AccountManager::*set)(const std::string&)) {
        auto it = jsonNode.find(name);
        if (it != jsonNode.end() && it->is_string()) (this->*set)(it->get<std::string>());
    };
    // Accepts JSON integers only: 12 is stored, while "12" and 12.0 are skipped and the old value
    // remains.
    auto integer = [&](const char* name, void (AccountManager::*set)(int)) {
        auto it = jsonNode.find(name);
        if (it != jsonNode.end() && it->is_number_integer()) (this->*set)(it->get<int>());
    };
    text("userToken", &AccountManager::SetToken);
    text("displayName", &AccountManager::SetDisplayName);
    integer("userId", &AccountManager::SetUserId);
    integer("ams_user_id", &AccountManager::SetAmsId);
    integer("preferredLevel", &AccountManager::SetDefaultLevelId);
    integer("preferredStage", &AccountManager::SetDefaultChapterId);
    if (auto it = jsonNode.find("gender"); it != jsonNode.end() && it->is_string()) {
        const std::string gender = it->get<std::string>();
        // "female" has to be tested first because it contains "male"; in the other order "female"
        // would be stored as 0. A text with neither word leaves the stored gender alone.
        if (gender.find("female") != std::string::npos)
            SetUserGender(1);
        else if (gender.find("male") != std::string::npos)
            SetUserGender(0);
    }
    if (auto it = jsonNode.find("levels"); it != jsonNode.end() && it->is_array()) {
        if (auto* status = LevelManagerLC())
            status->UpdateStatus(*it);
        else
            QVLOG_Important("UpdateLoggedInUserInfo : no learning-centre status in this program; " + std::to_string(it->size()) +
                                " levels not kept",
                            Log::Category::Network);
        // Raised when levels arrive with something other than the level list, as with both logins
        // above, which pass false.
        if (!isFromGetLevelList) GameDataCtx::HasUpdatedUserProgressBeforeGetLevelList = true;
    }
}

// Writes the logged-out values over the stored ones instead of removing the keys, so the getters
// return these values and not their own fallbacks.
void AccountManager::InitAfterLogout() {
    SetToken("");
    SetUserId(0);
    SetUserGender(0);
    SetDisplayName("");
    SetDefaultLevelId(-1);
    SetDefaultChapterId(-1);
    SetChosenLevelId(-1);
    SetChosenLevelKey(-1);
    SetChosenChapterId(-1);
    SetChosenStageId(0);
    SetIsGuestAccount(1);
    if (GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter) {
        if (auto* status = LevelManagerLC()) status->ClearAllStatus(true);
        // Empties the result queue, so results still unsent are lost. A caller that wants them
        // delivered has to send them before it gets here.
        if (auto* api = engine::Singleton<APICallHandler>::Instance()) api->ClearAllEntireTrialLogs();
    }
}

void AccountManager::ForceLogout() {
    QVLOG_Normal("Force Logout", Log::Category::Network);
    // Runs before the account is cleared, so the hook can still read the stored user id and token.
    // Programs without collaboration may leave it unset.
    if (logoutCollaborationSocket) logoutCollaborationSocket();
    InitAfterLogout();
}

/*
 * Runs the start-up sequence as a chain of asynchronous steps in which the callback of one step
 * starts the next. The version check leads to the version panel or straight to the content update,
 * then comes the stored account's progress, with guest play where no token can be used, and
 * SocketLogin loads the next scene. currentAPIType records the step under way, and RetryAPICall
 * reads it after ShowErrorMessage has put up the error panel. Callbacks hold a Ref to the
 * component and stop when it is gone, since an answer can come after the screen was left.
 */
#include "scenes/VerifyAppData.h"

#include "collab/GameSocket.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "platform/UrlOpener.h"
#include "scenes/ContentUpdateProgress.h"
#include "shell/BackgroundSoundManager.h"
#include "shell/LanguageManager.h"
#include "shell/SoundManager.h"
#include "shell/WordKeys.h"
#include "storage/DownloadAssetManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;
using ErrorType = AccountManager::ErrorType;

namespace {

AccountManager* Account() { return engine::Singleton<AccountManager>::Instance(); }

// Panels and buttons are supplied by the scene, and one that is unset is passed over.
void Toggle(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

void VerifyAppData::Start() {
    engine::Ref<VerifyAppData> self(this);
    // The returned id is kept so that OnDestroy can take the listener out again.
    langListener_ = LanguageManager::AddLangChangeListener([self] {
        if (self) self->RefreshTexts();
    });
    RefreshTexts();
    if (contentProgressText) contentProgressText->gameObject()->SetActive(false);
    if (auto* sound = engine::Singleton<SoundManager>::Instance()) sound->StartSoundManager();
    if (auto* music = engine::Singleton<BackgroundSoundManager>::Instance()) music->StartBackgroundSoundManager();
    CheckVersionUpdate();
}

void VerifyAppData::OnDestroy() {
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
}

void VerifyAppData::RefreshTexts() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (!language) return;
    // The order must match localizedLabels as the scene fills it: title, message, update button,
    // skip button. The loop stops at the shorter of the two lists, so a scene with fewer labels
    // works too.
    const char* keys[] = {WordKeys::NewVersionAvailable, WordKeys::UpdateVersionText, WordKeys::Update, WordKeys::Skip};
    for (size_t i = 0; i < localizedLabels.size() && i < 4; ++i)
        if (localizedLabels[i]) {
            localizedLabels[i]->font = language->GetFont();
            localizedLabels[i]->text = language->GetWord(keys[i]);
        }
    // Matched by position in the same way: the error panel's title, its message and the retry
    // button.
    const char* other[] = {WordKeys::ErrorMessage, WordKeys::ServerConnectionFailed, WordKeys::TryAgain};
    for (size_t i = 0; i < otherLabels.size() && i < 3; ++i)
        if (otherLabels[i]) {
            otherLabels[i]->font = language->GetFont();
            otherLabels[i]->text = language->GetWord(other[i]);
        }
    // Only the font is set here; the progress text itself is written in Update.
    if (contentProgressText) contentProgressText->font = language->GetFont();
}

void VerifyAppData::Update() {
    if (contentProgressText) ShowContentUpdateProgress(*contentProgressText, Account());
}

void VerifyAppData::CheckVersionUpdate() {
    // Set before the request goes out, so that a failure leads the retry button back to this step.
    currentAPIType = APIType::CheckVersionUpdate;
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) return ShowErrorMessage();
    engine::Ref<VerifyAppData> self(this);
    api->VersionCheck(
        [self](const ServerResponse& response) {
            if (!self) return;
            // With exceptions switched off, malformed JSON gives a discarded value. That, a null,
            // a value that is not an object and an answer without success set to true all end at
            // the error panel.
            Json body = Json::parse(response.serverResponseCode, nullptr, false);
            if (body.is_discarded() || body.is_null() || !(body.is_object() && body.value("success", false) == true)) {
                self->QVLOG_Important("version check API error", Log::Category::Network);
                return self->ShowErrorMessage();
            }
            AccountManager* account = Account();
            account->SetIsFirstInstall(0);
            const Json result = body.contains("result") ? body["result"] : Json::object();
            // Points into result, so result must outlive the call below. It is null when the
            // answer has no content entry.
            const Json* content = result.is_object() && result.contains("content") ? &result["content"] : nullptr;
            account->downloadAssetManager()->ResetNeedUpdateItemList(content);
            // The key is read in exactly this spelling. When it is missing or false, no panel is
            // shown and the sequence goes straight on to the content update.
            if (!(result.is_object() && result.value("neeedToUpdate", false) == true)) return self->UpdateNeedUpdateItems();
            self->appUpdateURL = result.contains("appUrl") && result["appUrl"].is_string() ? result["appUrl"].get<std::string>() : "";
            // The update counts as forced unless isForce is a number equal to 0. So 0 shows the
            // skip button, while 1, the text "0" or a missing entry hides it.
            const bool force = !(result.contains("isForce") && result["isForce"].is_number() && result["isForce"].get<int>() == 0);
            Toggle(self->versionSkipButton, !force);
            Toggle(self->versionCheckPanel, true);
        },
        [self](const ErrorResponse&) {
            if (!self) return;
            self->QVLOG_Important("Network Error", Log::Category::Network);
            self->ShowErrorMessage();
        });
}

void VerifyAppData::UpdateAppVersion() {
    if (appUpdateURL.empty()) return;
    QVLOG_Normal("appUpdateURL :: " + appUpdateURL, Log::Category::Network);
    QVLOG_Normal("open url", Log::Category::Network);
    // The panel stays open after the address is opened, so the sequence does not go on by itself;
    // for an optional update the learner can still skip.
    if (!platform::UrlOpener::Open(appUpdateURL))
        QVLOG_Important("the store address cannot be opened (only http and https addresses are)", Log::Category::Network);
}

void VerifyAppData::SkipVersionUpdate() {
    Toggle(versionCheckPanel, false);
    UpdateNeedUpdateItems();
}

void VerifyAppData::UpdateNeedUpdateItems() {
    AccountManager* account = Account();
    // With nothing to fetch, the step is passed over and currentAPIType is left for the next step
    // to set.
    if (account->downloadAssetManager()->GetNeedUpdateItemsCount() == 0) return VerifyTokenAndUpdateUserProgress();
    currentAPIType = APIType::UpdateNeedUpdateItems;
    StartUpdateNeedUpdateItems();
}

void VerifyAppData::StartUpdateNeedUpdateItems() {
    engine::Ref<VerifyAppData> self(this);
    Account()->downloadAssetManager()->UpdateNeedUpdateItems([self](bool isSuccess) {
        if (!self) return;
        if (isSuccess)
            self->VerifyTokenAndUpdateUserProgress();
        else
            self->ShowErrorMessage();
    });
}

void VerifyAppData::VerifyTokenAndUpdateUserProgress() {
    AccountManager* account = Account();
    // Without a stored token there is no account to ask about, so the guest login is used at once.
    if (account->Token().empty()) return PlayAsGuest();
    currentAPIType = APIType::VerifyTokenAndUpdateUserProgress;
    engine::Ref<VerifyAppData> self(this);
    account->UpdateUserProgress(
        false,
        [self] {
            if (!self) return;
            Toggle(self->versionCheckPanel, false);
            self->SocketLogin();
        },
        [self](ErrorType type) {
            if (!self) return;
            switch (type) {
                case ErrorType::NetworkError: {
                    // Offline: the learner goes on with the status cached at the last answer.
                    auto* status = Account()->LevelManagerLC();
                    // The cached status stands in for the server's answer and the sequence goes on
                    // as after a success. Without one, the error panel is shown and a retry
                    // repeats this step.
                    if (status && status->ApplyCachedStatus()) {
                        self->QVLOG_Normal("Applied cached status.", Log::Category::Network);
                        Toggle(self->versionCheckPanel, false);
                        return self->SocketLogin();
                    }
                    return self->ShowErrorMessage();
                }
                // These two end the chain here: neither the error panel nor the next scene is
                // opened.
                case ErrorType::OtherDeviceLoggedIn:
                case ErrorType::None: return;
                // The stored login did not work for a reason other than the network, so the
                // learner goes on as a guest.
                case ErrorType::TokenExpired:
                case ErrorType::GeneralError: return self->PlayAsGuest();
            }
        });
}

void VerifyAppData::PlayAsGuest() {
    currentAPIType = APIType::PlayAsGuest;
    QVLOG_Normal("Play as guest", Log::Category::Network);
    engine::Ref<VerifyAppData> self(this);
    Account()->GuestLogin(
        [self](const Json&) {
            if (self) self->SocketLogin();
        },
        [self](ErrorType type) {
            if (self && type != ErrorType::None && type != ErrorType::OtherDeviceLoggedIn) self->ShowErrorMessage();
        });
}

void VerifyAppData::SocketLogin() {
    // The scene is loaded in either case, and the outcome of the socket login is not awaited.
    if (connectSocket)
        if (auto* socket = engine::Singleton<GameSocket>::Instance()) socket->StartSocketAndLogin();
    engine::SceneManager::LoadScene(nextScene);
}

void VerifyAppData::ShowErrorMessage() {
    // The version panel is closed first so that the two popups are not open together.
    Toggle(versionCheckPanel, false);
    Toggle(errorMessagePanel, true);
}

void VerifyAppData::RetryAPICall() {
    // Closed before the step runs, because a step can fail at once, as CheckVersionUpdate does
    // without an APICallHandler; closing it afterwards would hide the new error.
    Toggle(errorMessagePanel, false);
    switch (currentAPIType) {
        case APIType::VerifyTokenAndUpdateUserProgress: return VerifyTokenAndUpdateUserProgress();
        case APIType::PlayAsGuest: return PlayAsGuest();
        // A failed content update comes here as well: the version check runs again and resets the
        // list of items to fetch before the update is tried once more.
        default: return CheckVersionUpdate();
    }
}

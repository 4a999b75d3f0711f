// The end of a play: the play and its difficulty sent, and the teacher's question list.

#include "config/GameConfig.h"
#include "engine/JsonText.h"
#include "engine/Singleton.h"
#include "model/EntireTrial.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/ServerResponse.h"

// Wrap builds the answer and no-answer callbacks from onSuccess and onFailure, so a play counts as
// sent only when CheckError finds no error in the answer. Any change to the two callbacks has to
// come before the Wrap call, because Wrap copies them.
void AccountManager::SendResultToServer(const EntireTrial& entireTrial, std::function<void()> onSuccess,
                                        OnFailure onFailure) {
    auto* api = engine::Singleton<APICallHandler>::Instance();
    // Leaves before a row is written, so there is nothing to release on this path. onFailure runs
    // inside this call, not later.
    if (!api) return GeneralErrorAction(ErrorType::NetworkError, onFailure);
    // The learning centre keeps the play while it is on its way: should the game end before the
    // answer, the next start sends it with the queue (the server takes a play it already has
    // once). The answer, whatever it is, removes it again: a failure is queued by the caller.
    std::optional<int> inFlight;
    if (GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter)
        inFlight = api->AddInFlightEntireTrialLog(entireTrial);
    // Without a row number there is nothing to remove, and the caller's callbacks go on unchanged.
    if (inFlight) {
        const int row = *inFlight;
        auto release = [row] {
            // The handler is looked up again when the answer comes, since it may no longer exist
            // by then.
            if (auto* handler = engine::Singleton<APICallHandler>::Instance()) handler->DeleteEntireTrialLog(row);
        };
        onSuccess = [release, onSuccess = std::move(onSuccess)] {
            release();
            if (onSuccess) onSuccess();
        };
        // The row goes before the caller hears of the failure. A caller that queues the play in
        // onFailure would otherwise have it stored twice for a moment.
        onFailure = [release, onFailure = std::move(onFailure)](ErrorType type) {
            release();
            if (onFailure) onFailure(type);
        };
    }
    std::function<void(const ServerResponse&)> onAnswer;
    std::function<void(const ErrorResponse&)> onNoAnswer;
    // Wrap tests its own reference to the account before it runs the success callback, so the
    // lambda below uses self without a check.
    engine::Ref<AccountManager> self(this);
    Wrap(
        "SendResultToServer",
        [self, onSuccess](const ServerResponse& response) {
            auto body = engine::ParseJsonText<nlohmann::ordered_json>(response.serverResponseCode);
            const auto* result = body.is_object() && body.contains("result") ? &body["result"] : nullptr;
            // The type is tested before get, which throws on a mismatch: 15 is stored, while "15"
            // as text counts as no resultId. A missing id is only logged and onSuccess still runs,
            // because the server has accepted the play.
            if (result && result->is_object() && result->contains("resultId") && (*result)["resultId"].is_number_integer())
                self->SetResultId((*result)["resultId"].get<int>());
            else
                self->QVLOG_Important("SendResultToServer : the answer names no resultId", Log::Category::Network);
            if (onSuccess) onSuccess();
        },
        onFailure, onAnswer, onNoAnswer);
    api->SendResultToServer(entireTrial, onAnswer, onNoAnswer);
}

void AccountManager::SendDifficultyToServer(int resultId, const std::string& difficulty, std::function<void()> onSuccess,
                                            OnFailure onFailure) {
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) return GeneralErrorAction(ErrorType::NetworkError, onFailure);
    std::function<void(const ServerResponse&)> onAnswer;
    std::function<void(const ErrorResponse&)> onNoAnswer;
    engine::Ref<AccountManager> self(this);
    Wrap(
        "SendDifficultyToServer",
        [self, onSuccess](const ServerResponse&) {
            // The stored id is cleared only once the difficulty is accepted, and before onSuccess
            // runs. A failed answer does not clear it here.
            self->SetResultId(0);
            if (onSuccess) onSuccess();
        },
        onFailure, onAnswer, onNoAnswer);
    api->UpdateResultDifficulty(resultId, difficulty, onAnswer, onNoAnswer);
}

void AccountManager::GetTeacherAssignedQuestions(const std::string& roomId,
                                                 std::function<void(const std::string&)> onSuccess,
                                                 OnFailure onFailure) {
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) return GeneralErrorAction(ErrorType::NetworkError, onFailure);
    std::function<void(const ServerResponse&)> onAnswer;
    std::function<void(const ErrorResponse&)> onNoAnswer;
    // The caller gets the answer's text unparsed; Wrap has only checked it for errors. The lambda
    // uses nothing of the account, so it holds no reference to it.
    Wrap(
        "GetTeacherAssignedQuestions",
        [onSuccess](const ServerResponse& response) {
            if (onSuccess) onSuccess(response.serverResponseCode);
        },
        onFailure, onAnswer, onNoAnswer);
    api->GetTeacherAssignedQuestions(roomId, onAnswer, onNoAnswer);
}

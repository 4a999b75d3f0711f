/*
 * Passes the recorder's store calls on to two singletons: rows and posts go to APICallHandler, the
 * user id and selections come from AccountManager. Both are looked up on each call, so the store
 * keeps no state, and a missing one gives zero, an empty result or no action. The ids from
 * NotYetSentIds feed Contents and SetStatus. Post changes no row status, so the caller has to set
 * it from what done reports before ClearSent can remove anything.
 */
#include "net/MicroBehaviourApiStore.h"

#include "engine/Singleton.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/ErrorResponse.h"
#include "net/ServerResponse.h"

namespace {
APICallHandler* Api() { return engine::Singleton<APICallHandler>::Instance(); }
AccountManager* Account() { return engine::Singleton<AccountManager>::Instance(); }
// Converts by number, so both enums must give the same value to the same status. A value added to
// only one of them would compile and store a wrong status.
APICallHandler::SendToServerStatus ApiStatus(MicroBehaviourStore::Status status) {
    return static_cast<APICallHandler::SendToServerStatus>(static_cast<int>(status));
}
}  // namespace

int MicroBehaviourApiStore::UserId() {
    auto* account = Account();
    return account ? account->UserId() : 0;
}

MicroBehaviourStore::Chosen MicroBehaviourApiStore::ChosenIds() {
    auto* account = Account();
    if (!account) return {};
    return {account->ChosenLevelId(), account->ChosenChapterId(), account->ChosenStageId()};
}

void MicroBehaviourApiStore::ResetInProgress() {
    if (auto* api = Api()) api->ResetInProgressMicroBehaviourLogs();
}

void MicroBehaviourApiStore::Add(const std::string& contentJson) {
    // Without a handler the entry is dropped and the recorder is not told.
    if (auto* api = Api()) api->AddMicroBebaviourLog(contentJson, APICallHandler::SendToServerStatus::NotYetSent);
}

std::vector<int> MicroBehaviourApiStore::NotYetSentIds() {
    auto* api = Api();
    return api ? api->GetNotYetSentMicroBehaviourLogIdList() : std::vector<int>{};
}

std::vector<std::string> MicroBehaviourApiStore::Contents(const std::vector<int>& ids) {
    auto* api = Api();
    return api ? api->GetMicroBehaviourContentJSONStrList(ids) : std::vector<std::string>{};
}

void MicroBehaviourApiStore::SetStatus(const std::vector<int>& ids, Status status) {
    if (auto* api = Api()) api->UpdateMicroBehaviourLogsStatus(ids, ApiStatus(status));
}

void MicroBehaviourApiStore::ClearSent() {
    if (auto* api = Api()) api->ClearSentMicroBehaviourLogs();
}

void MicroBehaviourApiStore::Post(const std::string& body, PostDone done) {
    auto* api = Api();
    if (!api) {
        // Here done runs before Post returns, so the caller must be ready for it at once.
        done(false, "Server error : no API handler");
        return;
    }
    api->PostMicroBehaviour(
        body,
        [done](const ServerResponse& response) {
            // Relies on the response's own success flag, not on the body checks of
            // AccountManager::CheckError. A failure with a body reports just the status, such as
            // "status 500", and leaves the body out.
            if (response.success) {
                done(true, "");
                return;
            }
            done(false, response.serverResponseCode.empty()
                            ? "serverResponse.serverResponseCode == null"
                            : "serverResponse.serverResponseCode : status " + std::to_string(response.statusCode));
        },
        [done](const ErrorResponse& error) { done(false, "Server error : " + error.message); });
}

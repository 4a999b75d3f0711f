// Progress updates, logout and the background transfer of the result queue, with the two
// flags that keep transfers of the queue from overlapping.

#include "config/GameConfig.h"
#include "engine/JsonText.h"
#include "engine/Singleton.h"
#include "model/EntireTrial.h"
#include "net/APICallHandler.h"
#include "net/AccountManager.h"
#include "net/ErrorResponse.h"
#include "net/ServerResponse.h"

using Status = APICallHandler::SendToServerStatus;

namespace {
// Decides whether a progress update or logout carries the queue. In the other modes both send an
// empty list and leave the two flags alone.
bool IsLearningCenter() { return GameConfig::GameMode() == GameConfigEnum::GameMode::LearningCenter; }
}  // namespace

// Reserves the queue for one request: waits for a running transfer, sets the flag, then fills ids
// and rows. Each caller must end with ReleaseQueue, even when nothing was found, because the flag
// stays set on all exits. The pointers have to stay valid across the wait; both callers pass
// locals of their own coroutine.
engine::Task AccountManager::TakeQueue(std::vector<int>* ids, std::vector<EntireTrial>* rows) {
    if (isSynchronizingDataToServer) {
        // Announces the waiting request to the background transfer, which then either skips its
        // turn or waits for both flags. A logout or progress update thus goes ahead of it.
        isAPIWaitingToSyncDataToServer = true;
        QVLOG_Normal("Waiting for the data being synchronized to server", Log::Category::Network);
        co_await engine::WaitUntil([this] { return !isSynchronizingDataToServer; });
    }
    // Set before the waiting flag is cleared, so the two are never both false between the wait and
    // the transfer.
    isSynchronizingDataToServer = true;
    isAPIWaitingToSyncDataToServer = false;
    auto* api = engine::Singleton<APICallHandler>::Instance();
    // The flag is left set on purpose: the caller finds no handler either, and its no-answer path
    // releases the queue.
    if (!api) co_return;
    *ids = api->GetNotYetSentEntireTrialLogIdList();
    // With no plays to send the rows stay empty, but the caller still sends its request, since the
    // progress update or logout is needed anyway.
    if (ids->empty()) {
        QVLOG_Normal("No entire trial log is needed to sync to server.", Log::Category::Network);
        co_return;
    }
    *rows = api->GetEntireTrialLogList(*ids);
    // From here on the transfer concerns these ids only. A play added later is not among them and
    // keeps its own status for the next transfer.
    api->UpdateEntireTrialLogsStatus(*ids, Status::InProgress);
}

// Ends what TakeQueue or the background transfer began. Sent rows are marked before the clearing
// call, which works by that mark; after a failure they return to NotYetSent and go out with a
// later transfer.
void AccountManager::ReleaseQueue(const std::vector<int>& ids, bool sent) {
    if (auto* api = engine::Singleton<APICallHandler>::Instance()) {
        if (sent) {
            api->UpdateEntireTrialLogsStatus(ids, Status::SentToServer);
            api->ClearSentEntireTrialLogs();
        } else {
            api->UpdateEntireTrialLogsStatus(ids, Status::NotYetSent);
        }
    }
    // Stands outside the handler check, since a flag left set would keep every later WaitUntil on
    // it from finishing.
    isSynchronizingDataToServer = false;
}

// ---- progress update

void AccountManager::UpdateUserProgress(bool isFromGetLevelList, std::function<void()> onSuccess, OnFailure onFailure) {
    StartCoroutine(UpdateUserProgressTask(isFromGetLevelList, std::move(onSuccess), std::move(onFailure)));
}

// The callbacks are taken by value because the coroutine may be suspended in TakeQueue long after
// the caller has returned.
engine::Task AccountManager::UpdateUserProgressTask(bool isFromGetLevelList, std::function<void()> onSuccess,
                                                    OnFailure onFailure) {
    // Read once and captured below, so that taking and releasing the queue follow the same
    // decision.
    const bool queue = IsLearningCenter();
    std::vector<int> ids;
    std::vector<EntireTrial> rows;
    if (queue) co_await TakeQueue(&ids, &rows);

    engine::Ref<AccountManager> self(this);
    auto onAnswer = [self, queue, ids, isFromGetLevelList, onSuccess, onFailure](const ServerResponse& response) {
        if (!self) return;
        ErrorType type = CheckError(&response);
        if (type != ErrorType::None) {
            self->QVLOG_Important("UpdateUserProgress Failed", Log::Category::Network);
            // The queue is released before onFailure can run, so a callback that starts another
            // transfer does not find the flag still set by this one.
            if (queue) self->ReleaseQueue(ids, false);
            self->GeneralErrorAction(type, onFailure);
            return;
        }
        self->QVLOG_Normal("UpdateUserProgress Success.", Log::Category::Network);
        if (queue) self->ReleaseQueue(ids, true);
        auto body = engine::ParseJsonText<nlohmann::ordered_json>(response.serverResponseCode);
        // An answer without "result" passes a null JSON value on to UpdateLoggedInUserInfo.
        self->UpdateLoggedInUserInfo(body.is_object() ? body.value("result", nlohmann::ordered_json()) : nullptr,
                                     isFromGetLevelList);
        if (onSuccess) onSuccess();
    };
    auto onNoAnswer = [self, queue, ids, onFailure](const ErrorResponse&) {
        if (!self) return;
        self->QVLOG_Important("Server error", Log::Category::Network);
        if (queue) self->ReleaseQueue(ids, false);
        self->GeneralErrorAction(ErrorType::NetworkError, onFailure);
    };
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) {
        // Takes the same path as a lost answer, so the queue is released and the caller told. A
        // bare return would leave the flag set for good.
        onNoAnswer(ErrorResponse{});
        co_return;
    }
    api->PostUserProgress(rows, onAnswer, onNoAnswer);
}

// ---- logout

void AccountManager::Logout(std::function<void()> onSuccess, OnFailure onFailure) {
    StartCoroutine(LogoutTask(std::move(onSuccess), std::move(onFailure)));
}

// Sends the queued plays along with the logout request. The local account is reset only after the
// server confirms; on an error or no answer the user stays logged in here and the plays go back to
// the queue.
engine::Task AccountManager::LogoutTask(std::function<void()> onSuccess, OnFailure onFailure) {
    const bool queue = IsLearningCenter();
    std::vector<int> ids;
    std::vector<EntireTrial> rows;
    if (queue) co_await TakeQueue(&ids, &rows);

    engine::Ref<AccountManager> self(this);
    auto onAnswer = [self, queue, ids, onSuccess, onFailure](const ServerResponse& response) {
        if (!self) return;
        ErrorType type = CheckError(&response);
        if (type != ErrorType::None) {
            self->QVLOG_Important("Logout Failed. ErrorType = " + ErrorTypeName(type), Log::Category::Network);
            if (queue) self->ReleaseQueue(ids, false);
            self->GeneralErrorAction(type, onFailure);
            return;
        }
        self->QVLOG_Normal("Logout Success.", Log::Category::Network);
        // The order matters: the rows are settled first, then the socket is closed through its
        // optional hook, then the account is reset, and only then does onSuccess run on the
        // logged-out state.
        if (queue) self->ReleaseQueue(ids, true);
        if (logoutCollaborationSocket) logoutCollaborationSocket();
        self->InitAfterLogout();
        if (onSuccess) onSuccess();
    };
    auto onNoAnswer = [self, queue, ids, onFailure](const ErrorResponse&) {
        if (!self) return;
        self->QVLOG_Important("Logout Failed. ErrorType = " + ErrorTypeName(ErrorType::NetworkError),
                              Log::Category::Network);
        if (queue) self->ReleaseQueue(ids, false);
        self->GeneralErrorAction(ErrorType::NetworkError, onFailure);
    };
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) {
        onNoAnswer(ErrorResponse{});
        co_return;
    }
    api->UserLogout(rows, onAnswer, onNoAnswer);
}

// ---- background transfer

void AccountManager::TrySyncDataToServer(bool isQueueToCallAPI, std::function<void()> onSuccess, OnFailure onFailure) {
    StartCoroutine(TrySyncDataToServerTask(isQueueToCallAPI, std::move(onSuccess), std::move(onFailure)));
}

// Sends the queue on its own, without a progress update or logout. onSuccess does not prove that
// plays were sent: it also runs when another transfer is busy, when there is no token and when the
// queue is empty.
engine::Task AccountManager::TrySyncDataToServerTask(bool isQueueToCallAPI, std::function<void()> onSuccess,
                                                     OnFailure onFailure) {
    QVLOG_Normal("TrySyncDataToServer", Log::Category::Network);
    if (isSynchronizingDataToServer || isAPIWaitingToSyncDataToServer) {
        if (!isQueueToCallAPI) {
            QVLOG_Normal("Already synchronizing data to server. Do not queue and return onSuccess.",
                         Log::Category::Network);
            if (onSuccess) onSuccess();
            co_return;
        }
        // Waiting for both flags lets a progress update or logout that is already in line go
        // first.
        co_await engine::WaitUntil([this] { return !isSynchronizingDataToServer && !isAPIWaitingToSyncDataToServer; });
    }
    // Taken before the checks below, so each early exit has to clear it itself. They do so before
    // calling back, which lets the callback start a new transfer.
    isSynchronizingDataToServer = true;
    if (Token().empty()) {
        QVLOG_Normal("No token. Do not sync data and return onSuccess.", Log::Category::Network);
        isSynchronizingDataToServer = false;
        if (onSuccess) onSuccess();
        co_return;
    }
    auto* api = engine::Singleton<APICallHandler>::Instance();
    if (!api) {
        isSynchronizingDataToServer = false;
        GeneralErrorAction(ErrorType::NetworkError, onFailure);
        co_return;
    }
    std::vector<int> ids = api->GetNotYetSentEntireTrialLogIdList();
    // Unlike TakeQueue's callers, this one has nothing else to tell the server, so an empty queue
    // means no request.
    if (ids.empty()) {
        QVLOG_Normal("No entire trial log is needed to sync to server.", Log::Category::Network);
        isSynchronizingDataToServer = false;
        if (onSuccess) onSuccess();
        co_return;
    }
    std::vector<EntireTrial> rows = api->GetEntireTrialLogList(ids);
    api->UpdateEntireTrialLogsStatus(ids, Status::InProgress);

    engine::Ref<AccountManager> self(this);
    auto onAnswer = [self, ids, onSuccess, onFailure](const ServerResponse& response) {
        if (!self) return;
        ErrorType type = CheckError(&response);
        if (type != ErrorType::None) {
            self->QVLOG_Important("SyncDataToServer Failed", Log::Category::Network);
            self->ReleaseQueue(ids, false);
            self->GeneralErrorAction(type, onFailure);
            return;
        }
        self->QVLOG_Normal("SyncDataToServer Success.", Log::Category::Network);
        self->ReleaseQueue(ids, true);
        if (onSuccess) onSuccess();
    };
    // A missing answer does not tell whether the plays arrived, so they are put back and sent
    // again later.
    auto onNoAnswer = [self, ids, onFailure](const ErrorResponse&) {
        if (!self) return;
        self->QVLOG_Important("Server error", Log::Category::Network);
        self->ReleaseQueue(ids, false);
        self->GeneralErrorAction(ErrorType::NetworkError, onFailure);
    };
    api->SyncDataToServer(rows, onAnswer, onNoAnswer);
}

// Waits first, so the first attempt comes after repeatTime seconds. The call only starts a
// transfer and does not wait for its end. With a repeatTime of 60 and a transfer running from 60
// to 150, the attempt at 120 finds the flag set and skips; the one at 180 looks at the queue
// again.
engine::Task AccountManager::SyncDataToServerInfiniteLoop(float repeatTime) {
    while (true) {
        co_await engine::WaitForSeconds(repeatTime);
        TrySyncDataToServer(false, nullptr, nullptr);
    }
}

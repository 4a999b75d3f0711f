/*
 * Turns calls into requests and hands their answers back on a later frame. An endpoint builds an
 * APIRequest, Send records a masked copy and passes the request to the transport, and the
 * transport's answer becomes a closure in replies_ that Update runs. The question checksums are
 * separate from this: a list of rows in memory, searched from start to end.
 */
#include "net/APICallHandler.h"

#include "engine/Singleton.h"
#include "net/AccountManager.h"
#include "telemetry/MaskedSecret.h"

#include <utility>

void APICallHandler::GetQuestionDetail(int questionId, OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    APIRequest request;
    request.method = "POST";
    request.path = "question/detail";
    std::string token;
    // Without an AccountManager the request still goes out, with an empty token.
    if (auto* account = engine::Singleton<AccountManager>::Instance()) token = account->Token();
    request.fields = {{"token", token}, {"questionId", std::to_string(questionId)}};
    Send(std::move(request), std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::Send(APIRequest request, OnSuccess onSuccess, OnFailure onFailure) {
    // Masking works on a copy, because the transport still needs the real token in the request.
    APIRequest kept = request;
    for (auto& [key, value] : kept.fields)
        if (key == "token") value = MaskedSecret(value);
    sent_.push_back(std::move(kept));
    while (sent_.size() > kMaxSentRecords) sent_.pop_front();
    // The callbacks test this reference before touching the queue, so an answer that finds it
    // empty is dropped.
    engine::Ref<APICallHandler> self(this);
    // Whatever the transport does, the caller hears on a later frame.
    auto deliverSuccess = [self, onSuccess](const ServerResponse& response) {
        if (!self) return;
        // The response is captured by value, since the transport's object need not outlive this
        // call.
        self->replies_.push_back([onSuccess, response] {
            if (onSuccess) onSuccess(response);
        });
    };
    auto deliverFailure = [self, onFailure](const ErrorResponse& error) {
        if (!self) return;
        self->replies_.push_back([onFailure, error] {
            if (onFailure) onFailure(error);
        });
    };
    if (transport_) {
        transport_(request, deliverSuccess, deliverFailure);
        return;
    }
    // The failure takes the same queue as a real answer, so onFailure runs from Update and not
    // inside Send.
    ErrorResponse noAnswer;
    noAnswer.message = "no connection to the game server";
    noAnswer.type = "NoTransport";
    deliverFailure(noAnswer);
}

void APICallHandler::Update() {
    // Replies that arrive while these run wait for the next frame.
    size_t count = replies_.size();
    for (size_t i = 0; i < count && !replies_.empty(); ++i) {
        // The reply leaves the queue before it runs, so a callback that sends again or calls
        // Update cannot meet it a second time.
        auto reply = std::move(replies_.front());
        replies_.pop_front();
        reply();
    }
}

std::vector<StageChecksumRecord> APICallHandler::GetChecksumByQuestionId(int stageId) const {
    const std::string key = std::to_string(stageId);
    std::vector<StageChecksumRecord> rows;
    for (const auto& row : stageChecksums_)
        if (row.question_id == key) rows.push_back(row);
    return rows;
}

// Adds a row even when the question already has one; UpdateChecksumById then changes them all.
void APICallHandler::InsertChecksum(int question_id, const std::string& checksum) {
    stageChecksums_.push_back({nextChecksumRowId_++, std::to_string(question_id), checksum});
}

// Changes existing rows only: for a question without a row nothing happens.
void APICallHandler::UpdateChecksumById(int question_id, const std::string& checksum) {
    const std::string key = std::to_string(question_id);
    for (auto& row : stageChecksums_)
        if (row.question_id == key) row.checksum = checksum;
}

bool APICallHandler::AddEntireTrialLog(const EntireTrial& entireTrial) {
    QVLOG_Important("AddEntireTrialLog : not queued, there is no game database to keep it in (question " +
                        std::to_string(entireTrial.question_id) + " , " + entireTrial.status + ")",
                    Log::Category::Network);
    return false;
}

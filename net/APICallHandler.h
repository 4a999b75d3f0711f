#pragma once

#include "net/APIRequest.h"
#include "net/ErrorResponse.h"
#include "net/ServerResponse.h"
#include "net/StageChecksumRecord.h"
#include "model/EntireTrial.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Every endpoint of the game server's API, and the local records the game keeps about the
// server's content. One per process (engine::Singleton).
//
// Requests are handed to the transport; its answer is delivered to the caller's callbacks on a
// later frame, during the frame loop (never inside the call that made the request). Until the
// HTTP client is wired in, the default transport gets no answer: every request reports a
// failure without an answer.
//
// The question checksums are kept in memory for the life of the process until the game
// database is wired in; the operations already have the database's semantics (rows keyed by
// the question id written as text).
class APICallHandler : public Quorvane::LogableMonoBahaviour {
public:
    using OnSuccess = std::function<void(const ServerResponse&)>;
    using OnFailure = std::function<void(const ErrorResponse&)>;
    // Sends one request and reports exactly once, through one of the two callbacks.
    using Transport = std::function<void(const APIRequest&, OnSuccess, OnFailure)>;

    static inline const std::string AssetChecksumTableName = "asset_checksum";
    static inline const std::string EntireTrialDetailsTableName = "entire_trial_log";
    static inline const std::string StageChecksumTableName = "stagemap";

    // ---- Endpoints ----

    // POST "question/detail" with the fields "token" and "questionId"; the answer's "result"
    // holds the stage definition.
    void GetQuestionDetail(int questionId, OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);

    // The way requests leave the game; an empty transport restores the default (no answer).
    void SetTransport(Transport transport) { transport_ = std::move(transport); }
    // The last kMaxSentRecords requests, oldest first, with the value of a "token" field masked
    // (kept for the developer overlay and tests).
    static constexpr size_t kMaxSentRecords = 32;
    const std::deque<APIRequest>& sentRequests() const { return sent_; }

    // ---- Question checksums ----

    // The rows of the question whose "question_id" equals the id written as text.
    std::vector<StageChecksumRecord> GetChecksumByQuestionId(int stageId) const;
    void InsertChecksum(int question_id, const std::string& checksum);
    // Sets the checksum of every row of that question.
    void UpdateChecksumById(int question_id, const std::string& checksum);

    // ---- Stage results waiting to be sent (learning centre) ----

    // Queues the record of a play the server could not take, as a row of "entire_trial_log".
    // False when it is not queued: there is no game database in this build yet, so the record
    // is not kept anywhere and the caller must not count on a later synchronisation.
    bool AddEntireTrialLog(const EntireTrial& entireTrial);

    void Update() override;

private:
    void Send(APIRequest request, OnSuccess onSuccess, OnFailure onFailure);

    Transport transport_;
    std::deque<APIRequest> sent_;
    std::deque<std::function<void()>> replies_;  // delivered in Update, in arrival order
    std::vector<StageChecksumRecord> stageChecksums_;
    int nextChecksumRowId_ = 1;
};

#pragma once

#include "net/APIRequest.h"
#include "net/ErrorResponse.h"
#include "net/ServerResponse.h"
#include "net/StageChecksumRecord.h"
#include "model/EntireTrial.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class NetworkManager;

// Every endpoint of the game server's API, the local queues of records waiting to be sent, and
// the local records the game keeps about the server's content. One per process
// (engine::Singleton).
//
// Requests go through the NetworkManager on the same object to the game server under the
// configured API address; the answer is delivered to the caller's callbacks on a later frame,
// during the frame loop (never inside the call that made the request). A test may put another
// transport in the network's place.
//
// The queue of stage results lives in the game database ("entire_trial_log" of coding.db), the
// queue of micro-behaviour records in the event-log database ("micro_behaviour" of PLLog.db). A
// database error is logged and the operation does nothing (a read gives nothing).
//
// The question checksums are kept in memory for the life of the process until the content
// update is built; the operations already have the database's semantics (rows keyed by the
// question id written as text).
class APICallHandler : public Quorvane::LogableMonoBahaviour {
public:
    using OnSuccess = std::function<void(const ServerResponse&)>;
    using OnFailure = std::function<void(const ErrorResponse&)>;
    // Sends one request and reports exactly once, through one of the two callbacks.
    using Transport = std::function<void(const APIRequest&, OnSuccess, OnFailure)>;

    // The values of "is_sent_to_server" in both queue tables.
    enum class SendToServerStatus : int { NotYetSent = 0, SentToServer = 1, InProgress = 2 };

    static inline const std::string AssetChecksumTableName = "asset_checksum";
    static inline const std::string EntireTrialDetailsTableName = "entire_trial_log";
    static inline const std::string StageChecksumTableName = "stagemap";
    static inline const std::string MicroBehaviourTableName = "micro_behaviour";

    void Start() override;

    // ---- Endpoints (paths under the API address) ----

    // "version": the app version check, with the content packages the server offers.
    void VersionCheck(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    // "user/login" with a username and password (the stored token goes as "guestToken").
    void UserLogin(const std::string& username, const std::string& password, const std::string& loginType,
                   OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    // "user/login" with a token handed over by another app.
    void UserLogin(const std::string& loginToken, const std::string& loginType, OnSuccess onDownloadSuccess,
                   OnFailure onDownloadFailure);
    void GuestLogin(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    void GetUserProfile(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    // PUT "user/profile"; gender 1 is "female", anything else "male".
    void UpdateGenderAndName(int gender, const std::string& nickname, OnSuccess onDownloadSuccess,
                             OnFailure onDownloadFailure);
    // "user/logout", "global/userProgress" and "result/offlineData" carry the saved plays as
    // "resultList" (left out when there are none).
    void UserLogout(const std::vector<EntireTrial>& entireTrialList, OnSuccess onDownloadSuccess,
                    OnFailure onDownloadFailure);
    void PostUserProgress(const std::vector<EntireTrial>& entireTrialList, OnSuccess onDownloadSuccess,
                          OnFailure onDownloadFailure);
    void GetLevelList(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    // The stages of the chosen level (AccountManager::ChosenLevelId).
    void GetStageList(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    // "question/detail"; the answer's "result" holds the stage definition.
    void GetQuestionDetail(int questionId, OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    // "result/entireRoundAnswer": the play just ended.
    void SendResultToServer(const EntireTrial& entireTrial, OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    // "result/updateDifficulty"; no difficulty is sent as "".
    void UpdateResultDifficulty(int resultId, const std::optional<std::string>& difficulty,
                                OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    void SyncDataToServer(const std::vector<EntireTrial>& entireTrialList, OnSuccess onDownloadSuccess,
                          OnFailure onDownloadFailure);
    void GetTeacherAssignedQuestions(const std::string& groupUniqueId, OnSuccess onDownloadSuccess,
                                     OnFailure onDownloadFailure);
    // "privateUse/getAllQuestions", with the developer credential.
    void GetAllQuestions(const std::string& levelFilter, const std::string& stageFilter, OnSuccess onDownloadSuccess,
                         OnFailure onDownloadFailure);
    // The micro-behaviour batch, to the event-log server.
    void PostMicroBehaviour(const std::string& bodyString, OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);
    // The level editor's level list.
    void GetAllLevels(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure);

    // One saved play as the server takes it: the saved form ("userId", "createdAt") or the live
    // one ("token", "lang"), then "questionId", "status", "difficulty" (when not empty) and the
    // members of the play's trials.
    static nlohmann::ordered_json ConstructEntireTrialJSONNode(const EntireTrial& entireTrial, bool isSavedData = true);
    // The saved plays in order; nothing for an empty list.
    static std::optional<nlohmann::ordered_json> ConstructSyncDataJSONArray(const std::vector<EntireTrial>& list);

    // The way requests leave the game; an empty transport restores the network.
    void SetTransport(Transport transport) { transport_ = std::move(transport); }
    // The API address the network sends to; empty: the configured one.
    void SetBaseUrl(std::string baseUrl) { baseUrl_ = std::move(baseUrl); }
    std::string BaseUrl() const;
    // The last kMaxSentRecords requests, oldest first, with the value of a "token" field or of a
    // JSON body's "token" member masked (kept for the developer overlay and tests).
    static constexpr size_t kMaxSentRecords = 32;
    const std::deque<APIRequest>& sentRequests() const { return sent_; }

    // ---- Question checksums ----

    // The rows of the question whose "question_id" equals the id written as text.
    std::vector<StageChecksumRecord> GetChecksumByQuestionId(int stageId) const;
    void InsertChecksum(int question_id, const std::string& checksum);
    // Sets the checksum of every row of that question.
    void UpdateChecksumById(int question_id, const std::string& checksum);

    // ---- Stage results waiting to be sent (game database) ----

    // True when the row was written (false, logged, when the game database is not ready).
    bool AddEntireTrialLog(const EntireTrial& entireTrial);
    // A play being sent live, kept as in progress until its answer: a process that ends before
    // the answer leaves it for the next start, which queues it (in progress goes back to not
    // yet sent). Its row id, or none when it cannot be kept.
    std::optional<int> AddInFlightEntireTrialLog(const EntireTrial& entireTrial);
    void DeleteEntireTrialLog(int id);
    std::vector<int> GetNotYetSentEntireTrialLogIdList();
    std::vector<EntireTrial> GetEntireTrialLogList(const std::vector<int>& idList);
    void UpdateEntireTrialLogsStatus(const std::vector<int>& idList, SendToServerStatus updateToStatus);
    void ClearSentEntireTrialLogs();
    void ClearAllEntireTrialLogs();
    void ResetInProgressEntireTrialLogs();
    // Every queued row, in row order.
    std::vector<EntireTrial> entireTrialLogs();

    // ---- Micro-behaviour records waiting to be sent (event-log database) ----

    void AddMicroBebaviourLog(const std::string& content, SendToServerStatus status);
    std::vector<int> GetNotYetSentMicroBehaviourLogIdList();
    std::vector<std::string> GetMicroBehaviourContentJSONStrList(const std::vector<int>& idList);
    void UpdateMicroBehaviourLogsStatus(const std::vector<int>& idList, SendToServerStatus updateToStatus);
    void ClearSentMicroBehaviourLogs();
    void ResetInProgressMicroBehaviourLogs();

    // "(4,7,9)".
    static std::string IdListText(const std::vector<int>& idList);

    void Update() override;

private:
    void Send(APIRequest request, OnSuccess onSuccess, OnFailure onFailure);
    void SendOverNetwork(const APIRequest& request, OnSuccess onSuccess, OnFailure onFailure);
    NetworkManager* networkManager();
    void PostJson(const std::string& path, const nlohmann::ordered_json& body, OnSuccess onSuccess, OnFailure onFailure);
    void PostFields(const std::string& path, APIRequest::Fields fields, OnSuccess onSuccess, OnFailure onFailure);
    static std::string Token();
    std::optional<int> InsertEntireTrialLog(const EntireTrial& entireTrial, int status, const char* operation);
    // Runs a statement on a queue's database; false (with the error logged) when it failed.
    bool Execute(bool gameDB, const std::string& sql, const char* operation);
    std::vector<int> SelectIds(bool gameDB, const std::string& sql, const char* operation);

    Transport transport_;
    std::string baseUrl_;
    NetworkManager* networkManager_ = nullptr;
    std::deque<APIRequest> sent_;
    struct Reply {
        int sentInFrame = 0;
        std::function<void()> deliver;
    };
    std::deque<Reply> replies_;  // delivered in Update, in arrival order
    std::vector<StageChecksumRecord> stageChecksums_;
    int nextChecksumRowId_ = 1;
};

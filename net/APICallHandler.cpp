#include "net/APICallHandler.h"

#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "net/NetworkManager.h"
#include "shell/GameSetting.h"
#include "shell/LanguageManager.h"
#include "telemetry/MaskedSecret.h"

#include <utility>

namespace {

// The list language code of the current language.
std::string ListLangCode() { return LanguageManager::GetLangCode(GameSetting::Language()).value_or("en-US"); }

// The result language code: "sc", "tc" or "en".
std::string ResultLangCode() {
    switch (GameSetting::Language()) {
        case LangType::SimplifiedChinese: return "sc";
        case LangType::TraditionalChinese: return "tc";
        default: return "en";
    }
}

}  // namespace

void APICallHandler::Start() { networkManager(); }

NetworkManager* APICallHandler::networkManager() {
    if (!networkManager_) {
        networkManager_ = gameObject()->GetComponent<NetworkManager>();
        if (!networkManager_) networkManager_ = gameObject()->AddComponent<NetworkManager>();
    }
    return networkManager_;
}

std::string APICallHandler::BaseUrl() const { return baseUrl_.empty() ? GameDataConstant::APIBaseURL() : baseUrl_; }

std::string APICallHandler::Token() {
    auto* account = engine::Singleton<AccountManager>::Instance();
    return account ? account->Token() : std::string();
}

// ---- endpoints

void APICallHandler::PostFields(const std::string& path, APIRequest::Fields fields, OnSuccess onSuccess,
                                OnFailure onFailure) {
    APIRequest request;
    request.method = "POST";
    request.path = path;
    request.fields = std::move(fields);
    Send(std::move(request), std::move(onSuccess), std::move(onFailure));
}

void APICallHandler::PostJson(const std::string& path, const nlohmann::ordered_json& body, OnSuccess onSuccess,
                              OnFailure onFailure) {
    APIRequest request;
    request.method = "POST";
    request.path = path;
    request.body = body.dump();
    Send(std::move(request), std::move(onSuccess), std::move(onFailure));
}

void APICallHandler::VersionCheck(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    auto* account = engine::Singleton<AccountManager>::Instance();
    const bool firstTime = account && account->IsFirstInstall() == 1;
    PostFields("version",
               {{"os_ver", engine::Application::operatingSystem()},
                {"appVersion", engine::Application::version()},
                {"platform", "android-google-play"},
                {"lang", ListLangCode()},
                {"appBundleID", engine::Application::identifier()},
                {"isFirstTime", firstTime ? "true" : "false"}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::UserLogin(const std::string& username, const std::string& password, const std::string& loginType,
                               OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    PostFields("user/login",
               {{"username", username},
                {"password", password},
                {"loginType", loginType},
                {"userType", "student"},
                {"guestToken", Token()}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::UserLogin(const std::string& loginToken, const std::string& loginType, OnSuccess onDownloadSuccess,
                               OnFailure onDownloadFailure) {
    PostFields("user/login", {{"token", loginToken}, {"loginType", loginType}, {"userType", "student"}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::GuestLogin(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    PostFields("user/login/guest", {}, std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::GetUserProfile(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    PostFields("user/profile", {{"token", Token()}}, std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::UpdateGenderAndName(int gender, const std::string& nickname, OnSuccess onDownloadSuccess,
                                         OnFailure onDownloadFailure) {
    nlohmann::ordered_json body = {
        {"token", Token()}, {"displayName", nickname}, {"gender", gender == 1 ? "female" : "male"}};
    APIRequest request;
    request.method = "PUT";
    request.path = "user/profile";
    request.body = body.dump();
    Send(std::move(request), std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::UserLogout(const std::vector<EntireTrial>& entireTrialList, OnSuccess onDownloadSuccess,
                                OnFailure onDownloadFailure) {
    nlohmann::ordered_json body = {{"token", Token()}};
    if (auto list = ConstructSyncDataJSONArray(entireTrialList)) body["resultList"] = std::move(*list);
    PostJson("user/logout", body, std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::PostUserProgress(const std::vector<EntireTrial>& entireTrialList, OnSuccess onDownloadSuccess,
                                      OnFailure onDownloadFailure) {
    nlohmann::ordered_json body = {{"token", Token()}, {"product", GameConfig::GetRuntimeGameModeStringForAPI()}};
    if (auto list = ConstructSyncDataJSONArray(entireTrialList)) body["resultList"] = std::move(*list);
    PostJson("global/userProgress", body, std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::GetLevelList(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    PostFields("question/level/list",
               {{"token", Token()}, {"lang", ListLangCode()}, {"product", GameConfig::GetRuntimeGameModeStringForAPI()}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::GetStageList(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    auto* account = engine::Singleton<AccountManager>::Instance();
    const int levelId = account ? account->ChosenLevelId() : -1;
    PostFields("question/stage/list",
               {{"token", Token()},
                {"levelId", std::to_string(levelId)},
                {"lang", ListLangCode()},
                {"product", GameConfig::GetRuntimeGameModeStringForAPI()}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::GetQuestionDetail(int questionId, OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    PostFields("question/detail", {{"token", Token()}, {"questionId", std::to_string(questionId)}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::SendResultToServer(const EntireTrial& entireTrial, OnSuccess onDownloadSuccess,
                                        OnFailure onDownloadFailure) {
    PostJson("result/entireRoundAnswer", ConstructEntireTrialJSONNode(entireTrial, false), std::move(onDownloadSuccess),
             std::move(onDownloadFailure));
}

void APICallHandler::UpdateResultDifficulty(int resultId, const std::optional<std::string>& difficulty,
                                            OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    PostFields("result/updateDifficulty",
               {{"token", Token()}, {"resultId", std::to_string(resultId)}, {"difficulty", difficulty.value_or("")}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::SyncDataToServer(const std::vector<EntireTrial>& entireTrialList, OnSuccess onDownloadSuccess,
                                      OnFailure onDownloadFailure) {
    nlohmann::ordered_json body = {{"token", Token()}};
    if (auto list = ConstructSyncDataJSONArray(entireTrialList)) body["resultList"] = std::move(*list);
    PostJson("result/offlineData", body, std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::GetTeacherAssignedQuestions(const std::string& groupUniqueId, OnSuccess onDownloadSuccess,
                                                 OnFailure onDownloadFailure) {
    PostFields("collaboration/getGroupDetails", {{"token", Token()}, {"groupUniqueId", groupUniqueId}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::GetAllQuestions(const std::string& levelFilter, const std::string& stageFilter,
                                     OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    GameDataCtx::needAuthorizationHeader = true;
    PostFields("privateUse/getAllQuestions", {{"levelId", levelFilter}, {"stageId", stageFilter}},
               std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::PostMicroBehaviour(const std::string& bodyString, OnSuccess onDownloadSuccess,
                                        OnFailure onDownloadFailure) {
    APIRequest request;
    request.method = "POST";
    request.path = GameDataConstant::APIPostMicroBehaviour();
    request.underApiBase = false;
    request.body = bodyString;
    Send(std::move(request), std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

void APICallHandler::GetAllLevels(OnSuccess onDownloadSuccess, OnFailure onDownloadFailure) {
    APIRequest request;
    request.method = "GET";
    request.path = GameDataConstant::GetAllLevelURL();
    request.underApiBase = false;
    Send(std::move(request), std::move(onDownloadSuccess), std::move(onDownloadFailure));
}

// ---- saved plays

nlohmann::ordered_json APICallHandler::ConstructEntireTrialJSONNode(const EntireTrial& entireTrial, bool isSavedData) {
    nlohmann::ordered_json node = nlohmann::ordered_json::object();
    if (isSavedData) {
        node["userId"] = std::to_string(entireTrial.user_id);
        node["createdAt"] = std::to_string(entireTrial.timestamp);
    } else {
        node["token"] = Token();
        node["lang"] = ResultLangCode();
    }
    node["questionId"] = std::to_string(entireTrial.question_id);
    node["status"] = entireTrial.status;
    if (!entireTrial.difficulty.empty()) node["difficulty"] = entireTrial.difficulty;
    auto trials = nlohmann::ordered_json::parse(entireTrial.trials_json, nullptr, false);
    if (trials.is_object())
        for (auto it = trials.begin(); it != trials.end(); ++it) node[it.key()] = it.value();
    return node;
}

std::optional<nlohmann::ordered_json> APICallHandler::ConstructSyncDataJSONArray(const std::vector<EntireTrial>& list) {
    if (list.empty()) return std::nullopt;
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& trial : list) array.push_back(ConstructEntireTrialJSONNode(trial, true));
    return array;
}

// ---- sending

void APICallHandler::Send(APIRequest request, OnSuccess onSuccess, OnFailure onFailure) {
    APIRequest kept = request;
    for (auto& [key, value] : kept.fields)
        if (key == "token") value = MaskedSecret(value);
    if (kept.body) {
        auto body = nlohmann::ordered_json::parse(*kept.body, nullptr, false);
        if (body.is_object() && body.contains("token") && body["token"].is_string()) {
            body["token"] = MaskedSecret(body["token"].get<std::string>());
            kept.body = body.dump();
        }
    }
    sent_.push_back(std::move(kept));
    while (sent_.size() > kMaxSentRecords) sent_.pop_front();
    engine::Ref<APICallHandler> self(this);
    // Whatever the transport does, the caller hears on a later frame than the one it asked in.
    const int sentInFrame = engine::Time::inFrame() ? engine::Time::frameCount() : engine::Time::frameCount() - 1;
    auto deliverSuccess = [self, onSuccess, sentInFrame](const ServerResponse& response) {
        if (!self) return;
        self->replies_.push_back({sentInFrame, [onSuccess, response] {
                                      if (onSuccess) onSuccess(response);
                                  }});
    };
    auto deliverFailure = [self, onFailure, sentInFrame](const ErrorResponse& error) {
        if (!self) return;
        self->replies_.push_back({sentInFrame, [onFailure, error] {
                                      if (onFailure) onFailure(error);
                                  }});
    };
    if (transport_) {
        transport_(request, deliverSuccess, deliverFailure);
        return;
    }
    SendOverNetwork(request, deliverSuccess, deliverFailure);
}

void APICallHandler::SendOverNetwork(const APIRequest& request, OnSuccess onSuccess, OnFailure onFailure) {
    const std::string url = request.underApiBase ? BaseUrl() + request.path : request.path;
    NetworkManager* network = networkManager();
    const int manager = static_cast<int>(GameDataConstant::ManagerType::Unknown);
    if (request.body) {
        if (request.method == "PUT")
            network->PutRequest(manager, url, *request.body, std::move(onSuccess), std::move(onFailure));
        else
            network->PostRequest(manager, url, *request.body, std::nullopt, std::move(onSuccess), std::move(onFailure));
    } else if (request.method == "GET") {
        network->GetRequest(manager, url, request.fields, std::move(onSuccess), std::move(onFailure));
    } else {
        network->PostRequest(manager, url, request.fields, std::move(onSuccess), std::move(onFailure));
    }
}

void APICallHandler::Update() {
    // Replies that arrive while these run, or to requests of this frame, wait for the next one.
    const int frame = engine::Time::frameCount();
    std::deque<Reply> waiting;
    size_t count = replies_.size();
    for (size_t i = 0; i < count && !replies_.empty(); ++i) {
        Reply reply = std::move(replies_.front());
        replies_.pop_front();
        if (reply.sentInFrame >= frame)
            waiting.push_back(std::move(reply));
        else
            reply.deliver();
    }
    while (!waiting.empty()) {
        replies_.push_front(std::move(waiting.back()));
        waiting.pop_back();
    }
}

// ---- question checksums

std::vector<StageChecksumRecord> APICallHandler::GetChecksumByQuestionId(int stageId) const {
    const std::string key = std::to_string(stageId);
    std::vector<StageChecksumRecord> rows;
    for (const auto& row : stageChecksums_)
        if (row.question_id == key) rows.push_back(row);
    return rows;
}

void APICallHandler::InsertChecksum(int question_id, const std::string& checksum) {
    stageChecksums_.push_back({nextChecksumRowId_++, std::to_string(question_id), checksum});
}

void APICallHandler::UpdateChecksumById(int question_id, const std::string& checksum) {
    const std::string key = std::to_string(question_id);
    for (auto& row : stageChecksums_)
        if (row.question_id == key) row.checksum = checksum;
}

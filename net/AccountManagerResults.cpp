// The account's part in the end of a play: the identity and selections the stage result
// reports, and the requests that send the play, its difficulty, and fetch the teacher's list.

#include "config/GameDataConstant.h"
#include "engine/Preferences.h"
#include "net/AccountManager.h"
#include "model/EntireTrial.h"

using engine::Preferences;

namespace {

// A request that gets no answer: the caller hears of it on the next frame, as from the server.
engine::Task ReportNoAnswer(engine::Ref<AccountManager> account, std::string operation,
                            AccountManager::OnFailure onFailure) {
    co_await engine::NextFrame();
    if (!account) co_return;
    Quorvane::LogableClass::QVLOG_Important(operation + " : not sent, no connection to the game server",
                                            Log::Category::Network);
    account->GeneralErrorAction(AccountManager::ErrorType::NetworkError, onFailure);
}

}  // namespace

int AccountManager::UserId() const { return Preferences::GetInt(GameDataConstant::UserIdKey, 0); }
void AccountManager::SetUserId(int value) { Preferences::SetInt(GameDataConstant::UserIdKey, value); }
int AccountManager::ChosenLevelId() const { return Preferences::GetInt(GameDataConstant::ChosenLevelIdKey, -1); }
void AccountManager::SetChosenLevelId(int value) { Preferences::SetInt(GameDataConstant::ChosenLevelIdKey, value); }
std::string AccountManager::ChosenLevelName() const {
    return Preferences::GetString(GameDataConstant::ChosenLevelNameKey, "");
}
void AccountManager::SetChosenLevelName(const std::string& value) {
    Preferences::SetString(GameDataConstant::ChosenLevelNameKey, value);
}
int AccountManager::ChosenChapterId() const { return Preferences::GetInt(GameDataConstant::ChosenChapterIdKey, -1); }
void AccountManager::SetChosenChapterId(int value) {
    Preferences::SetInt(GameDataConstant::ChosenChapterIdKey, value);
}
std::string AccountManager::ChosenChapterName() const {
    return Preferences::GetString(GameDataConstant::ChosenChapterNameKey, "");
}
void AccountManager::SetChosenChapterName(const std::string& value) {
    Preferences::SetString(GameDataConstant::ChosenChapterNameKey, value);
}
std::string AccountManager::ChosenStageName() const {
    return Preferences::GetString(GameDataConstant::ChosenStageNameKey, "");
}
void AccountManager::SetChosenStageName(const std::string& value) {
    Preferences::SetString(GameDataConstant::ChosenStageNameKey, value);
}
int AccountManager::ResultId() const { return Preferences::GetInt(GameDataConstant::ResultIdKey, 0); }
void AccountManager::SetResultId(int value) { Preferences::SetInt(GameDataConstant::ResultIdKey, value); }
int AccountManager::DisconnectedStatus() const { return Preferences::GetInt(GameDataConstant::DisconnectedStatusKey, 0); }
void AccountManager::SetDisconnectedStatus(int value) {
    Preferences::SetInt(GameDataConstant::DisconnectedStatusKey, value);
}

void AccountManager::SendResultToServer(const EntireTrial&, std::function<void()>, OnFailure onFailure) {
    StartCoroutine(ReportNoAnswer(this, "SendResultToServer", std::move(onFailure)));
}

void AccountManager::SendDifficultyToServer(int, const std::string&, std::function<void()>, OnFailure onFailure) {
    StartCoroutine(ReportNoAnswer(this, "SendDifficultyToServer", std::move(onFailure)));
}

void AccountManager::GetTeacherAssignedQuestions(const std::string&, std::function<void(const std::string&)>,
                                                 OnFailure onFailure) {
    StartCoroutine(ReportNoAnswer(this, "GetTeacherAssignedQuestions", std::move(onFailure)));
}

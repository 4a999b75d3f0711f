#include "app/desktop/DesktopAccount.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"
#include "engine/Task.h"
#include "net/APICallHandler.h"
#include "model/EntireTrial.h"

namespace {
// Answers on the next frame, as a server would.
engine::Task AnswerNextFrame(engine::Ref<DesktopAccount> account, std::function<void()> onSuccess) {
    co_await engine::NextFrame();
    if (account && onSuccess) onSuccess();
}
}  // namespace

void DesktopAccount::SendResultToServer(const EntireTrial& entireTrial, std::function<void()> onSuccess, OnFailure) {
    engine::Singleton<APICallHandler>::Instance()->AddEntireTrialLog(entireTrial);
    ++kept_;
    QVLOG_Normal("SendResultToServer : no server for the developer entry, the play is kept locally (" +
                     entireTrial.status + ", " + entireTrial.difficulty + ")",
                 Log::Category::Network);
    StartCoroutine(AnswerNextFrame(this, std::move(onSuccess)));
}

void DesktopAccount::SendDifficultyToServer(int, const std::string& difficulty, std::function<void()> onSuccess,
                                            OnFailure) {
    QVLOG_Normal("SendDifficultyToServer : no server for the developer entry (" + difficulty + ")",
                 Log::Category::Network);
    StartCoroutine(AnswerNextFrame(this, std::move(onSuccess)));
}

DesktopAccount* DesktopAccount::Install() {
    engine::GameObject* holder = engine::GameObject::Create("(singleton) AccountManager");
    engine::GameObject::DontDestroyOnLoad(holder);
    auto* account = holder->AddComponent<DesktopAccount>();
    engine::Singleton<AccountManager>::Instance();  // takes the one present
    return account;
}

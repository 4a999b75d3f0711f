/*
 * Takes the token out of a login link and routes it by the active scene. The token goes into
 * GameDataCtx before any routing, because both the login callback and a login scene loaded later
 * depend on it being there. If the account manager already holds a token, the chosen route is
 * handed to AskToSwitchAccount as a callback instead of running at once.
 */
#include "scenes/AppCallAppLoginPort.h"

#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "model/GameDataCtx.h"
#include "net/AccountManager.h"
#include "scenes/LoginManager.h"
#include "storage/GameUtil.h"

void AppCallAppLoginPort::onDeeplink(const std::string& deeplink) {
    if (deeplink.rfind(DEEPLINK_PREFIX_STR, 0) != 0) {
        QVLOG_Minor("onDeeplink : not a login link; ignored", Log::Category::Network);
        return;
    }
    const std::string token = deeplink.substr(DEEPLINK_PREFIX_STR.size());
    if (token.empty()) {
        QVLOG_Minor("onDeeplink : the link carries no token; ignored", Log::Category::Network);
        return;
    }
    GameDataCtx::ZUDAAppCallAppToken = token;
    const std::string scene = engine::SceneManager::GetActiveScene().name;
    QVLOG_Normal("onDeeplink : a login token arrived in the scene " + scene, Log::Category::Network);
    if (scene == "GameConfig") return;  // the login screen's token check picks it up

    AccountManager* account = engine::Singleton<AccountManager>::Instance();
    // A missing account manager counts as no stored token, so the player is not asked.
    const bool hasStoredToken = account && !account->Token().empty();
    if (scene == LoginManager::kSceneName) {
        auto* login = engine::GameObject::FindObjectOfType<LoginManager>();
        if (!login) {
            QVLOG_Critical("Login Manager instance not found", Log::Category::Network);
            return;
        }
        engine::Ref<LoginManager> manager(login);
        // This may run much later, once the player has answered, so it checks the manager again
        // and reads the token afresh instead of capturing it.
        auto logIn = [manager] {
            if (!manager || GameDataCtx::ZUDAAppCallAppToken.empty()) return;
            GameUtil::ShowLoadingCanvas();
            manager->ZudaTokenLogin(GameDataCtx::ZUDAAppCallAppToken);
        };
        if (!hasStoredToken) return logIn();
        LoginManager::AskToSwitchAccount(logIn, nullptr);
        return;
    }
    auto toLogin = [] {
        GameUtil::ShowLoadingCanvas();
        engine::SceneManager::LoadScene(LoginManager::kSceneName);
    };
    if (!hasStoredToken) return toLogin();
    LoginManager::AskToSwitchAccount(toLogin, nullptr);
}

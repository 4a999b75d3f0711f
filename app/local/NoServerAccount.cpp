/*
 * Installs the account used without a game server on an object that outlives scenes, before the
 * AccountManager singleton is first requested.
 */
#include "app/local/NoServerAccount.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"

NoServerAccount* NoServerAccount::Install() {
    engine::GameObject* holder = engine::GameObject::Create("(singleton) AccountManager");
    engine::GameObject::DontDestroyOnLoad(holder);
    auto* account = holder->AddComponent<NoServerAccount>();
    engine::Singleton<AccountManager>::Instance();  // takes the one present
    return account;
}

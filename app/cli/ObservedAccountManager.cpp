/*
 * Creates the observing account on an object that outlives scene changes, then makes the first
 * singleton lookup itself so that later lookups find this one.
 */
#include "app/cli/ObservedAccountManager.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"

ObservedAccountManager* ObservedAccountManager::Install() {
    engine::GameObject* holder = engine::GameObject::Create("(singleton) AccountManager");
    engine::GameObject::DontDestroyOnLoad(holder);
    auto* account = holder->AddComponent<ObservedAccountManager>();
    // The single-instance access takes the one already present.
    engine::Singleton<AccountManager>::Instance();
    return account;
}

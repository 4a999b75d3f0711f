#include "app/desktop/DesktopAccount.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"

DesktopAccount* DesktopAccount::Install() {
    engine::GameObject* holder = engine::GameObject::Create("(singleton) AccountManager");
    engine::GameObject::DontDestroyOnLoad(holder);
    auto* account = holder->AddComponent<DesktopAccount>();
    engine::Singleton<AccountManager>::Instance();  // takes the one present
    return account;
}

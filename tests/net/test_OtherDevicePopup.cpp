// The popup that tells the player that their account was opened on another device, in the
// editions that change no scene after it.

#include "NetFixture.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/UISelectable.h"
#include "scenes/ShellTemplates.h"
#include "server/AccountStore.h"

#include <httplib.h>

using namespace nettest;

namespace {

class KestrinOtherDeviceTest : public NetTest {
protected:
    void SetUp() override { SetUpEdition(GameConfigEnum::GameMode::Kestrin); }
};

TEST_F(KestrinOtherDeviceTest, ThePopupClosesOnItsButtonAndTheAccountIsCleared) {
    AccountManager::otherDeviceLoggedInPopup = nullptr;
    ShellTemplates::RegisterAll();
    std::vector<std::string> loaded;
    for (const char* scene : {"Login", "VerifyAppData", "VerifyAppData_RYX"})
        engine::SceneManager::RegisterScene(scene, [&loaded, scene] { loaded.push_back(scene); });
    ASSERT_TRUE(server->store().AddAccount("ana", "pw-ana-4321"));
    Outcome first;
    account->Login("ana", "pw-ana-4321", "1", first.okJson(), first.fail());
    ASSERT_TRUE(Wait(first));
    ASSERT_EQ(first.successes, 1);
    httplib::Client other("127.0.0.1", server->port());
    ASSERT_TRUE(other.Post("/api/user/login", httplib::Params{{"username", "ana"}, {"password", "pw-ana-4321"},
                                                               {"loginType", "1"}, {"userType", "student"}}));

    Outcome progress;
    account->UpdateUserProgress(false, progress.ok(), progress.fail());
    ASSERT_TRUE(Wait(progress));
    ASSERT_EQ(progress.failures, std::vector<ErrorType>{ErrorType::OtherDeviceLoggedIn});
    engine::GameObject* popup = engine::GameObject::Find("LCGeneralPopupCanvas(Clone)");
    ASSERT_NE(popup, nullptr);
    auto* button = popup->GetComponentInChildren<engine::Button>();
    ASSERT_NE(button, nullptr);
    engine::Input::Click(button->gameObject());
    for (int i = 0; i < 5; ++i) engine::Engine::Frame();

    EXPECT_EQ(engine::GameObject::Find("LCGeneralPopupCanvas(Clone)"), nullptr) << "the popup is gone";
    EXPECT_EQ(account->Token(), "");
    EXPECT_EQ(account->IsGuestAccount(), 1);
    // With the account cleared, the edition starts again at its start-up screen (which signs in
    // as a guest again) rather than staying on a screen whose calls would all fail.
    EXPECT_EQ(loaded, std::vector<std::string>{"VerifyAppData_RYX"});
}

}  // namespace

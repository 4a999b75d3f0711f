// Logging out from the settings panel with the player's real account against the reference server.

#include "NetFixture.h"
#include "config/GameDataConstant.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/UISelectable.h"
#include "scenes/SettingsPanelBuilder.h"
#include "scenes/ShellTemplates.h"
#include "server/AccountStore.h"
#include "shell/LoadingOverlay.h"
#include "shell/SettingsPanel.h"

using namespace nettest;

namespace {

class SettingsLogoutTest : public NetTest {
protected:
    std::vector<std::string> loaded;
    SettingsPanel* panel = nullptr;

    void SetUp() override {
        NetTest::SetUp();
        ShellTemplates::RegisterAll();
        // The scene is a stub that only records its name, so a test can see that the logout got as
        // far as changing the scene.
        engine::SceneManager::RegisterScene("VerifyAppData", [this] { loaded.push_back("VerifyAppData"); });
        engine::Preferences::SetInt(GameDataConstant::LearningCenterTutorialStateKey, 1);
        panel = BuildSettingsPanel(nullptr);
        engine::Engine::Frame();
    }
    // EXPECT is used here because the ASSERT macros return without a value, which a function
    // returning int does not allow.
    int LogIn() {
        EXPECT_TRUE(server->store().AddAccount("kai", "pw-kai-2468"));
        Outcome o;
        account->Login("kai", "pw-kai-2468", "1", o.okJson(), o.fail());
        EXPECT_TRUE(Wait(o));
        EXPECT_EQ(o.successes, 1);
        return account->UserId();
    }
    // A failed ASSERT leaves only this helper, not the calling test. The frame after the click
    // lets the interface react before the next object is looked up.
    static void Tap(const std::string& name) {
        engine::GameObject* g = engine::GameObject::Find(name);
        ASSERT_NE(g, nullptr) << name;
        engine::Input::Click(g);
        engine::Engine::Frame();
    }
};

TEST_F(SettingsLogoutTest, TheQueuedPlaysReachTheServerBeforeTheAccountIsCleared) {
    const int user = LogIn();
    // Both plays carry the id of the signed-in user, so the server can count them under that
    // account once the logout has sent them.
    api->AddEntireTrialLog(Play(user, 1, 3));
    api->AddEntireTrialLog(Play(user, 2, 1));
    Tap("SettingsButton");
    ASSERT_TRUE(engine::GameObject::Find("LogoutButton")) << "a signed-in player can log out";
    Tap("LogoutButton");
    Tap("LogoutConfirmButton");
    // The overlay covers the time in which the queue is still being sent; the scene changes only
    // later, while frames are pumped.
    EXPECT_TRUE(LoadingOverlay::IsShown());
    ASSERT_TRUE(PumpUntil([&] { return !loaded.empty(); })) << AllLogs();
    EXPECT_EQ(loaded, std::vector<std::string>{"VerifyAppData"});
    EXPECT_EQ(server->store().CountPlays(user), 2);
    EXPECT_TRUE(QueueStates().empty());
    EXPECT_EQ(account->Token(), "");
    EXPECT_EQ(account->IsGuestAccount(), 1);
}

TEST_F(SettingsLogoutTest, WithTheServerDownThePlayerMayLogOutOnTheDeviceOnly) {
    const int user = LogIn();
    api->AddEntireTrialLog(Play(user, 1, 2));
    // The server stops only now because the login above needs it, and the queued play can no
    // longer be delivered.
    StopServer();
    Tap("SettingsButton");
    Tap("LogoutButton");
    Tap("LogoutConfirmButton");
    engine::GameObject* popup = nullptr;
    // The condition also stores what it finds, so popup is set as soon as the wait succeeds.
    ASSERT_TRUE(PumpUntil([&] { return (popup = engine::GameObject::Find("LCGeneralPopupCanvas(Clone)")) != nullptr; }));
    EXPECT_FALSE(LoadingOverlay::IsShown());
    EXPECT_FALSE(account->Token().empty()) << "nothing is cleared before the player chooses";
    EXPECT_EQ(QueueStates(), std::vector<int>{0}) << "the play stays queued";
    auto buttons = popup->GetComponentsInChildren<engine::Button>();
    ASSERT_EQ(buttons.size(), 2u);
    // The second button is the one that logs out on the device alone. One frame is enough for it,
    // as no reply from the server is awaited.
    engine::Input::Click(buttons[1]->gameObject());
    engine::Engine::Frame();
    EXPECT_EQ(loaded, std::vector<std::string>{"VerifyAppData"});
    EXPECT_EQ(account->Token(), "");
}

}  // namespace

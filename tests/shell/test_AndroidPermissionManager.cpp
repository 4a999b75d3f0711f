// The edition's required permissions, asked for one after another.

#include "ShellFixture.h"

#include "engine/GameObject.h"
#include "platform/Permissions.h"
#include "shell/AndroidPermissionManager.h"
#include "shell/AndroidPermissionUIManager.h"

using platform::AndroidPermission;
using platform::Permissions;
using Mode = GameConfigEnum::GameMode;
using Store = GameConfigEnum::AndroidAppPlatform;

namespace {

// Each of the four permission lists holds a different single permission, so the permission that
// comes back tells which list was chosen. The panel and its overlay start hidden, which lets a
// test read their active state as proof that the manager opened them.
class AndroidPermissionManagerTest : public ShellTest {
protected:
    AndroidPermissionManager* manager = nullptr;
    AndroidPermissionUIManager* panel = nullptr;
    std::vector<engine::Label*> labels;

    void SetUp() override {
        ShellTest::SetUp();
        Permissions::Reset();
        Manager();
        engine::GameObject* ui = engine::GameObject::Create("NoPermissionCanvas");
        panel = ui->AddComponent<AndroidPermissionUIManager>();
        panel->permissionOverlay = engine::GameObject::Create("PermissionOverlay", ui);
        panel->noPermissionPanel = engine::GameObject::Create("NoPermissionPanel", ui);
        panel->permissionOverlay->SetActive(false);
        panel->noPermissionPanel->SetActive(false);
        // Order matters, as labels are matched by position: 0 is the heading, 1 the explanation
        // with the app's name, 2 the quit button and 3 the OK button.
        for (int i = 0; i < 4; ++i) {
            labels.push_back(engine::GameObject::Create("Label", ui)->AddComponent<engine::Label>());
            panel->localizedLabels.emplace_back(labels.back());
        }
        manager = engine::GameObject::Create("Permissions")->AddComponent<AndroidPermissionManager>();
        manager->androidPermissionUiManager = panel;
        manager->googlePlayRequiredPermissions_LC = {AndroidPermission::CAMERA};
        manager->googlePlayRequiredPermissions_ZUDA = {AndroidPermission::RECORD_AUDIO};
        manager->amazonRequiredPermissions_LC = {AndroidPermission::READ_CONTACTS};
        manager->amazonRequiredPermissions_ZUDA = {AndroidPermission::WRITE_EXTERNAL_STORAGE};
        // Lets the new components start before a test uses them.
        engine::Engine::Frame();
    }
    void TearDown() override {
        Permissions::Reset();
        ShellTest::TearDown();
    }
    // Walks the platform's own list of names, so a required permission cannot be left out. Each
    // name must convert back to a permission, because the result is dereferenced unchecked.
    static void RefuseAll() {
        for (const auto& name : platform::AndroidPermissionNames())
            Permissions::Refuse(*platform::AndroidPermissionFromName(name), Permissions::Refusal::Refuse);
    }
};

// With everything refused, the result is the whole chosen list. LearningCenter uses the LC lists,
// while ZUDA and Kestrin share the ZUDA ones. SJ_QQ reads the Amazon lists: LearningCenter on
// SJ_QQ gives READ_CONTACTS, just as it does on Amazon.
TEST_F(AndroidPermissionManagerTest, TheStoreAndTheEditionChooseTheList) {
    RefuseAll();
    struct Case {
        Mode mode;
        Store store;
        AndroidPermission expected;
    };
    for (const Case& c : {Case{Mode::LearningCenter, Store::GooglePlay, AndroidPermission::CAMERA},
                          Case{Mode::ZUDA, Store::GooglePlay, AndroidPermission::RECORD_AUDIO},
                          Case{Mode::Kestrin, Store::GooglePlay, AndroidPermission::RECORD_AUDIO},
                          Case{Mode::LearningCenter, Store::SJ_QQ, AndroidPermission::READ_CONTACTS},
                          Case{Mode::LearningCenter, Store::Amazon, AndroidPermission::READ_CONTACTS},
                          Case{Mode::ZUDA, Store::SJ_QQ, AndroidPermission::WRITE_EXTERNAL_STORAGE},
                          Case{Mode::Kestrin, Store::Amazon, AndroidPermission::WRITE_EXTERNAL_STORAGE}}) {
        GameConfig::SetGameMode(c.mode);
        GameConfig::SetAndroidAppPlatform(c.store);
        EXPECT_EQ(manager->GetUnauthorizedRequiredPermissionsBeforeGame(), std::vector<AndroidPermission>{c.expected})
            << static_cast<int>(c.mode) << "/" << static_cast<int>(c.store);
    }
    // After a reset nothing is refused any more, so no permission is left to report.
    Permissions::Reset();
    EXPECT_TRUE(manager->GetUnauthorizedRequiredPermissionsBeforeGame().empty());
}

// Requests go out one at a time in list order. RECORD_AUDIO is allowed, CAMERA is refused, and
// READ_SMS is never asked for. The callback does not run with false; it does not run at all, so a
// caller waiting for an answer gets only the panel.
TEST_F(AndroidPermissionManagerTest, ARefusedSecondPermissionStopsTheAskingAndOpensThePanel) {
    Permissions::Refuse(AndroidPermission::CAMERA, Permissions::Refusal::NeverAskAgain);
    int called = 0;
    manager->HasGrantedAllRequiredPermission(
        {AndroidPermission::RECORD_AUDIO, AndroidPermission::CAMERA, AndroidPermission::READ_SMS},
        [&called](bool) { ++called; });
    // Four frames leave room for one request after another, since answers arrive on later frames.
    engine::Engine::RunFrames(4);
    EXPECT_EQ(Permissions::requested(), (std::vector<AndroidPermission>{AndroidPermission::RECORD_AUDIO, AndroidPermission::CAMERA}));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(panel->noPermissionPanel->activeSelf());
    EXPECT_TRUE(panel->permissionOverlay->activeSelf());
    EXPECT_TRUE(shelltest::ConsoleHas(engine::LogType::Log, "show we need permission, never ask again"));
}

// The callback gets a single true once both permissions are allowed, and the panel stays closed.
TEST_F(AndroidPermissionManagerTest, AllAllowedReportsTrueAfterOneMoreFrame) {
    bool granted = false;
    manager->HasGrantedAllRequiredPermission({AndroidPermission::RECORD_AUDIO, AndroidPermission::CAMERA},
                                             [&granted](bool all) { granted = all; });
    EXPECT_FALSE(granted);  // answered on a later frame, never at once
    engine::Engine::RunFrames(4);
    EXPECT_TRUE(granted);
    EXPECT_FALSE(panel->noPermissionPanel->activeSelf());
    EXPECT_TRUE(shelltest::ConsoleHas(engine::LogType::Log, "allow permission"));
}

// Kestrin shows the Learning Centre name although it shares its permission lists with ZUDA, so the
// app name and the list are chosen by different rules.
TEST_F(AndroidPermissionManagerTest, ThePanelNamesTheEditionsApp) {
    for (auto [mode, app] : {std::pair{Mode::ZUDA, "Velmora needs to"}, std::pair{Mode::LearningCenter, "Velmora Learning Centre needs"},
                             std::pair{Mode::Kestrin, "Velmora Learning Centre needs"}}) {
        GameConfig::SetGameMode(mode);
        // Changing the edition is not a language change, so the refresh is called by hand.
        panel->OnLangChanged();
        // A search limited to position 0 is a starts-with check; the rest of the sentence is left
        // open.
        EXPECT_EQ(labels[1]->text.rfind(app, 0), 0u) << labels[1]->text;
    }
    EXPECT_EQ(labels[0]->text, "Permission needed");
    EXPECT_EQ(labels[2]->text, "Quit");
    EXPECT_EQ(labels[3]->text, "OK");
    // Here the refresh comes from the language event itself and must change the font along with
    // the text.
    Manager()->SetLang(LangType::Thai);
    EXPECT_EQ(labels[2]->text, "ออก");
    EXPECT_EQ(labels[2]->font, LanguageManager::GetFontResource(LangType::Thai));
}

}  // namespace

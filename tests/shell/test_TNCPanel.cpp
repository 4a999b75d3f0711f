// The terms-and-privacy panel over the unpacked terms files.

#include "ShellFixture.h"

#include "config/GameDataConstant.h"
#include "config/GameManager.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UISelectable.h"
#include "scenes/ShellTemplates.h"
#include "shell/TNCPanelManager.h"
#include "support/TestDirs.h"
#include "telemetry/PLLogManager.h"

#include <fstream>

namespace {

// The shared paths are fixed at their first use in a process: this program's writable folder is
// one of its own from the start.
const testsupport::TempDir& ProcessData() {
    // Created at the first call and then shared, so every caller gets the same folder for the
    // whole run.
    static const testsupport::TempDir dir("velmora-shell-data");
    return dir;
}
class ProcessDataFolder : public ::testing::Environment {
public:
    void SetUp() override { engine::Application::SetPersistentDataPath(ProcessData().path()); }
};
// A namespace-scope initializer runs before main, so the environment is registered before the
// tests start, and googletest runs its SetUp ahead of the first test. Googletest owns and deletes
// the object; the pointer exists only to make the call happen.
[[maybe_unused]] auto* const processData = ::testing::AddGlobalTestEnvironment(new ProcessDataFolder);

// Gives each test a fresh terms folder with an English and a Spanish file and one hidden panel.
// The counter closed records how often the callback passed to Show ran.
class TNCPanelTest : public ShellTest {
protected:
    TNCPanelManager* panel = nullptr;
    int closed = 0;

    void SetUp() override {
        ShellTest::SetUp();
        engine::Application::SetPersistentDataPath(ProcessData().path());
        // Guards the deletion below: if the terms path had been fixed to another folder earlier,
        // the test stops here before anything is removed.
        ASSERT_EQ(std::filesystem::path(GameDataConstant::LocalTNCPPFolderPath()), ProcessData() / "tncpp");
        // The folder is shared by all tests of the process, and some of them change or delete its
        // files, so it is rebuilt every time.
        std::filesystem::remove_all(ProcessData() / "tncpp");
        std::filesystem::create_directories(ProcessData() / "tncpp");
        Write(LangType::English, "English terms");
        // Only two languages get a file. The missing Thai one is what the fallback to English is
        // tested with.
        Write(LangType::Spanish, "Términos");
        Manager();
        ShellTemplates::RegisterAll();
        panel = GameManager::GetTNCPanelManager();
        ASSERT_NE(panel, nullptr);
        engine::Engine::Frame();
    }
    static void Write(LangType lang, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // the panel reads it. Binary mode keeps the bytes as given.
        std::ofstream(GameManager::GetTNCPPTxtFilePath(lang), std::ios::binary) << text;
    }
    TNCPanelView& view() const { return *panel->view; }
    static void Tap(engine::GameObject* g) {
        engine::Input::Click(g);
        engine::Engine::Frame();
    }
    static std::vector<std::string> Trackers() {
        std::vector<std::string> names;
        for (const auto& e : engine::Singleton<PLLogManager>::Instance()->loggedEvents()) names.push_back(e.name);
        return names;
    }
};

// Asking a second time must return the same object and not create or show another panel.
TEST_F(TNCPanelTest, TheSceneKeepsOnePanel) {
    EXPECT_EQ(GameManager::GetTNCPanelManager(), panel);
    EXPECT_FALSE(view().wholePanelObject->activeSelf());
}

// The forced form hides the close button and keeps the accept button inactive until the toggle is
// on. Accepting stores the cached version, here "3", as the accepted one.
TEST_F(TNCPanelTest, AForcedPanelClosesOnlyByAcceptingAndStoresTheVersion) {
    engine::Preferences::SetString(GameDataConstant::CachedTNCPPVersionKey, "3");
    panel->Show(true, [this] { ++closed; });
    EXPECT_TRUE(view().wholePanelObject->activeSelf());
    EXPECT_FALSE(view().closeBtn->gameObject()->activeSelf());
    EXPECT_TRUE(view().acceptUIBase->activeSelf());
    EXPECT_FALSE(view().acceptToggle->isOn());
    EXPECT_FALSE(view().acceptBtn->GetIsInteractable());
    EXPECT_EQ(view().tncContentText->text, "English terms");
    EXPECT_EQ(view().titleText->text, "Terms and Privacy");
    EXPECT_EQ(view().acceptBtnText->text, "Accept");

    Tap(view().acceptBtn->gameObject());  // not yet accepted: nothing happens
    EXPECT_EQ(closed, 0);
    Tap(view().acceptToggle->gameObject());
    EXPECT_TRUE(panel->isAccepted);
    EXPECT_TRUE(view().acceptBtn->GetIsInteractable());
    Tap(view().acceptBtn->gameObject());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(view().wholePanelObject->activeSelf());
    EXPECT_EQ(engine::Preferences::GetString(GameDataConstant::UserAcceptedTNCPPVersionKey), "3");
    panel->ClosePanel();
    EXPECT_EQ(closed, 1);  // one close call per show
    // A single event: neither the forced showing, the dead tap nor the second ClosePanel is
    // logged.
    EXPECT_EQ(Trackers(), std::vector<std::string>{"tap_tnp_continue"});
}

// The free form has a close button and no accept part, and unlike the forced one it logs its
// opening.
TEST_F(TNCPanelTest, AFreePanelClosesByItsButtonAndReadsTheFileOncePerLanguage) {
    panel->Show(false, [this] { ++closed; });
    EXPECT_TRUE(view().closeBtn->gameObject()->activeSelf());
    EXPECT_FALSE(view().acceptUIBase->activeSelf());
    Tap(view().closeBtn->gameObject());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Trackers(), (std::vector<std::string>{"tap_tnp_open", "tap_tnp_close"}));

    Write(LangType::English, "changed on disk");
    panel->Show(false, nullptr);
    EXPECT_EQ(view().tncContentText->text, "English terms");  // the loaded text stays

    Manager()->SetLang(LangType::Spanish);
    panel->Show(false, nullptr);
    EXPECT_EQ(view().tncContentText->text, "Términos");
    EXPECT_EQ(view().titleText->text, "Términos y privacidad");
    Manager()->SetLang(LangType::Thai);  // no Thai file: the English one
    panel->Show(false, nullptr);
    // The new English text shows that the file was read again: the text loaded first was kept only
    // until another language took its place.
    EXPECT_EQ(view().tncContentText->text, "changed on disk");
}

// With the English file gone as well there is nothing to fall back to, so a fixed sentence stands
// in for the text.
TEST_F(TNCPanelTest, WithoutAnyTermsFileThePanelSaysSo) {
    std::filesystem::remove_all(ProcessData() / "tncpp");
    panel->Show(false, nullptr);
    EXPECT_EQ(view().tncContentText->text, "The terms cannot be shown right now.");
}

}  // namespace

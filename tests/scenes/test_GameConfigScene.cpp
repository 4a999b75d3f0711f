// The configuration scene: the development form, the last-time choice, the release start, and
// the permission check before the game is entered, all driven through the scene.

#include "scenes/ConfigSceneFixture.h"

#include "config/GameDataConstant.h"

#include <fstream>

using platform::AndroidPermission;
using platform::Permissions;

namespace {
// Positions in the list of sets and in the three address lists, and also the numbers saved for
// those rows. The analytics, platform and mode lists have their own numbering, so these constants
// don't fit them.
constexpr int kDev = 0, kStaging = 1, kProduction = 2, kLocal = 3;
}

TEST_F(ConfigSceneTest, TheFormListsEveryFieldAndStartsOnTheLocalSet) {
    GameConfigSceneManager* m = Open();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->allDropdowns.size(), 7u);
    EXPECT_TRUE(m->allInputField.empty());
    std::vector<std::string> rows;
    // Rows are looked up by object name but listed in the order of allDropdowns, so the index used
    // in the other tests (1 for the base address, 3 for the socket, 4 for analytics) matches the
    // label at that place.
    for (engine::GameObject* row : {Find("gameConfigSetName"), Find("baseURL"), Find("plLogURL"), Find("socketURL"),
                                    Find("analyticsType"), Find("androidAppPlatform"), Find("gameMode")}) {
        ASSERT_NE(row, nullptr);
        rows.push_back(row->transform.Find("Label")->gameObject()->GetComponent<engine::Label>()->text);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"GameConfigSetName", "BaseURL", "PlLogURL", "SocketURL", "AnalyticsType",
                                              "AndroidAppPlatform", "GameMode"}));
    EXPECT_EQ(Captions(*m), (std::vector<std::string>{"Local", "(Local) http://127.0.0.1:8765", "(Local) http://127.0.0.1:8765",
                                                      "(Local) http://127.0.0.1:8766/socket.io/", "None", "GooglePlay",
                                                      "ZUDA"}));
    EXPECT_EQ(m->allDropdowns[1]->options[kStaging].text, "(Orvelle Publisher Staging) https://api-staging.velmora.example");
    EXPECT_FALSE(Shown("PermissionCheckOverlay"));
    EXPECT_EQ(m->ProjectVersionText->text, "Project Version : " + engine::Application::version());
    EXPECT_EQ(m->QVFrameworkVersionText->text, "QV Framework Version : 0.1.0_NotComplete!");
}

TEST_F(ConfigSceneTest, MixedChoiceIsStoredSavedAndEntersTheGame) {
    GameConfigSceneManager* m = Open();
    Choose("gameConfigSetName", kStaging);  // shows the whole staging set
    EXPECT_EQ(m->allDropdowns[1]->value(), kStaging);
    EXPECT_EQ(m->allDropdowns[4]->captionText->text, "Firebase");
    // Choosing a set refills the other rows, so a single row has to be changed after it; the set
    // row itself stays on staging.
    Choose("socketURL", kProduction);  // then the production socket in its own list
    Click("ConfirmButton");

    // One option index per row, in form order: set 1, base 1, log 1, then socket 2 for the
    // separate production choice, analytics 1 (Firebase), platform 0 and mode 0.
    EXPECT_EQ(engine::Preferences::GetString(FrameworkConstant::GameConfigLastTimeKey), "1|1|1|2|1|0|0");
    EXPECT_EQ(GameConfig::BaseURL(), "https://api-staging.velmora.example");
    EXPECT_EQ(GameConfig::SocketURL(), "https://socket.velmora.example/socket.io/");
    EXPECT_EQ(GameConfig::AnalyticsType(), GameConfigEnum::AnalyticsType::Firebase);
    EXPECT_EQ(bootstraps, 1);
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});

    // The next start shows the same choice.
    loaded.clear();
    // The scene is loaded anew, so the manager has to be fetched again; the earlier pointer
    // belongs to the scene that was left.
    m = Open();
    EXPECT_EQ(m->allDropdowns[0]->value(), kStaging);
    // Set row 1 with socket row 2 shows that each row is restored from its own saved field and not
    // worked out from the set.
    EXPECT_EQ(m->allDropdowns[3]->value(), kProduction);
    EXPECT_EQ(m->allDropdowns[1]->value(), kStaging);
}

// A saved choice counts only as a whole: seven numeric fields, each an index its list has. In
// "1|1|1|1|1|0|9" just the mode is out of range, yet the first four rows show 3 (local) and not
// the saved 1.
TEST_F(ConfigSceneTest, ALastChoiceThatDoesNotFitShowsTheDefaultSet) {
    for (const char* saved : {"", "1|1", "1|1|x|1|1|0|0", "1|1|1|1|1|0|9", "-1|1|1|1|1|0|0"}) {
        engine::Preferences::SetString(FrameworkConstant::GameConfigLastTimeKey, saved);
        GameConfigSceneManager* m = Open();
        ASSERT_NE(m, nullptr);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m->allDropdowns[j]->value(), kLocal) << "\"" << saved << "\" row " << j;
        // Analytics is compared by caption because its index isn't a set number: a saved 1 would
        // show "Firebase", while the local set shows "None".
        EXPECT_EQ(m->allDropdowns[4]->captionText->text, "None") << saved;
    }
}

TEST_F(ConfigSceneTest, TheEditionDecidesTheFirstScene) {
    const std::pair<int, const char*> editions[] = {{0, "Login"}, {1, "VerifyAppData_RYX"}, {2, "VerifyAppData"}};
    for (auto [mode, scene] : editions) {
        loaded.clear();
        // The last field is the edition, so mode 1 gives "3|3|3|3|0|0|1". It must be written
        // before Open, which runs the frames in which the form reads it.
        engine::Preferences::SetString(FrameworkConstant::GameConfigLastTimeKey, "3|3|3|3|0|0|" + std::to_string(mode));
        Open();
        Click("ConfirmButton");
        EXPECT_EQ(loaded, std::vector<std::string>{scene});
    }
}

TEST_F(ConfigSceneTest, AReleaseStartStoresProductionWithoutTheForm) {
    engine::Application::SetDebugBuild(false);
    std::string baseAtLoad;
    // Takes the place of the fixture's recorder for this name. Reading the address inside the load
    // callback proves the configuration is already stored when the first scene begins, not merely
    // by the end of the test.
    engine::SceneManager::RegisterScene("Login", [&] {
        loaded.push_back("Login");
        baseAtLoad = GameConfig::BaseURL();
    });
    // Open's frames are enough here: the scene starts, the test's bootstrap answers at once and
    // Login loads without a click. The returned pointer may be compared with null but not
    // followed.
    ASSERT_NE(Open(), nullptr);  // gone with its scene by now
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});
    EXPECT_EQ(baseAtLoad, "https://api.velmora.example");
    EXPECT_EQ(GameConfig::PLLogURL(), "https://eventlog.velmora.example");
    EXPECT_EQ(GameConfig::SocketURL(), "https://socket.velmora.example/socket.io/");
    EXPECT_EQ(GameConfig::AnalyticsType(), GameConfigEnum::AnalyticsType::Firebase);
    EXPECT_EQ(GameConfig::AndroidAppPlatform(), GameConfigEnum::AndroidAppPlatform::GooglePlay);
    EXPECT_EQ(GameConfig::GameMode(), GameConfigEnum::GameMode::ZUDA);
    // A release start leaves no last choice behind, so it can't preselect production in a later
    // development form.
    EXPECT_FALSE(engine::Preferences::HasKey(FrameworkConstant::GameConfigLastTimeKey));
}

TEST_F(ConfigSceneTest, ThePackagedContentIsUnpackedBeforeTheFirstScene) {
    Open(true);
    Click("ConfirmButton");
    // The real bootstrap may need more frames than the three Click runs, so the wait is on the
    // scene being recorded, with a limit.
    ASSERT_TRUE(engine::Engine::RunUntil([this] { return !loaded.empty(); }, 10)) << "the bootstrap never finished";
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "coding.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "PLLog.db"));
    EXPECT_TRUE(std::filesystem::is_directory(data / "tncpp"));
    EXPECT_TRUE(std::filesystem::is_directory(data / "Resources"));
    EXPECT_FALSE(std::filesystem::exists(data / "JSON" / "levelstage.json"));  // the learning centre's only
}

TEST_F(ConfigSceneTest, AFailedBootstrapStaysInTheScene) {
    bootstrapSucceeds = false;
    Open();
    Click("ConfirmButton");
    // The bootstrap was reached and answered false; one call also shows that it isn't tried again
    // by itself.
    EXPECT_EQ(bootstraps, 1);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "GameConfig");
}

TEST_F(ConfigSceneTest, TheClearButtonDeletesEveryPreference) {
    engine::Preferences::SetString("USER_TOKEN", "secret");
    Open();
    Choose("gameConfigSetName", kDev);
    Click("ClearButton");
    // The key has nothing to do with the form, so its loss shows that the button clears the whole
    // store and not just the last choice.
    EXPECT_FALSE(engine::Preferences::HasKey("USER_TOKEN"));
    EXPECT_TRUE(loaded.empty());
}

// ---- permissions ----

TEST_F(ConfigSceneTest, AllPermissionsGrantedEntersTheGameWithoutAsking) {
    Open();
    Click("ConfirmButton");
    // A permission already held is found by checking, so no request is recorded.
    EXPECT_TRUE(Permissions::requested().empty());
    EXPECT_FALSE(Shown("NoPermissionPanel"));
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});
}

TEST_F(ConfigSceneTest, ARefusalOpensThePanelAndTheGameIsNotEntered) {
    Permissions::Refuse(AndroidPermission::READ_EXTERNAL_STORAGE, Permissions::Refusal::Refuse);
    GameConfigSceneManager* m = Open();
    Click("ConfirmButton");
    EXPECT_EQ(Captions(*m)[0], "Local");  // the form stays as it was behind the panel
    // The Google Play edition needs reading then writing; the refused first one stops the asking.
    EXPECT_EQ(Permissions::requested(), std::vector<AndroidPermission>{AndroidPermission::READ_EXTERNAL_STORAGE});
    EXPECT_TRUE(Shown("NoPermissionPanel"));
    EXPECT_TRUE(Shown("PermissionOverlay"));
    // The permission check comes before the bootstrap, so a refusal leaves the content untouched
    // as well.
    EXPECT_EQ(bootstraps, 0);
    EXPECT_TRUE(loaded.empty());
    auto* title = Find("NoPermissionPanel")->transform.Find("TitleText")->gameObject()->GetComponent<engine::Label>();
    EXPECT_EQ(title->text, "需要權限");  // the ZUDA edition's root language

    Click("QuitButton");
    EXPECT_TRUE(engine::Application::isQuitting());
}

TEST_F(ConfigSceneTest, NeverAskAgainLeadsToTheSettingsAndTheCheckRunsOnReturn) {
    Permissions::Refuse(AndroidPermission::WRITE_EXTERNAL_STORAGE, Permissions::Refusal::NeverAskAgain);
    GameConfigSceneManager* m = Open();
    Click("ConfirmButton");
    ASSERT_TRUE(Shown("NoPermissionPanel"));
    EXPECT_EQ(Permissions::requested().size(), 1u);  // reading was granted without asking

    Click("OpenSettingsButton");
    EXPECT_TRUE(m->androidPermissionManager->GetHasClickOpenSettingsBtn());
    EXPECT_EQ(Permissions::openSettingsRequests(), 1);
    // Coming back without a change asks again and the panel stays.
    engine::Application::SetFocus(false);
    // Focus has to be lost first so that this counts as a return. The check then runs because the
    // settings button was pressed before.
    engine::Application::SetFocus(true);
    engine::Engine::RunFrames(3);
    // The return uses up the mark, so one press covers one return and the button must be pressed
    // again for the next.
    EXPECT_FALSE(m->androidPermissionManager->GetHasClickOpenSettingsBtn());
    // The count is a running total: writing was asked for once at the confirm and once more now.
    EXPECT_EQ(Permissions::requested().size(), 2u);
    EXPECT_TRUE(loaded.empty());

    // Allowed in the settings: the next return enters the game.
    Click("OpenSettingsButton");
    Permissions::Grant(AndroidPermission::WRITE_EXTERNAL_STORAGE);
    engine::Application::SetFocus(false);
    engine::Application::SetFocus(true);
    engine::Engine::RunFrames(3);
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});

    // A focus change without the settings button asks nothing.
    size_t asked = Permissions::requested().size();
    engine::Application::SetFocus(false);
    engine::Application::SetFocus(true);
    engine::Engine::RunFrames(2);
    EXPECT_EQ(Permissions::requested().size(), asked);
}

TEST_F(ConfigSceneTest, ASettingFileIsReadAgainAtTheNextCheck) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // UseSettingFile reads it.
    std::ofstream(data / "permissions.txt") << "# refused for the test\nWRITE_EXTERNAL_STORAGE never-ask-again\n";
    std::string error;
    ASSERT_TRUE(Permissions::UseSettingFile(data / "permissions.txt", error)) << error;
    Open();
    Click("ConfirmButton");
    ASSERT_TRUE(Shown("NoPermissionPanel"));
    Click("OpenSettingsButton");
    // Opening the stream empties the file, which drops the refusal. UseSettingFile isn't called
    // again, so entering the game proves that the check on return rereads the file.
    std::ofstream(data / "permissions.txt") << "";  // the player allows it where the setting lives
    engine::Application::SetFocus(false);
    engine::Application::SetFocus(true);
    engine::Engine::RunFrames(3);
    EXPECT_EQ(loaded, std::vector<std::string>{"Login"});
}

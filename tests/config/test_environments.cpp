/*
 * Checks how the environments file becomes the list of configuration sets, and what happens when
 * it cannot be used. The shipped file is read twice, once through the program's loader and once as
 * raw JSON, so that the two can be compared. Edited and damaged copies are written to the process
 * folder and handed to a manager by path. A usable file yields four sets with production among
 * them; an unusable one yields an error and the built-in Local set alone, which also takes the
 * place of production.
 */
#include "ConfigTestSupport.h"

#include "config/EnvironmentSettings.h"
#include "config/GameConfigSetManager.h"
#include "engine/Debug.h"

#include <nlohmann/json.hpp>

#include <fstream>

using GM = GameConfigEnum::GameMode;
using AT = GameConfigEnum::AnalyticsType;
using AP = GameConfigEnum::AndroidAppPlatform;

namespace {
// ordered_json keeps the keys in file order, so a dumped copy has the same layout as the original.
// Parsing throws if the file is absent or malformed, which fails the calling case.
nlohmann::ordered_json ShippedFile() {
    std::ifstream in(configtest::ShippedEnvironmentsFile());
    return nlohmann::ordered_json::parse(in);
}
}  // namespace

using EnvironmentsTest = ConfigTest;

TEST_F(EnvironmentsTest, ShippedFileGivesFourSetsInOrderWithProductionThird) {
    GameConfigSetManager manager;  // the app's own file under the resources folder
    const auto& sets = manager.GetAllConfigSets();
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].gameConfigSetName, "Orvelle Publisher DEV");
    EXPECT_EQ(sets[1].gameConfigSetName, "Orvelle Publisher Staging");
    EXPECT_EQ(sets[2].gameConfigSetName, "Orvelle Publisher Production");
    EXPECT_EQ(sets[3].gameConfigSetName, "Local");
    // Production is a copy of the third entry, and the named members checked next must agree with
    // the list in the same way.
    EXPECT_EQ(manager.GetProductionConfigSet(), sets[2]);
    EXPECT_EQ(manager.gameConfigSet_ZUDA_Dev_GooglePlay, sets[0]);
    EXPECT_EQ(manager.gameConfigSet_ZUDA_Staging_GooglePlay, sets[1]);
    EXPECT_EQ(manager.gameConfigSet_ZUDA_Prod_GooglePlay, sets[2]);
    EXPECT_EQ(manager.gameConfigSet_Local, sets[3]);
    EXPECT_FALSE(configtest::ErrorLogged("environments file"));

    // Stops before index 3 because the Local set uses plain http on the loopback address and would
    // fail the https check.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sets[i].gameConfigSetName);
        EXPECT_EQ(sets[i].analyticsType, AT::Firebase);
        EXPECT_EQ(sets[i].androidAppPlatform, AP::GooglePlay);
        EXPECT_EQ(sets[i].gameMode, GM::ZUDA);
        // rfind with position 0 can match only at the start, so a result of 0 means "starts with".
        EXPECT_EQ(sets[i].baseURL.rfind("https://", 0), 0u);
        // Paths such as "/api/" are appended to the base address, so a closing slash here would be
        // doubled.
        EXPECT_NE(sets[i].baseURL.back(), '/');
    }
    for (const auto& set : sets) {
        const std::string suffix = "/socket.io/";
        // The sizes are unsigned: for an address shorter than the suffix the subtraction below
        // would wrap round to a huge position and substr would throw.
        ASSERT_GE(set.socketURL.size(), suffix.size());
        EXPECT_EQ(set.socketURL.substr(set.socketURL.size() - suffix.size()), suffix) << set.gameConfigSetName;
    }
    // The three environments are really different servers.
    EXPECT_NE(sets[0].baseURL, sets[1].baseURL);
    EXPECT_NE(sets[1].baseURL, sets[2].baseURL);
    EXPECT_NE(sets[0].socketURL, sets[2].socketURL);
}

TEST_F(EnvironmentsTest, LocalSetPointsAtTheReferenceServer) {
    GameConfigSetManager manager(configtest::ShippedEnvironmentsFile());
    const GameConfigSet& local = manager.gameConfigSet_Local;
    EXPECT_EQ(local.baseURL, "http://127.0.0.1:8765");
    EXPECT_EQ(local.plLogURL, "http://127.0.0.1:8765");
    EXPECT_EQ(local.socketURL, "http://127.0.0.1:8766/socket.io/");
    // What the game falls back to must be what the file states.
    EXPECT_EQ(EnvironmentSettings::BuiltInLocal().local, local);
}

TEST_F(EnvironmentsTest, ShippedFileCarriesTheOtherAddressesAndAnEmptyCredential) {
    auto file = ShippedFile();
    EnvironmentSettings s = EnvironmentSettings::Load(configtest::ShippedEnvironmentsFile());
    ASSERT_TRUE(s.loadedFromFile);
    EXPECT_EQ(s.levelEditorURL, file["levelEditorURL"].get<std::string>());
    EXPECT_EQ(s.aboutUsUrl_EN, file["aboutUsUrl_EN"].get<std::string>());
    EXPECT_EQ(s.aboutUsUrl_ZH, file["aboutUsUrl_ZH"].get<std::string>());
    EXPECT_NE(s.aboutUsUrl_EN, s.aboutUsUrl_ZH);
    // The key has to be present even while its value is empty, since a file without it is refused
    // as a whole.
    EXPECT_TRUE(file.contains("developerAuthorization"));
    EXPECT_EQ(s.developerAuthorization, "");
}

// Changes one text, one enum name and the credential in a copy, then expects each change to come
// through. Staging is read back as index 1 of the list.
TEST_F(EnvironmentsTest, SettingsComeFromTheFileNotFromTheCode) {
    auto file = ShippedFile();
    file["environments"]["staging"]["baseURL"] = "https://api.elsewhere.test";
    file["environments"]["production"]["gameMode"] = "LearningCenter";
    file["developerAuthorization"] = "QUJDREVGR0hJSktM";
    auto path = configtest::ProcessDir() / "edited" / "environments.json";
    configtest::WriteFile(path, file.dump(2));

    GameConfigSetManager manager(path);
    EXPECT_EQ(manager.GetAllConfigSets()[1].baseURL, "https://api.elsewhere.test");
    EXPECT_EQ(manager.GetProductionConfigSet().gameMode, GM::LearningCenter);
    EXPECT_EQ(EnvironmentSettings::Load(path).developerAuthorization, "QUJDREVGR0hJSktM");
}

TEST_F(EnvironmentsTest, UnusableFileLogsAnErrorAndFallsBackToTheLocalSet) {
    auto good = ShippedFile();
    auto withoutStaging = good;
    withoutStaging["environments"].erase("staging");
    auto badEnum = good;
    badEnum["environments"]["production"]["analyticsType"] = "Mixpanel";
    auto wrongType = good;
    wrongType["environments"]["development"]["baseURL"] = 42;
    auto noCredential = good;
    noCredential.erase("developerAuthorization");

    struct Case {
        std::string name;
        // An absent content and an empty one are separate cases: the first cannot be opened, the
        // second opens but fails to parse.
        std::optional<std::string> content;  // none: no file at all
        std::string reason;
    };
    // Each entry breaks one thing and names the reason the log must give. The last one holds
    // 1,048,576 letters plus 8 characters of JSON around them, just over the 1 MiB limit, and
    // would otherwise parse.
    const Case cases[] = {
        {"missing", std::nullopt, "cannot be opened"},
        {"empty", "", "not valid JSON"},
        {"truncated", good.dump().substr(0, 120), "not valid JSON"},
        {"array", "[1, 2]", "does not hold a JSON object"},
        {"no-staging", withoutStaging.dump(), "missing \"staging\" in environments"},
        {"bad-enum", badEnum.dump(), "\"Mixpanel\", no member of AnalyticsType"},
        {"wrong-type", wrongType.dump(), "\"baseURL\" in environments.development is not a text"},
        {"no-credential", noCredential.dump(), "missing \"developerAuthorization\""},
        {"huge", "{\"x\":\"" + std::string(1 << 20, 'x') + "\"}", "is larger than 1 MiB"},
    };
    const GameConfigSet local = EnvironmentSettings::BuiltInLocal().local;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, an error logged by an earlier round could satisfy the checks of this
        // one.
        engine::Debug::ClearHistory();
        auto path = configtest::ProcessDir() / "broken" / (c.name + ".json");
        if (c.content) configtest::WriteFile(path, *c.content);

        GameConfigSetManager manager(path);
        // ASSERT, because the next line indexes the list and must not run on an empty one.
        ASSERT_EQ(manager.GetAllConfigSets().size(), 1u);
        EXPECT_EQ(manager.GetAllConfigSets()[0], local);
        EXPECT_EQ(manager.GetProductionConfigSet(), local);
        // The fallback fills the list and the production set, while the named production member
        // stays a default set. Code that reads the named member gets empty addresses in this
        // situation.
        EXPECT_EQ(manager.gameConfigSet_ZUDA_Prod_GooglePlay, GameConfigSet());
        EXPECT_TRUE(configtest::ErrorLogged("Cannot use the environments file"));
        EXPECT_TRUE(configtest::ErrorLogged(c.reason));
        EXPECT_TRUE(configtest::ErrorLogged("Falling back to the Local set"));

        // The running configuration is still a usable one.
        manager.SetRuntimeGameConfig(manager.GetProductionConfigSet());
        EXPECT_EQ(engine::Preferences::GetString("QV_BASE_URL"), "http://127.0.0.1:8765");
        EXPECT_EQ(engine::Preferences::GetString("SOCKET_URL"), "http://127.0.0.1:8766/socket.io/");

        // Loading directly, without a manager, must give the same fallback. loadedFromFile is how
        // a caller can tell it from a real file.
        EnvironmentSettings s = EnvironmentSettings::Load(path);
        EXPECT_FALSE(s.loadedFromFile);
        EXPECT_EQ(s.developerAuthorization, "");
        EXPECT_EQ(s.levelEditorURL, "http://127.0.0.1:8765");
    }
}

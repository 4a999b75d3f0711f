/*
 * Checks the running configuration, which lives entirely in the preferences store under six keys.
 * Accessors read and write that store directly, so a value changed behind them is seen at once and
 * nothing survives closing it except what was flushed to the file. Enums are stored as integers.
 * Several cases close and reopen the fixture's preferences file to prove that values really reach
 * the disk.
 */
#include "ConfigTestSupport.h"

#include "config/GameConfig.h"
#include "config/GameConfigSet.h"
#include "config/GameConfigSetManager.h"

#include <nlohmann/json.hpp>

#include <fstream>

using engine::Preferences;
using GM = GameConfigEnum::GameMode;
using AT = GameConfigEnum::AnalyticsType;
using AP = GameConfigEnum::AndroidAppPlatform;

using GameConfigTest = ConfigTest;

// The fixture starts with an empty store, so texts read as "" and enums as the member with value
// 0.
TEST_F(GameConfigTest, AbsentKeysReadAsDefaults) {
    EXPECT_EQ(GameConfig::BaseURL(), "");
    EXPECT_EQ(GameConfig::PLLogURL(), "");
    EXPECT_EQ(GameConfig::SocketURL(), "");
    EXPECT_EQ(GameConfig::AnalyticsType(), AT::None);
    EXPECT_EQ(GameConfig::AndroidAppPlatform(), AP::GooglePlay);
    EXPECT_EQ(GameConfig::GameMode(), GM::ZUDA);
}

TEST_F(GameConfigTest, RoundTripsThroughThePreferencesFile) {
    GameConfig::SetBaseURL("https://api.round.test");
    GameConfig::SetPLLogURL("https://log.round.test");
    GameConfig::SetSocketURL("https://socket.round.test/socket.io/");
    GameConfig::SetAnalyticsType(AT::Firebase);
    GameConfig::SetAndroidAppPlatform(AP::Amazon);
    GameConfig::SetGameMode(GM::LearningCenter);
    Preferences::Close();  // flushes and forgets

    EXPECT_EQ(GameConfig::BaseURL(), "");  // nothing is kept outside the store
    // Opening the same file again loads what Close wrote, so the values below come from the disk
    // and not from memory.
    Preferences::Open(prefsFile);
    EXPECT_EQ(GameConfig::BaseURL(), "https://api.round.test");
    EXPECT_EQ(GameConfig::PLLogURL(), "https://log.round.test");
    EXPECT_EQ(GameConfig::SocketURL(), "https://socket.round.test/socket.io/");
    EXPECT_EQ(GameConfig::AnalyticsType(), AT::Firebase);
    EXPECT_EQ(GameConfig::AndroidAppPlatform(), AP::Amazon);
    EXPECT_EQ(GameConfig::GameMode(), GM::LearningCenter);

    // The file holds the values under the stored keys.
    std::ifstream in(prefsFile);
    // Reads the file with a separate parser. Each key maps to an object whose "v" member holds the
    // value, and the enum numbers here, such as 2 for Amazon, are what a later run will interpret.
    // Reordering the members would change the meaning of stored files.
    auto doc = nlohmann::json::parse(in);
    EXPECT_EQ(doc["QV_BASE_URL"]["v"], "https://api.round.test");
    EXPECT_EQ(doc["QV_PLLOG_URL"]["v"], "https://log.round.test");
    EXPECT_EQ(doc["SOCKET_URL"]["v"], "https://socket.round.test/socket.io/");
    EXPECT_EQ(doc["QV_ANALYTICS_TYPE"]["v"], 1);
    EXPECT_EQ(doc["QV_ANDROID_APP_PLATFORM"]["v"], 2);
    EXPECT_EQ(doc["GAME_CONFIG_GAME_MODE"]["v"], 2);
}

// Writes through the store and not through the setters, so a copy cached in GameConfig would show
// up as the old address.
TEST_F(GameConfigTest, ReadsWhatTheStoreHoldsNow) {
    GameConfig::SetBaseURL("https://one.test");
    Preferences::SetString("QV_BASE_URL", "https://two.test");
    Preferences::SetInt("GAME_CONFIG_GAME_MODE", 1);
    EXPECT_EQ(GameConfig::BaseURL(), "https://two.test");
    EXPECT_EQ(GameConfig::GameMode(), GM::Kestrin);
    Preferences::DeleteAll();
    EXPECT_EQ(GameConfig::BaseURL(), "");
}

// The first writer stores the base address, log address, analytics type and platform; the second
// adds the game mode and socket address. A complete configuration needs both, and the absence
// checks only work before the second call.
TEST_F(GameConfigTest, TheTwoWritersEachWriteTheirOwnKeys) {
    GameConfigSet set("S", "https://api.s.test", "https://socket.s.test/socket.io/", "https://log.s.test", AT::Firebase,
                      AP::SJ_QQ, GM::Kestrin);
    GameConfig::SetRuntimeQVGameConfig(set);
    EXPECT_EQ(Preferences::GetString("QV_BASE_URL"), "https://api.s.test");
    EXPECT_EQ(Preferences::GetString("QV_PLLOG_URL"), "https://log.s.test");
    // The fallback of -1 is no valid member, so a missing key cannot be mistaken for a stored
    // value.
    EXPECT_EQ(Preferences::GetInt("QV_ANALYTICS_TYPE", -1), 1);
    EXPECT_EQ(Preferences::GetInt("QV_ANDROID_APP_PLATFORM", -1), 1);
    EXPECT_FALSE(Preferences::HasKey("GAME_CONFIG_GAME_MODE"));
    EXPECT_FALSE(Preferences::HasKey("SOCKET_URL"));

    GameConfig::SetRuntimeGameConfig(set);
    EXPECT_EQ(Preferences::GetInt("GAME_CONFIG_GAME_MODE", -1), 1);
    EXPECT_EQ(Preferences::GetString("SOCKET_URL"), "https://socket.s.test/socket.io/");
}

TEST_F(GameConfigTest, ProductionSetIsStoredUnderAllSixKeys) {
    std::ifstream in(configtest::ShippedEnvironmentsFile());
    auto file = nlohmann::json::parse(in);
    const auto& prod = file["environments"]["production"];

    GameConfigSetManager manager;
    ASSERT_EQ(manager.GetProductionConfigSet().gameConfigSetName, "Orvelle Publisher Production");
    manager.SetRuntimeGameConfig(manager.GetProductionConfigSet());
    // Closing and reopening makes the checks cover what was saved, not only what was set.
    Preferences::Close();
    Preferences::Open(prefsFile);

    EXPECT_EQ(Preferences::GetString("QV_BASE_URL"), prod["baseURL"].get<std::string>());
    EXPECT_EQ(Preferences::GetString("QV_PLLOG_URL"), prod["plLogURL"].get<std::string>());
    EXPECT_EQ(Preferences::GetString("SOCKET_URL"), prod["socketURL"].get<std::string>());
    EXPECT_EQ(Preferences::GetInt("QV_ANALYTICS_TYPE", -1), 1);        // Firebase
    // Two of the expected enums are 0, the same as an absent key would normally read. Only the -1
    // fallback shows that they were written.
    EXPECT_EQ(Preferences::GetInt("QV_ANDROID_APP_PLATFORM", -1), 0);  // GooglePlay
    EXPECT_EQ(Preferences::GetInt("GAME_CONFIG_GAME_MODE", -1), 0);    // ZUDA
    // The comparison with the file would also hold if both texts were empty, so this rules that
    // out.
    EXPECT_FALSE(Preferences::GetString("QV_BASE_URL").empty());
}

TEST_F(GameConfigTest, GameModeStringForTheServer) {
    // Modes 0 and 2 have a name for the server. Mode 1 is a real member without one, and 7 is
    // outside the enumeration; both give an empty text. The mode is written as a raw integer
    // because 7 has no member to pass.
    const std::pair<int, std::string> cases[] = {{0, "zuda"}, {1, ""}, {2, "lc"}, {7, ""}};
    for (const auto& [mode, expected] : cases) {
        Preferences::SetInt("GAME_CONFIG_GAME_MODE", mode);
        EXPECT_EQ(GameConfig::GetRuntimeGameModeStringForAPI(), expected) << "mode " << mode;
    }
}

/*
 * Ties each setting to one key of the preference store: a missing text reads as "", and
 * enumerations are stored as integers, with 0, their first member, when missing. The two
 * SetRuntime methods copy separate parts of a GameConfigSet into those keys, so a complete switch
 * of environment needs both; GameConfigSetManagerBase::SetRuntimeGameConfig calls them in turn.
 * The set's own name is not stored.
 */
#include "config/GameConfig.h"

#include "config/FrameworkConstant.h"
#include "config/GameConfigSet.h"
#include "engine/Preferences.h"

using engine::Preferences;

std::string GameConfig::BaseURL() { return Preferences::GetString(FrameworkConstant::BaseURLKey, ""); }
void GameConfig::SetBaseURL(const std::string& value) { Preferences::SetString(FrameworkConstant::BaseURLKey, value); }

std::string GameConfig::PLLogURL() { return Preferences::GetString(FrameworkConstant::PLLogURLKey, ""); }
void GameConfig::SetPLLogURL(const std::string& value) { Preferences::SetString(FrameworkConstant::PLLogURLKey, value); }

GameConfigEnum::AnalyticsType GameConfig::AnalyticsType() {
    return static_cast<GameConfigEnum::AnalyticsType>(Preferences::GetInt(FrameworkConstant::AnalyticsTypeKey, 0));
}
void GameConfig::SetAnalyticsType(GameConfigEnum::AnalyticsType value) {
    Preferences::SetInt(FrameworkConstant::AnalyticsTypeKey, static_cast<int>(value));
}

GameConfigEnum::AndroidAppPlatform GameConfig::AndroidAppPlatform() {
    return static_cast<GameConfigEnum::AndroidAppPlatform>(
        Preferences::GetInt(FrameworkConstant::AndroidAppPlatformKey, 0));
}
void GameConfig::SetAndroidAppPlatform(GameConfigEnum::AndroidAppPlatform value) {
    Preferences::SetInt(FrameworkConstant::AndroidAppPlatformKey, static_cast<int>(value));
}

GameConfigEnum::GameMode GameConfig::GameMode() {
    // The cast does not check the range: a stored number outside the enumeration comes through
    // unchanged, and GetRuntimeGameModeStringForAPI then answers "".
    return static_cast<GameConfigEnum::GameMode>(Preferences::GetInt(GameModeKey, 0));
}
void GameConfig::SetGameMode(GameConfigEnum::GameMode value) { Preferences::SetInt(GameModeKey, static_cast<int>(value)); }

std::string GameConfig::SocketURL() { return Preferences::GetString(SocketURLKey, ""); }
void GameConfig::SetSocketURL(const std::string& value) { Preferences::SetString(SocketURLKey, value); }

void GameConfig::SetRuntimeQVGameConfig(const GameConfigSet& set) {
    SetBaseURL(set.baseURL);
    SetPLLogURL(set.plLogURL);
    SetAnalyticsType(set.analyticsType);
    SetAndroidAppPlatform(set.androidAppPlatform);
}

void GameConfig::SetRuntimeGameConfig(const GameConfigSet& set) {
    SetGameMode(set.gameMode);
    SetSocketURL(set.socketURL);
}

std::string GameConfig::GetRuntimeGameModeStringForAPI() {
    // There is no default case, so a compiler can warn when GameMode gains a member; Kestrin and
    // unlisted numbers both reach the return at the end.
    switch (GameMode()) {
        case GameConfigEnum::GameMode::ZUDA: return "zuda";
        case GameConfigEnum::GameMode::LearningCenter: return "lc";
        case GameConfigEnum::GameMode::Kestrin: break;
    }
    return "";
}

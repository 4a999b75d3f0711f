#pragma once

#include "config/GameConfigEnum.h"

#include <string>

class GameConfigSet;

// The running configuration, kept in the stored preferences. Every accessor reads or writes the
// preference store at once; nothing is cached here.
class GameConfig {
public:
    static inline const std::string GameModeKey = "GAME_CONFIG_GAME_MODE";
    static inline const std::string SocketURLKey = "SOCKET_URL";

    static std::string BaseURL();
    static void SetBaseURL(const std::string& value);
    static std::string PLLogURL();
    static void SetPLLogURL(const std::string& value);
    static GameConfigEnum::AnalyticsType AnalyticsType();
    static void SetAnalyticsType(GameConfigEnum::AnalyticsType value);
    static GameConfigEnum::AndroidAppPlatform AndroidAppPlatform();
    static void SetAndroidAppPlatform(GameConfigEnum::AndroidAppPlatform value);
    static GameConfigEnum::GameMode GameMode();
    static void SetGameMode(GameConfigEnum::GameMode value);
    static std::string SocketURL();
    static void SetSocketURL(const std::string& value);

    // Writes baseURL, plLogURL, analyticsType and androidAppPlatform, in this order.
    static void SetRuntimeQVGameConfig(const GameConfigSet& set);
    // Writes gameMode and socketURL.
    static void SetRuntimeGameConfig(const GameConfigSet& set);

    // The game-mode field of server requests: "zuda", "lc", or "" (Kestrin and any other value).
    static std::string GetRuntimeGameModeStringForAPI();
};

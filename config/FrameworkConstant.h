#pragma once

#include <string>

// Names, keys and paths of the game framework shared by every subsystem.
class FrameworkConstant {
public:
    static inline const std::string QVFrameworkVersion = "0.1.0_NotComplete!";

    static inline const std::string GameConfigSetNameFieldName = "gameConfigSetName";
    static inline const std::string GameConfigCustomStringSuffix = "_CustomString";
    static inline const std::string GameConfigSetEnumCSName = "GameConfigEnum";
    static inline const std::string GameConfigLastTimeKey = "QV_GAME_CONFIG_LAST_TIME";

    static inline const std::string BaseURLKey = "QV_BASE_URL";
    static inline const std::string PLLogURLKey = "QV_PLLOG_URL";
    static inline const std::string AnalyticsTypeKey = "QV_ANALYTICS_TYPE";
    static inline const std::string AndroidAppPlatformKey = "QV_ANDROID_APP_PLATFORM";

    static inline const std::string LocalDBUpdateSqlFolderName = "LocalDBUpdateSql";
    static inline const std::string PLLogDBName = "PLLog.db";
    static constexpr int APIOtherDeviceLoggedInStatusCode = 101;
    static inline const std::string DefaultDelimitor = "||";
    static inline const std::string LocalJSONFileFolderName = "JSON";

    // Device type, " ", device model, " ", operating system, " v", app version; computed at the first call.
    static const std::string& UserAgent();
    // The persistent data folder joined with "JSON"; computed at the first call.
    static const std::string& LocalJSONFileFolderPath();
    // The persistent data folder followed by "/Temp/file.zip"; computed at the first call.
    static const std::string& TempFilePathBeforeUnzip();
};

/*
 * Turns loaded settings into the list of environments and the production set. The constructors
 * delegate from default file to path to settings, so the last one does all the filling.
 */
#include "config/GameConfigSetManager.h"

GameConfigSetManager::GameConfigSetManager() : GameConfigSetManager(EnvironmentSettings::DefaultFile()) {}

GameConfigSetManager::GameConfigSetManager(const std::filesystem::path& environmentsFile)
    : GameConfigSetManager(EnvironmentSettings::Load(environmentsFile)) {}

GameConfigSetManager::GameConfigSetManager(const EnvironmentSettings& settings) {
    gameConfigSet_Local = settings.local;
    // The fallback settings leave the other three sets empty, so listing them would offer
    // environments without addresses.
    if (!settings.loadedFromFile) {
        SetAllGameConfigSets({gameConfigSet_Local});
        SetProductionGameConfigSet(gameConfigSet_Local);
        return;
    }
    gameConfigSet_ZUDA_Dev_GooglePlay = settings.development;
    gameConfigSet_ZUDA_Staging_GooglePlay = settings.staging;
    gameConfigSet_ZUDA_Prod_GooglePlay = settings.production;
    SetAllGameConfigSets({gameConfigSet_ZUDA_Dev_GooglePlay, gameConfigSet_ZUDA_Staging_GooglePlay,
                          gameConfigSet_ZUDA_Prod_GooglePlay, gameConfigSet_Local});
    SetProductionGameConfigSet(gameConfigSet_ZUDA_Prod_GooglePlay);
}

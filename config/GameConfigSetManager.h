#pragma once

#include "config/EnvironmentSettings.h"
#include "config/GameConfigSetManagerBase.h"

#include <filesystem>

// This build's environments, read from the environments file: development, staging, production
// (the production set), then the local reference server. When the file is missing or broken the
// error is logged and the local set is the only set and the production set.
class GameConfigSetManager : public GameConfigSetManagerBase {
public:
    GameConfigSet gameConfigSet_ZUDA_Dev_GooglePlay;
    GameConfigSet gameConfigSet_ZUDA_Staging_GooglePlay;
    GameConfigSet gameConfigSet_ZUDA_Prod_GooglePlay;
    GameConfigSet gameConfigSet_Local;

    GameConfigSetManager();  // the app's own environments file
    explicit GameConfigSetManager(const std::filesystem::path& environmentsFile);
    explicit GameConfigSetManager(const EnvironmentSettings& settings);
};

#pragma once

#include "config/GameConfigSet.h"

#include <filesystem>
#include <string>

// The app's environments file (resources "Config/environments.json"): the server addresses of every
// environment, the level editor's server, the product's web pages and the developer credential.
struct EnvironmentSettings {
    GameConfigSet development;
    GameConfigSet staging;
    GameConfigSet production;
    GameConfigSet local;
    std::string levelEditorURL;  // root address of the level editor's server, no trailing slash
    std::string aboutUsUrl_EN;
    std::string aboutUsUrl_ZH;
    std::string developerAuthorization;  // value of the developer "Authorization" header; empty when not configured
    bool loadedFromFile = false;

    static std::filesystem::path DefaultFile();
    // Reads the file. A missing or broken file is logged as an error and gives BuiltInLocal().
    static EnvironmentSettings Load(const std::filesystem::path& file);
    // Only the local set (the reference server on this machine); the other sets stay empty.
    static EnvironmentSettings BuiltInLocal();
};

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

    // The game may run the local set's server itself on another port than the file names (when
    // that one is taken). From then on, every address of the local set, and the level editor's,
    // that starts with `from` (scheme, host and port, e.g. "http://127.0.0.1:8765") is read with
    // `to` in its place. An empty `from` ends the rewriting: the file is read as it is.
    static void RewriteLocalAddresses(const std::string& from, const std::string& to);
};

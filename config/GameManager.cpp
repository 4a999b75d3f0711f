/*
 * Answers questions whose result depends on the edition, the active scene or the stored language.
 * The edition comes from GameConfig and picks both the first scene and the root language. For the
 * terms, a language becomes a code, then a path, then a check on disk, and display falls back to
 * English when that check fails. No results are cached here, so each call sees the current
 * settings and files.
 */
#include "config/GameManager.h"

#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"

#include <filesystem>

namespace {
LangType RootLanguage() {
    return GameConfig::GameMode() == GameConfigEnum::GameMode::ZUDA ? LangType::TraditionalChinese : LangType::English;
}

// The interface language as the settings store it; the edition's root language until one is stored.
LangType CurrentLanguage() {
    // The stored number is cast without a range check. One outside the enum, such as 9, has no
    // terms code, so GetTNCPPFilePathForDisplay() ends up with the English path.
    return static_cast<LangType>(
        engine::Preferences::GetInt(GameDataConstant::SettingLangKey, static_cast<int>(RootLanguage())));
}
}  // namespace

std::string GameManager::GetFirstSceneName() {
    switch (GameConfig::GameMode()) {
        case GameConfigEnum::GameMode::ZUDA: return "Login";
        case GameConfigEnum::GameMode::LearningCenter: return "VerifyAppData";
        case GameConfigEnum::GameMode::Kestrin: return "VerifyAppData_RYX";
    }
    engine::Debug::LogWarning("[GameManager] Unknown game mode " + std::to_string(static_cast<int>(GameConfig::GameMode())) +
                              "; starting with the login scene.");
    return "Login";
}

bool GameManager::GetIsExplicitInitLevelDetails() {
    return engine::SceneManager::GetActiveScene().name != "GameConfig";
}

std::string GameManager::GetOSAndVersionString() { return "Android_" + engine::Application::version(); }

std::string GameManager::GetTNCPPTxtFilePath(LangType lang) {
    auto code = GetLangCodeForTNCPP(lang);
    if (!code) {
        engine::Debug::LogWarning("Cannot get LangCode for TNCPP of LangType : " + LangTypeName(lang) + ". Return null.");
        return "";
    }
    // English gives "en_US.txt" inside the local terms folder. The path is built whether or not
    // the file exists.
    return (std::filesystem::path(GameDataConstant::LocalTNCPPFolderPath()) / (*code + ".txt")).string();
}

bool GameManager::CheckIsTNCPPFileExist(LangType lang) {
    std::string path = GetTNCPPTxtFilePath(lang);
    // With an error code, a failed lookup counts as a missing file instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool GameManager::CheckIsRootLangTNCPPFileExist() { return CheckIsTNCPPFileExist(RootLanguage()); }

std::string GameManager::GetTNCPPFilePathForDisplay() {
    LangType lang = CurrentLanguage();
    if (CheckIsTNCPPFileExist(lang)) return GetTNCPPTxtFilePath(lang);
    // This path is not checked, so callers must cope with the English file being absent too.
    return GetTNCPPTxtFilePath(LangType::English);
}

/*
 * Reads and writes the player's settings in the stored preferences and picks a first language when
 * none is stored. That pick splits the device's locale tag into parts and matches them against the
 * languages of the running edition. Its result is stored at once, so the device is consulted only
 * while the key is missing.
 */
#include "shell/GameSetting.h"

#include "config/GameConfig.h"
#include "config/GameDataConstant.h"
#include "engine/Preferences.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

// A static inside the function is built on first use, so callers do not depend on the
// initialization order of globals.
std::optional<std::string>& systemLanguageOverride() {
    static std::optional<std::string> tag;
    return tag;
}

LangType rootLanguage(GameConfigEnum::GameMode mode) {
    return mode == GameConfigEnum::GameMode::ZUDA ? LangType::TraditionalChinese : LangType::English;
}

// "zh-Hant_TW.UTF-8" -> {"zh", "hant", "tw"}: lower case, split at '-' and '_', without encoding or modifier.
std::vector<std::string> tagParts(const std::string& tag) {
    std::string t = tag.substr(0, tag.find_first_of(".@"));
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    std::vector<std::string> parts;
    std::string cur;
    for (char c : t) {
        if (c == '-' || c == '_') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last part is added even when empty, so the result has at least one element and
    // parts.front() in LanguageForSystem is valid for an empty tag.
    parts.push_back(cur);
    return parts;
}

bool has(const std::vector<std::string>& parts, std::initializer_list<const char*> any) {
    // Starts at 1 because part 0 is the language itself, not a script or region.
    for (size_t i = 1; i < parts.size(); ++i)
        for (const char* a : any)
            if (parts[i] == a) return true;
    return false;
}

}  // namespace

LangType GameSetting::Language() {
    // The setting is the enum's number, so renumbering LangType would change the meaning of
    // settings already stored.
    if (engine::Preferences::HasKey(LanguageKey))
        return static_cast<LangType>(engine::Preferences::GetInt(LanguageKey));
    LangType lang = LanguageForSystem(SystemLanguage(), GameConfig::GameMode());
    engine::Preferences::SetInt(LanguageKey, static_cast<int>(lang));
    return lang;
}

void GameSetting::SetLanguage(LangType lang) { engine::Preferences::SetInt(LanguageKey, static_cast<int>(lang)); }

LangType GameSetting::GetRootLanguage() { return rootLanguage(GameConfig::GameMode()); }

std::string GameSetting::SystemLanguage() {
    if (systemLanguageOverride()) return *systemLanguageOverride();
    // "C" and "POSIX" name no language, so the search moves on: LC_ALL=C with LANG=en_US.UTF-8
    // gives "en_US.UTF-8".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") return v;
    }
    return "";
}

// Passing nullopt removes the override and brings back the environment lookup.
void GameSetting::SetSystemLanguage(std::optional<std::string> tag) { systemLanguageOverride() = std::move(tag); }

LangType GameSetting::LanguageForSystem(const std::string& tag, GameConfigEnum::GameMode mode) {
    auto parts = tagParts(tag);
    const std::string& lang = parts.front();
    if (lang == "en") return LangType::English;
    if (lang == "zh") {
        // "zh_TW.UTF-8" has become {"zh", "tw"} here and matches "tw".
        if (has(parts, {"hant", "tw", "hk", "mo"})) return LangType::TraditionalChinese;
        if (has(parts, {"hans", "cn", "sg"})) return LangType::SimplifiedChinese;
        return rootLanguage(mode);  // Chinese without a script or region says neither
    }
    // "pt_BR" gives Portuguese here, but Traditional Chinese in ZUDA.
    if (mode == GameConfigEnum::GameMode::Kestrin) {
        if (lang == "pt") return LangType::Portuguese;
        if (lang == "es") return LangType::Spanish;
    }
    return rootLanguage(mode);
}

bool GameSetting::BGM() { return engine::Preferences::GetInt(GameDataConstant::SettingBGMKey, 1) == 1; }
void GameSetting::SetBGM(bool on) { engine::Preferences::SetInt(GameDataConstant::SettingBGMKey, on ? 1 : 0); }
bool GameSetting::SFX() { return engine::Preferences::GetInt(GameDataConstant::SettingSFXKey, 1) == 1; }
void GameSetting::SetSFX(bool on) { engine::Preferences::SetInt(GameDataConstant::SettingSFXKey, on ? 1 : 0); }

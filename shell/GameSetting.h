#pragma once

#include "config/GameConfigEnum.h"
#include "config/LangType.h"

#include <optional>
#include <string>

// The player's settings kept in the stored preferences.
class GameSetting {
public:
    static inline const std::string LanguageKey = "SETTING_LANG";

    // The stored interface language. When none is stored yet, the language is derived from the
    // device's language (see LanguageForSystem), stored, and returned; once stored it is always used.
    static LangType Language();
    static void SetLanguage(LangType lang);

    // The edition's own language: Traditional Chinese in ZUDA, English in the others.
    static LangType GetRootLanguage();

    // The device's interface language as a locale tag ("en_US", "zh_TW", "zh-Hans-CN", ...).
    // Taken from the environment (LC_ALL, LC_MESSAGES, LANG) unless the platform has set one.
    static std::string SystemLanguage();
    static void SetSystemLanguage(std::optional<std::string> tag);

    // The first language for a device set to `tag` in edition `mode`: English, Simplified and
    // Traditional Chinese everywhere, Portuguese and Spanish in Kestrin only, else the root language.
    static LangType LanguageForSystem(const std::string& tag, GameConfigEnum::GameMode mode);

    // Music and sound-effect flags ("SETTING_BGM", "SETTING_SFX"): on when never stored or stored
    // as 1; stored as 1 or 0. The audio managers follow "useMusic" and "useSound" instead.
    static bool BGM();
    static void SetBGM(bool on);
    static bool SFX();
    static void SetSFX(bool on);
};

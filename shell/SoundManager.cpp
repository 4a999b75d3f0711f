/*
 * Stores the music and sound switches as integers in the preferences, where 0 is off and any other
 * value is on. Start-up fills in missing switches, the toggles read and rewrite them, and the
 * static queries read them afresh on each call, so no copy in memory can go stale.
 */
#include "shell/SoundManager.h"

#include "engine/Preferences.h"

#include <string>

namespace {
constexpr const char* kUseMusic = "useMusic";
constexpr const char* kUseSound = "useSound";
}  // namespace

void SoundManager::StartSoundManager() {
    // Only a missing key is written, so a switch the player turned off earlier stays off after a
    // restart.
    for (const char* key : {kUseSound, kUseMusic})
        if (!engine::Preferences::HasKey(key)) engine::Preferences::SetInt(key, 1);
    QVLOG_Normal("USE SOUND::::" + std::to_string(engine::Preferences::GetInt(kUseSound, 1)), Log::Category::Sound);
}

// Turns 0 into 1 and any other value into 0. A key never written reads as 1, so its first toggle
// stores 0, which agrees with the queries below that count a missing key as on.
void SoundManager::Toggle(const char* key) {
    const int value = engine::Preferences::GetInt(key, 1) == 0 ? 1 : 0;
    engine::Preferences::SetInt(key, value);
    QVLOG_Normal("CHANGE PLAYER PREF::::" + std::to_string(value), Log::Category::Sound);
}

void SoundManager::ToggleMusic() { Toggle(kUseMusic); }
void SoundManager::ToggleSound() { Toggle(kUseSound); }

bool SoundManager::IsMusicOn() { return engine::Preferences::GetInt(kUseMusic, 1) != 0; }
bool SoundManager::IsSoundOn() { return engine::Preferences::GetInt(kUseSound, 1) != 0; }

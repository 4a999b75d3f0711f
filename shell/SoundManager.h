#pragma once

#include "telemetry/LogableMonoBahaviour.h"

// Keeps the two stored sound switches, "useMusic" and "useSound"; one per process (reached
// through engine::Singleton). The switches live only in the stored preferences.
class SoundManager : public Quorvane::LogableMonoBahaviour {
public:
    // Writes the defaults (on) of switches never written.
    void StartSoundManager();
    void ToggleMusic();
    void ToggleSound();

    static bool IsMusicOn();
    static bool IsSoundOn();

private:
    void Toggle(const char* key);
};

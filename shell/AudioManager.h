#pragma once

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

#include <map>
#include <vector>

// The short sound effects of the game.
enum class SFXTypes { GetCrystal = 1, WinningAnimation = 2, CollabReadyGo = 3, ClickCommand = 4, ReleaseCommand = 5 };

// Plays the short effects, one per process (reached through engine::Singleton); survives scene
// changes. The clip of effect n is the resource "Audio/SFX" followed by n in two digits.
class AudioManager : public Quorvane::LogableMonoBahaviour {
public:
    static constexpr int sfxStartID = 1;
    static constexpr int sfxEndID = 5;
    static constexpr float sfxVolume = 0.25f;

    engine::Ref<engine::AudioSource> audioSFX;
    std::map<SFXTypes, engine::AudioClip> audioClips;  // a missing resource leaves an empty clip

    void Awake() override;

    // Plays the effect once over whatever plays; nothing while "useSound" is 0.
    void PlaySFX(SFXTypes type);
    void PlayGetCrystalSound() { PlaySFX(SFXTypes::GetCrystal); }
    void PlayWinningAnimation() { PlaySFX(SFXTypes::WinningAnimation); }
    void PlayReadyGo() { PlaySFX(SFXTypes::CollabReadyGo); }
    void PlayClickCommand() { PlaySFX(SFXTypes::ClickCommand); }
    void PlayReleaseCommand() { PlaySFX(SFXTypes::ReleaseCommand); }
    // Stops the effect player.
    void stopOpeningAnim();

    // The last kMaxKeptRequests effects asked for, in order, whether they played or not.
    static constexpr size_t kMaxKeptRequests = 256;
    const std::vector<SFXTypes>& requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }

    // The stored sound switch; on when never written.
    static bool IsSoundOn();

private:
    void LoadClips();
    std::vector<SFXTypes> requests_;
};

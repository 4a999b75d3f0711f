#pragma once

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Ref.h"
#include "telemetry/LogableMonoBahaviour.h"

// Plays the looping music: the menu piece on the menu screens, the game piece in "GameScene".
// One per process (reached through engine::Singleton); survives scene changes.
class BackgroundSoundManager : public Quorvane::LogableMonoBahaviour {
public:
    static constexpr float musicVolume = 0.3f;

    engine::AudioClip menuMusic;    // "Audio/Commercial_Ambient"
    engine::AudioClip inGameMusic;  // "Audio/Children_Play"
    engine::AudioClip currentMusic;
    engine::Ref<engine::AudioSource> audioSource;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The player is enabled exactly while "useMusic" is on.
    void Update() override;

    void StartBackgroundSoundManager();
    // Plays the current piece from the start; nothing while "useMusic" is off.
    void PlayBackgroundMusic();
    // Pauses the player.
    void StopMusic();

private:
    void OnSceneLoaded(const std::string& sceneName);
    int sceneListener_ = -1;
};

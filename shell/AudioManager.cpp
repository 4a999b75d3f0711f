/*
 * Loads a clip for each effect id and plays them through one shared source. Awake finds or adds
 * that source and loads the clips; PlaySFX then records the request, checks the sound switch and
 * looks up the clip.
 */
#include "shell/AudioManager.h"

#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "shell/SoundManager.h"

#include <cstdio>

void AudioManager::Awake() {
    if (!audioSFX) {
        audioSFX = GetComponent<engine::AudioSource>();
        if (!audioSFX) {
            audioSFX = gameObject()->AddComponent<engine::AudioSource>();
            // Set on a newly added source only; one found on the object keeps its own volume.
            audioSFX->SetVolume(sfxVolume);
        }
        LoadClips();
    }
}

void AudioManager::LoadClips() {
    audioClips.clear();
    for (int id = sfxStartID; id <= sfxEndID; ++id) {
        char path[32];
        // Id 3 gives "Audio/SFX03".
        std::snprintf(path, sizeof path, "Audio/SFX%02d", id);
        auto clip = engine::Resources::LoadAudioClip(path);
        audioClips[static_cast<SFXTypes>(id)] = clip ? *clip : engine::AudioClip{};
    }
    QVLOG_Normal("Total " + std::to_string(audioClips.size()) + " audio clips are loaded", Log::Category::Sound);
}

bool AudioManager::IsSoundOn() { return SoundManager::IsSoundOn(); }

void AudioManager::PlaySFX(SFXTypes type) {
    // Recorded before the switch is checked, so muted effects are kept too. The 257th request
    // pushes out the oldest.
    requests_.push_back(type);
    if (requests_.size() > kMaxKeptRequests) requests_.erase(requests_.begin());
    if (!IsSoundOn()) return;
    auto it = audioClips.find(type);
    if (it == audioClips.end()) {
        QVLOG_Normal("Sound effect is not existing, id = " + std::to_string(static_cast<int>(type)),
                     Log::Category::General);
        return;
    }
    if (it->second.valid() && audioSFX) audioSFX->PlayOneShot(it->second);
}

void AudioManager::stopOpeningAnim() {
    if (audioSFX) audioSFX->Stop();
}

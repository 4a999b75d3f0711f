/*
 * Loops one of two pieces of music, chosen by the scene that was loaded. Awake prepares the source
 * and both clips, and the scene listener changes currentMusic and starts it. The stored music
 * switch is read when playing starts and again in each Update, so a change takes effect while the
 * game runs.
 */
#include "shell/BackgroundSoundManager.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "shell/SoundManager.h"

namespace {
engine::AudioClip LoadPiece(const std::string& path) {
    auto clip = engine::Resources::LoadAudioClip(path);
    return clip ? *clip : engine::AudioClip{};
}
}  // namespace

void BackgroundSoundManager::Awake() {
    if (!audioSource) {
        audioSource = GetComponent<engine::AudioSource>();
        if (!audioSource) audioSource = gameObject()->AddComponent<engine::AudioSource>();
    }
    audioSource->loop = true;
    menuMusic = LoadPiece("Audio/Commercial_Ambient");
    inGameMusic = LoadPiece("Audio/Children_Play");
    currentMusic = menuMusic;
}

void BackgroundSoundManager::OnEnable() {
    // A listener id of 0 or more means already registered; -1 means none.
    if (sceneListener_ >= 0) return;
    sceneListener_ = engine::SceneManager::AddSceneLoadedListener(
        [this](const engine::Scene& scene) { OnSceneLoaded(scene.name); });
}

void BackgroundSoundManager::OnDisable() {
    if (sceneListener_ < 0) return;
    // The listener holds a bare this, so it must be removed before the object goes away.
    engine::SceneManager::RemoveSceneLoadedListener(sceneListener_);
    sceneListener_ = -1;
}

void BackgroundSoundManager::Update() {
    if (audioSource) audioSource->SetEnabled(SoundManager::IsMusicOn());
}

void BackgroundSoundManager::StartBackgroundSoundManager() {
    if (audioSource) audioSource->SetVolume(musicVolume);
    PlayBackgroundMusic();
}

void BackgroundSoundManager::PlayBackgroundMusic() {
    // With music off, currentMusic keeps the choice for a later call.
    if (!audioSource || !SoundManager::IsMusicOn()) return;
    if (audioSource->clip != currentMusic) audioSource->clip = currentMusic;
    audioSource->Play();
}

void BackgroundSoundManager::StopMusic() {
    if (audioSource) audioSource->Pause();
}

void BackgroundSoundManager::OnSceneLoaded(const std::string& sceneName) {
    QVLOG_Normal("currentMusic.name :: " + currentMusic.name, Log::Category::Sound);
    // GameScene starts its music on each load. Other scenes act only if the menu piece is not
    // current, so moving between them does not restart it.
    if (sceneName == "GameScene") {
        currentMusic = inGameMusic;
        PlayBackgroundMusic();
    } else if (currentMusic != menuMusic) {
        currentMusic = menuMusic;
        PlayBackgroundMusic();
    }
}

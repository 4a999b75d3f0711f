#pragma once

#include "engine/AudioClip.h"
#include "engine/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Plays sound for the sources. Headless runs keep the null backend; the desktop build installs
// one that mixes real audio. Sources are named by their id (AudioSource::id()).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Play(int sourceId, const AudioClip& clip, float volume, bool loop) {}
    virtual void PlayOneShot(int sourceId, const AudioClip& clip, float volume) {}
    virtual void Stop(int sourceId) {}
    virtual void Pause(int sourceId) {}
    virtual void Resume(int sourceId) {}
    // The source's effective volume changed (0 while muted).
    virtual void SetVolume(int sourceId, float volume) {}
};

class NullAudioBackend : public AudioBackend {};

class Audio {
public:
    // Installs a backend; nullptr installs the null one.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();
    static void Reset();
};

enum class AudioAction { Play, PlayOneShot, Stop, Pause, UnPause };

// One request made of a source, as tests read them.
struct AudioRecord {
    AudioAction action = AudioAction::Play;
    std::string clip;     // the clip's name ("" for Stop with no clip)
    float volume = 0;     // the source volume (one shots: times the volume scale)
    bool loop = false;
    bool mute = false;
    float time = 0;       // Time::time() of the request
};

// A sound player on an object. isPlaying follows Play/Stop (and Pause); a non-looping clip of
// known length stops playing once its length has passed; a clip of unknown length plays
// until stopped. One-shots never change isPlaying. Disabling or destroying the source stops it.
class AudioSource : public Component {
public:
    AudioSource();
    AudioSource(const AudioSource& other);

    AudioClip clip;
    bool loop = false;
    bool playOnAwake = false;   // plays when enabled

    int id() const { return id_; }
    float volume() const { return volume_; }
    void SetVolume(float volume);   // clamped to [0, 1]
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    void Play();
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    float time() const;   // seconds into the clip of the current Play

    const std::vector<AudioRecord>& history() const { return history_; }
    std::vector<std::string> playedClips() const;  // names of Play and PlayOneShot requests, in order
    void ClearHistory() { history_.clear(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    void record(AudioAction action, const std::string& clipName, float volume);
    float effectiveVolume() const { return mute_ ? 0.0f : volume_; }

    int id_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float startTime_ = 0;
    float pausedAt_ = 0;
    std::vector<AudioRecord> history_;
};

}  // namespace engine

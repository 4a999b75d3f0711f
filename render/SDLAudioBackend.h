#pragma once

#include "engine/AudioSource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace render {

// Plays the engine's audio sources through SDL audio: clips (WAV files) are read once and
// converted to the device's rate, every playing clip is a voice mixed in SDL's audio thread.
// Without an audio device it stays silent and accepts every call.
class SDLAudioBackend : public engine::AudioBackend {
public:
    static constexpr int kRate = 44100;

    // Opens the default device unless openDevice is false (tests mix by hand).
    explicit SDLAudioBackend(bool openDevice = true);
    ~SDLAudioBackend() override;

    void Play(int sourceId, const engine::AudioClip& clip, float volume, bool loop) override;
    void PlayOneShot(int sourceId, const engine::AudioClip& clip, float volume) override;
    void Stop(int sourceId) override;
    void Pause(int sourceId) override;
    void Resume(int sourceId) override;
    void SetVolume(int sourceId, float volume) override;

    bool hasDevice() const { return device_ != 0; }
    // Mixes the next frames (stereo, interleaved) of every voice into out, which is cleared first.
    void Mix(float* out, int frames);
    int voices() const;
    // The samples of a clip at the mixing rate, or empty when it cannot be read.
    std::shared_ptr<const std::vector<float>> Load(const engine::AudioClip& clip);

private:
    struct Voice {
        int source = 0;
        std::shared_ptr<const std::vector<float>> samples;
        size_t position = 0;
        float volume = 1;
        bool loop = false;
        bool oneShot = false;
        bool paused = false;
    };
    void Lock() const;
    void Unlock() const;
    static void Callback(void* self, unsigned char* stream, int bytes);

    unsigned device_ = 0;
    std::map<std::string, std::shared_ptr<const std::vector<float>>> clips_;
    std::vector<Voice> voices_;
};

}  // namespace render

/*
 * Sounds become voices, each a shared sample buffer with a read position, and SDL's audio thread
 * calls Callback, which has Mix add the voices into the device's buffer. Load turns a WAV file
 * into mono floats at kRate and keeps the result by path, so voices playing the same file share
 * one buffer. voices_ is shared with the audio thread, so the calls that start, stop or change
 * sounds touch it between Lock and Unlock. clips_ is used by Load alone, which runs before the
 * lock is taken.
 */
#include "render/SDLAudioBackend.h"

#include "engine/Debug.h"
#include "engine/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace render {

SDLAudioBackend::SDLAudioBackend(bool openDevice) {
    // device_ then stays 0, which turns Lock and Unlock into no-ops, and Mix can be called
    // directly.
    if (!openDevice) return;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Debug::LogWarning(std::string("No audio: ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SDLAudioBackend::Callback;
    want.userdata = this;
    // The last argument allows no change of format, so SDL converts for the hardware itself and
    // Mix can count on stereo floats at kRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        engine::Debug::LogWarning(std::string("No audio device: ") + SDL_GetError());
        return;
    }
    // SDL opens a device paused; the callback starts running here.
    SDL_PauseAudioDevice(device_, 0);
}

SDLAudioBackend::~SDLAudioBackend() {
    // Closing ends the callback before voices_ is destroyed, so Mix cannot run on freed voices.
    if (device_) SDL_CloseAudioDevice(device_);
}

void SDLAudioBackend::Lock() const {
    if (device_) SDL_LockAudioDevice(device_);
}
void SDLAudioBackend::Unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}

std::shared_ptr<const std::vector<float>> SDLAudioBackend::Load(const engine::AudioClip& clip) {
    std::filesystem::path path = clip.path;
    // A clip's own path wins; its name is looked up only when it has none.
    if (path.empty() && !clip.name.empty())
        if (auto found = engine::Resources::Find("Audio/" + clip.name)) path = *found;
    if (path.empty()) return nullptr;
    const std::string key = path.string();
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    std::shared_ptr<const std::vector<float>> result;
    SDL_AudioSpec wavFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(key.c_str(), &wavFormat, &buffer, &length)) {
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, 1, kRate) >= 0) {
            // SDL converts in place, so the buffer needs room for the largest stage: 16-bit mono
            // at 22050 Hz grows fourfold, twice the bytes per sample and twice the samples.
            std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
            std::memcpy(work.data(), buffer, length);
            cvt.buf = work.data();
            cvt.len = static_cast<int>(length);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                // len_cvt is set by a conversion; when none was needed the loaded length is the
                // size.
                size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
                auto samples = std::make_shared<std::vector<float>>(bytes / sizeof(float));
                std::memcpy(samples->data(), work.data(), samples->size() * sizeof(float));
                result = samples;
            }
        }
        SDL_FreeWAV(buffer);
    }
    if (!result) engine::Debug::LogWarning("Cannot play the sound " + key);
    // A failure is kept too, as null, so a bad file is read and warned about once.
    clips_[key] = result;
    return result;
}

void SDLAudioBackend::Play(int sourceId, const engine::AudioClip& clip, float volume, bool loop) {
    // Loaded before locking, so reading a file does not hold up the audio thread.
    auto samples = Load(clip);
    Lock();
    // A source has at most one voice that is not a one-shot. The old one goes even when the new
    // clip cannot be loaded.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.source == sourceId && !v.oneShot; }),
                  voices_.end());
    if (samples && !samples->empty()) voices_.push_back(Voice{sourceId, samples, 0, volume, loop, false, false});
    Unlock();
}

void SDLAudioBackend::PlayOneShot(int sourceId, const engine::AudioClip& clip, float volume) {
    auto samples = Load(clip);
    if (!samples || samples->empty()) return;
    Lock();
    voices_.push_back(Voice{sourceId, samples, 0, volume, false, true, false});
    Unlock();
}

void SDLAudioBackend::Stop(int sourceId) {
    Lock();
    // One-shots of the source end here too, unlike in Play.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == sourceId; }),
                  voices_.end());
    Unlock();
}

void SDLAudioBackend::Pause(int sourceId) {
    Lock();
    for (auto& v : voices_)
        if (v.source == sourceId) v.paused = true;
    Unlock();
}

void SDLAudioBackend::Resume(int sourceId) {
    Lock();
    for (auto& v : voices_)
        if (v.source == sourceId) v.paused = false;
    Unlock();
}

void SDLAudioBackend::SetVolume(int sourceId, float volume) {
    Lock();
    for (auto& v : voices_)
        if (v.source == sourceId && !v.oneShot) v.volume = volume;
    Unlock();
}

int SDLAudioBackend::voices() const {
    Lock();
    int n = static_cast<int>(voices_.size());
    Unlock();
    return n;
}

// Takes no lock itself: SDL already holds the device's lock while it runs the callback.
void SDLAudioBackend::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    for (auto& v : voices_) {
        if (v.paused) continue;
        const auto& s = *v.samples;
        for (int i = 0; i < frames; ++i) {
            // Checked before reading, so a loop wraps in the middle of a buffer and an ended voice
            // leaves the rest silent. Empty clips never become voices, so s[0] exists after a
            // wrap.
            if (v.position >= s.size()) {
                if (!v.loop) break;
                v.position = 0;
            }
            float x = s[v.position++] * v.volume;
            out[2 * i] += x;
            out[2 * i + 1] += x;
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.position >= v.samples->size(); }),
                  voices_.end());
    // Clamped once all voices are summed: 0.8 and 0.5 give 1.3, which becomes 1.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SDLAudioBackend::Callback(void* self, unsigned char* stream, int bytes) {
    // A frame is two floats, 8 bytes, so 8192 bytes are 1024 frames.
    static_cast<SDLAudioBackend*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace render

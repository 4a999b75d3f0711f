/*
 * Turns requests on a source into backend calls, and works out from the engine clock alone whether
 * the source is playing and how far in it is. The backend interface returns nothing, so two flags
 * and the start and pause times are the whole playback state. One shared backend serves the
 * sources and tells them apart by id.
 */
#include "engine/AudioSource.h"

#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
std::unique_ptr<AudioBackend>& current() {
    static std::unique_ptr<AudioBackend> b = std::make_unique<NullAudioBackend>();
    return b;
}
int nextSourceId() {
    static int next = 1;
    return next++;
}
}  // namespace

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // backend() dereferences the pointer unchecked, so it must never hold null.
    current() = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}
AudioBackend& Audio::backend() { return *current(); }
void Audio::Reset() { current() = std::make_unique<NullAudioBackend>(); }

AudioSource::AudioSource() : id_(nextSourceId()) {}

// A copy is a new player: same settings, nothing playing, no history.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), id_(nextSourceId()),
      volume_(o.volume_), mute_(o.mute_) {}

void AudioSource::record(AudioAction action, const std::string& clipName, float volume) {
    history_.push_back(AudioRecord{action, clipName, volume, loop, mute_, Time::time()});
}

void AudioSource::SetVolume(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == volume_) return;
    volume_ = v;
    Audio::backend().SetVolume(id_, effectiveVolume());
}

void AudioSource::SetMute(bool m) {
    if (m == mute_) return;
    mute_ = m;
    Audio::backend().SetVolume(id_, effectiveVolume());
}

void AudioSource::Play() {
    record(AudioAction::Play, clip.name, volume_);
    if (!clip.valid()) {
        playing_ = false;
        return;
    }
    playing_ = true;
    paused_ = false;
    startTime_ = Time::time();
    Audio::backend().Play(id_, clip, effectiveVolume(), loop);
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    float v = std::clamp(volume_ * volumeScale, 0.0f, 1.0f);
    record(AudioAction::PlayOneShot, c.name, v);
    if (!c.valid()) return;
    // Muting silences what the backend gets, while the record keeps the unmuted volume beside its
    // mute flag.
    Audio::backend().PlayOneShot(id_, c, mute_ ? 0.0f : v);
}

void AudioSource::Stop() {
    record(AudioAction::Stop, clip.name, volume_);
    playing_ = false;
    paused_ = false;
    Audio::backend().Stop(id_);
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    record(AudioAction::Pause, clip.name, volume_);
    paused_ = true;
    pausedAt_ = Time::time() - startTime_;
    Audio::backend().Pause(id_);
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    record(AudioAction::UnPause, clip.name, volume_);
    paused_ = false;
    // Moves the start forward by the length of the pause: played at 10, paused at 13 and resumed
    // at 20, the start becomes 17 and time() goes on from 3.
    startTime_ = Time::time() - pausedAt_;
    Audio::backend().Resume(id_);
}

float AudioSource::time() const {
    if (!playing_) return 0;
    float t = paused_ ? pausedAt_ : Time::time() - startTime_;
    if (loop && clip.length > 0) t = std::fmod(t, clip.length);
    return t;
}

bool AudioSource::isPlaying() const {
    if (!playing_ || paused_) return false;
    if (loop || clip.length <= 0) return true;
    // Nothing clears playing_ when a clip runs out; a 2 second clip started at 10 simply reads as
    // stopped from 12 on, and Pause then does nothing.
    return Time::time() - startTime_ < clip.length;
}

std::vector<std::string> AudioSource::playedClips() const {
    std::vector<std::string> out;
    for (auto& r : history_)
        if (r.action == AudioAction::Play || r.action == AudioAction::PlayOneShot) out.push_back(r.clip);
    return out;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip.valid()) Play();
}

void AudioSource::OnDisable() {
    // Tests the raw flag, not isPlaying(), so a paused source is stopped as well. No history
    // record is made.
    if (playing_) {
        playing_ = false;
        paused_ = false;
        Audio::backend().Stop(id_);
    }
}

}  // namespace engine

/*
 * Plays sounds through a mixer whose output the tests pull themselves, so loudness can be measured
 * as numbers. Clip finds a sound by its path; it then goes either straight to a mixer or through
 * AudioSource components, which reach the mixer installed as the engine's backend. Peak asks that
 * mixer for a stretch of sound and returns its loudest sample. Each such call also moves the
 * playing sounds forward, so the order and length of the calls are part of what a test checks.
 */
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "render/SDLAudioBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

// The loudest sample of the next n frames.
float Peak(render::SDLAudioBackend& b, int frames) {
    // Mix fills two samples for each frame, so 1024 frames need 2048 floats.
    std::vector<float> buf(static_cast<size_t>(frames) * 2);
    b.Mix(buf.data(), frames);
    float peak = 0;
    for (float x : buf) peak = std::max(peak, std::fabs(x));
    return peak;
}

AudioClip Clip(const std::string& path) {
    auto clip = Resources::LoadAudioClip(path);
    // A missing clip fails the test without stopping it, and the caller goes on with an empty one.
    EXPECT_TRUE(clip.has_value()) << path;
    return clip.value_or(AudioClip{});
}

}  // namespace

TEST_F(AudioTest, EveryGameSoundIsAReadableClip) {
    render::SDLAudioBackend mixer(false);
    for (const char* name : {"Audio/SFX01", "Audio/SFX02", "Audio/SFX03", "Audio/SFX04", "Audio/SFX05",
                             "Audio/Commercial_Ambient", "Audio/Children_Play", "Audio/Walk"}) {
        auto samples = mixer.Load(Clip(name));
        ASSERT_TRUE(samples) << name;
        EXPECT_GT(samples->size(), static_cast<size_t>(render::SDLAudioBackend::kRate / 20)) << name;
        float peak = 0;
        for (float x : *samples) peak = std::max(peak, std::fabs(x));
        EXPECT_GT(peak, 0.3f) << name << " is audible";
        // Float samples run from -1 to 1; a higher peak would be clipped on output.
        EXPECT_LE(peak, 1.0f) << name;
    }
    // The menu and game music are loops of several seconds.
    EXPECT_GT(mixer.Load(Clip("Audio/Children_Play"))->size(), static_cast<size_t>(render::SDLAudioBackend::kRate * 5));
}

TEST_F(AudioTest, SourcesDriveTheMixerThroughTheEngine) {
    auto owned = std::make_unique<render::SDLAudioBackend>(false);
    // Taken before the move below: from then on the engine owns the mixer, and this pointer is
    // good only while that backend stays installed.
    render::SDLAudioBackend* mixer = owned.get();
    Audio::SetBackend(std::move(owned));
    GameObject* g = GameObject::Create("Speaker");
    auto* music = g->AddComponent<AudioSource>();
    music->clip = Clip("Audio/Children_Play");
    music->loop = true;
    music->SetVolume(0.5f);
    auto* effects = g->AddComponent<AudioSource>();

    music->Play();
    const int second = render::SDLAudioBackend::kRate;
    float loud = Peak(*mixer, second / 2);
    EXPECT_GT(loud, 0.1f);
    music->SetVolume(0.1f);
    // The volume falls to a fifth, but this is a later and perhaps louder stretch of the music, so
    // the limit is half the first peak: 0.2 for a peak of 0.4.
    EXPECT_LT(Peak(*mixer, second / 2), loud * 0.5f) << "volume changes reach the voice";
    music->Pause();
    EXPECT_EQ(Peak(*mixer, 1024), 0.0f);
    music->UnPause();
    EXPECT_GT(Peak(*mixer, second / 4), 0.0f);
    // The loop keeps playing past its end.
    Peak(*mixer, second * 9);
    EXPECT_GT(Peak(*mixer, second / 4), 0.0f);

    music->Stop();
    EXPECT_EQ(Peak(*mixer, 1024), 0.0f);
    effects->PlayOneShot(Clip("Audio/SFX04"));
    // One voice, not two: the stopped music no longer holds its own.
    EXPECT_EQ(mixer->voices(), 1);
    // This mix has to outlast the clip, or the voice would still be counted below.
    EXPECT_GT(Peak(*mixer, second / 5), 0.0f);
    EXPECT_EQ(mixer->voices(), 0) << "a one-shot ends by itself";
    EXPECT_EQ(Peak(*mixer, 1024), 0.0f);

    effects->SetMute(true);
    effects->PlayOneShot(Clip("Audio/SFX01"));
    EXPECT_EQ(Peak(*mixer, 2048), 0.0f) << "a muted source plays silence";
}

TEST_F(AudioTest, ADeviceOpensOnTheDummyDriverAndMissingClipsStaySilent) {
    // Set before the device is made, because SDL reads the variable when its audio starts; the 1
    // replaces a value already there.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    render::SDLAudioBackend device;
    EXPECT_TRUE(device.hasDevice());
    AudioClip missing{"Nothing", "no/such/file.wav", 0};
    device.Play(1, missing, 1.0f, false);
    EXPECT_EQ(device.voices(), 0);
    device.Play(2, Clip("Audio/SFX02"), 1.0f, false);
    EXPECT_EQ(device.voices(), 1);
    device.Stop(2);
    EXPECT_EQ(device.voices(), 0);
}

// What the settings panel's switches do to the sound that reaches the speakers.

#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "render/SDLAudioBackend.h"
#include "scenes/SettingsPanelBuilder.h"
#include "scenes/ShellTemplates.h"
#include "shell/AudioManager.h"
#include "shell/BackgroundSoundManager.h"
#include "shell/SoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The loudest sample of the next n frames.
float Peak(render::SDLAudioBackend& b, int frames) {
    // Mix writes two floats per frame, so a request for n frames needs a buffer of 2n. Each call
    // also moves playback on, so two calls in a row hear successive stretches of sound, not the
    // same one twice.
    std::vector<float> buf(static_cast<size_t>(frames) * 2);
    b.Mix(buf.data(), frames);
    float peak = 0;
    for (float x : buf) peak = std::max(peak, std::fabs(x));
    return peak;
}

// Puts each test in an empty LevelMap scene with wiped preferences and its own mixer, which a test
// pulls by hand to hear what would be played.
class SettingsAudioTest : public ::testing::Test {
protected:
    // Not owned: engine::Audio holds the backend from SetUp on, so this pointer must not be
    // deleted here.
    render::SDLAudioBackend* mixer = nullptr;
    void SetUp() override {
        engine::Engine::Reset();
        engine::Preferences::DeleteAll();
        auto owned = std::make_unique<render::SDLAudioBackend>(false);
        // Taken before the move below, which leaves owned null.
        mixer = owned.get();
        engine::Audio::SetBackend(std::move(owned));
        engine::SceneManager::RegisterScene("LevelMap", [] {});
        engine::SceneManager::LoadScene("LevelMap");
        engine::Engine::Frame();
    }
    void TearDown() override {
        engine::Engine::Reset();
        // Wiped here as well as in SetUp, so a switch saved by one test cannot silence a later
        // one.
        engine::Preferences::DeleteAll();
        engine::Audio::Reset();
    }
    static void Tap(const char* name) {
        engine::GameObject* g = engine::GameObject::Find(name);
        // A failed ASSERT leaves only this helper; the test that called Tap goes on.
        ASSERT_NE(g, nullptr) << name;
        engine::Input::Click(g);
        engine::Engine::Frame();
    }
};

TEST_F(SettingsAudioTest, MusicOffSilencesTheOutputAndOnBringsItBack) {
    const int quarter = render::SDLAudioBackend::kRate / 4;
    engine::Singleton<SoundManager>::Instance()->StartSoundManager();
    engine::Singleton<BackgroundSoundManager>::Instance()->StartBackgroundSoundManager();
    ShellTemplates::RegisterAll();
    BuildSettingsPanel(nullptr);
    engine::Engine::Frame();
    ASSERT_GT(Peak(*mixer, quarter), 0.05f) << "the menu music plays";

    Tap("SettingsButton");
    // The button carries the name of the present state: tapping MusicOnButton turns the music off,
    // and MusicOffButton below turns it on again.
    Tap("MusicOnButton");
    engine::Engine::RunFrames(3);
    EXPECT_EQ(Peak(*mixer, quarter), 0.0f);
    EXPECT_EQ(mixer->voices(), 0);
    // Other scenes keep it silent.
    engine::SceneManager::RegisterScene("GameScene", [] {});
    engine::SceneManager::LoadScene("GameScene");
    engine::Engine::RunFrames(3);
    EXPECT_EQ(Peak(*mixer, quarter), 0.0f);

    engine::SceneManager::LoadScene("LevelMap");
    engine::Engine::Frame();
    // The LevelMap loader registered in SetUp creates nothing, so the panel has to be built again
    // before its buttons can be found.
    BuildSettingsPanel(nullptr);
    engine::Engine::Frame();
    Tap("SettingsButton");
    Tap("MusicOffButton");
    engine::Engine::RunFrames(3);
    EXPECT_GT(Peak(*mixer, quarter), 0.05f);
}

TEST_F(SettingsAudioTest, SoundOffSilencesEveryEffect) {
    const int fifth = render::SDLAudioBackend::kRate / 5;
    engine::Singleton<SoundManager>::Instance()->StartSoundManager();
    // With the music off from the start, the peaks below can come only from effects.
    engine::Preferences::SetInt("useMusic", 0);
    auto* effects = engine::Singleton<AudioManager>::Instance();
    ShellTemplates::RegisterAll();
    BuildSettingsPanel(nullptr);
    engine::Engine::Frame();
    effects->PlayClickCommand();
    EXPECT_GT(Peak(*mixer, fifth), 0.0f);
    Tap("SettingsButton");
    Tap("SoundOnButton");
    Peak(*mixer, render::SDLAudioBackend::kRate);  // whatever still rang has ended
    effects->PlayClickCommand();
    effects->PlayWinningAnimation();
    EXPECT_EQ(Peak(*mixer, fifth), 0.0f);
}

}  // namespace

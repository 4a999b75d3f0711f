/*
 * Checks that the stored switches govern what the audio players do. SoundManager keeps the
 * switches in the preferences, AudioManager plays effects, and BackgroundSoundManager picks a
 * piece by scene and follows the music switch frame by frame. The tests read the lists of played
 * clips instead of listening, so each unwanted restart or unsilenced effect shows up as an extra
 * entry. The switches have to be started before the music.
 */
#include "ShellFixture.h"

#include "engine/AudioSource.h"
#include "engine/SceneManager.h"
#include "shell/AudioManager.h"
#include "shell/BackgroundSoundManager.h"
#include "shell/SoundManager.h"

using shelltest::LogsContaining;

namespace {

class AudioManagersTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Empty builders are enough, because the music depends on which scene is loaded and not on
        // what it contains.
        for (const char* scene : {"StageMap", "LevelMap", "GameScene"}) engine::SceneManager::RegisterScene(scene, [] {});
    }
    static SoundManager* Switches() { return engine::Singleton<SoundManager>::Instance(); }
    static BackgroundSoundManager* Music() { return engine::Singleton<BackgroundSoundManager>::Instance(); }
    // Runs a frame after the load, so that the music player has reacted to the new scene when the
    // caller looks.
    static void Load(const char* scene) {
        engine::SceneManager::LoadScene(scene);
        engine::Engine::RunFrames(1);
    }
    // The pieces the music player was asked to play, in order.
    static std::vector<std::string> Played() { return Music()->audioSource->playedClips(); }
};

// Only useMusic is stored beforehand, so one start shows both paths: the absent switch gets 1, the
// present one keeps its 0. Toggling then turns them to 1 and 0, which gives one log line for each
// value.
TEST_F(AudioManagersTest, SwitchesStartOnAndToggleInTheStoredPreferences) {
    engine::Preferences::SetInt("useMusic", 0);
    Switches()->StartSoundManager();
    EXPECT_EQ(engine::Preferences::GetInt("useSound", -1), 1) << "written when absent";
    EXPECT_EQ(engine::Preferences::GetInt("useMusic", -1), 0) << "kept when present";
    EXPECT_EQ(LogsContaining("USE SOUND::::1").size(), 1u);

    Switches()->ToggleMusic();
    Switches()->ToggleSound();
    EXPECT_TRUE(SoundManager::IsMusicOn());
    EXPECT_FALSE(SoundManager::IsSoundOn());
    EXPECT_EQ(LogsContaining("CHANGE PLAYER PREF::::1").size(), 1u);
    EXPECT_EQ(LogsContaining("CHANGE PLAYER PREF::::0").size(), 1u);
}

TEST_F(AudioManagersTest, SoundOffSilencesEveryEffectIncludingTheCollaborativeCue) {
    auto* effects = engine::Singleton<AudioManager>::Instance();
    Switches()->StartSoundManager();
    effects->PlayClickCommand();
    Switches()->ToggleSound();
    effects->PlayReadyGo();
    effects->PlayGetCrystalSound();
    // The single clip is from before the toggle; the two effects asked for afterwards left no
    // trace.
    EXPECT_EQ(effects->audioSFX->playedClips(), std::vector<std::string>{"SFX04"});
}

// The comparison covers the full list of clips, so a restart of the same piece between two menus
// would be noticed. Coming back from the game scene does start the menu piece again.
TEST_F(AudioManagersTest, MenuMusicPlaysOnAcrossMenusAndTheGameSceneHasItsOwn) {
    Switches()->StartSoundManager();
    Music()->StartBackgroundSoundManager();
    EXPECT_FLOAT_EQ(Music()->audioSource->volume(), 0.3f);
    EXPECT_TRUE(Music()->audioSource->loop);
    EXPECT_EQ(Played(), std::vector<std::string>{"Commercial_Ambient"});

    Load("StageMap");
    Load("LevelMap");
    EXPECT_EQ(Played(), std::vector<std::string>{"Commercial_Ambient"}) << "menu to menu does not restart it";
    Load("GameScene");
    Load("StageMap");
    EXPECT_EQ(Played(), (std::vector<std::string>{"Commercial_Ambient", "Children_Play", "Commercial_Ambient"}));
    EXPECT_TRUE(Music()->audioSource->isPlaying());
    EXPECT_EQ(LogsContaining("currentMusic.name :: Children_Play").size(), 1u);
}

TEST_F(AudioManagersTest, MusicOffDisablesThePlayerAndNothingStartsUntilItIsOn) {
    Switches()->StartSoundManager();
    Music()->StartBackgroundSoundManager();
    Switches()->ToggleMusic();
    // The player takes over the switch during a frame, so the toggle shows in enabled() only after
    // one has run.
    engine::Engine::RunFrames(1);
    EXPECT_FALSE(Music()->audioSource->enabled());
    EXPECT_FALSE(Music()->audioSource->isPlaying());
    Load("GameScene");
    EXPECT_EQ(Played(), std::vector<std::string>{"Commercial_Ambient"}) << "the game piece waits for the switch";

    Switches()->ToggleMusic();
    engine::Engine::RunFrames(1);
    EXPECT_TRUE(Music()->audioSource->enabled());
    Music()->PlayBackgroundMusic();
    EXPECT_TRUE(Music()->audioSource->isPlaying());
    // The scene changed while the music was off, yet the piece now chosen is the one for the game
    // scene and not the one that was playing before.
    EXPECT_EQ(Music()->audioSource->clip.name, "Children_Play");
    Music()->StopMusic();
    EXPECT_FALSE(Music()->audioSource->isPlaying());
}

}  // namespace

// Keeps the record bounded. With a limit of N, 2N clicks and one crystal make 2N + 1 requests; the
// oldest N + 1 are dropped, leaving N - 1 clicks and the crystal at the end.
TEST_F(AudioManagersTest, TheRecordOfAskedEffectsKeepsTheLastOnesOnly) {
    auto* effects = engine::Singleton<AudioManager>::Instance();
    for (size_t i = 0; i < AudioManager::kMaxKeptRequests * 2; ++i) effects->PlayClickCommand();
    effects->PlayGetCrystalSound();
    ASSERT_EQ(effects->requests().size(), AudioManager::kMaxKeptRequests);
    EXPECT_EQ(effects->requests().back(), SFXTypes::GetCrystal);
    EXPECT_EQ(effects->requests().front(), SFXTypes::ClickCommand);
}

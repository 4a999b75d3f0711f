/*
 * Drives the animation and audio players through the engine loop and checks them by their own
 * records. A test asks an Animator or AudioSource to play, moves the clock with Engine::RunFor,
 * then reads the playing state and the history. A history entry keeps the values in force when the
 * request was made, so a later change of speed or mute does not alter it. Audio requests also
 * reach a backend shared by the whole engine, which one test swaps for a logger and Engine::Reset
 * puts back.
 */
#include "EngineFixture.h"

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

using PlayersTest = EngineTest;

TEST_F(PlayersTest, AnimatorRecordsEveryRequestWithItsSpeed) {
    auto* a = GameObject::Create("body")->AddComponent<Animator>();
    a->speed = 2;
    a->Play("boy_walk");
    a->speed = 1;
    a->CrossFade("boy_idle", 0.25f);
    a->SetTrigger("win");
    a->SetBool("grounded", true);
    a->SetFloat("blend", 0.5f);
    a->SetInteger("step", 3);
    a->ResetTrigger("win");

    const auto& h = a->history();
    // An assert rather than an expect, because the lines below index into the vector. The seven
    // entries are the seven calls; assigning speed adds none.
    ASSERT_EQ(h.size(), 7u);
    EXPECT_EQ(h[0].call, AnimatorCall::Play);
    EXPECT_EQ(h[0].name, "boy_walk");
    EXPECT_FLOAT_EQ(h[0].speed, 2);
    EXPECT_EQ(h[1].call, AnimatorCall::CrossFade);
    EXPECT_FLOAT_EQ(h[1].value, 0.25f);
    EXPECT_FLOAT_EQ(h[1].speed, 1);
    EXPECT_EQ(h[2].call, AnimatorCall::SetTrigger);
    EXPECT_EQ(h[5].call, AnimatorCall::SetInteger);
    EXPECT_FLOAT_EQ(h[5].value, 3);
    EXPECT_EQ(a->playedStates(), (std::vector<std::string>{"boy_walk", "boy_idle"}));
    EXPECT_EQ(a->currentState(), "boy_idle");
    EXPECT_TRUE(a->GetBool("grounded"));
    EXPECT_FLOAT_EQ(a->GetFloat("blend"), 0.5f);
    EXPECT_EQ(a->GetInteger("step"), 3);
    EXPECT_FALSE(a->IsTriggerSet("win"));
    // A parameter that was never set reads as zero.
    EXPECT_EQ(a->GetInteger("missing"), 0);
}

TEST_F(PlayersTest, StateOfKnownLengthPlaysForItsLengthDividedBySpeed) {
    auto* a = GameObject::Create("robot")->AddComponent<Animator>();
    a->SetStateLength("boy_jump", 0.5f);
    a->SetStateLength("boy_idle", 1.0f, true);
    a->speed = 2;
    a->Play("boy_jump");
    Engine::RunFor(0.2f);
    EXPECT_TRUE(a->IsPlaying("boy_jump"));
    // 0.2 s at speed 2 covers 0.4 s of a 0.5 s state, hence 0.8. One frame of 1/60 s moves this
    // value by about 0.067, so the tolerance allows one frame of difference.
    EXPECT_NEAR(a->normalizedTime(), 0.8f, 0.07f);
    // The total is now 0.3 s, past the 0.25 s that the state lasts at double speed. It does not
    // loop, so nothing is playing afterwards.
    Engine::RunFor(0.1f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FALSE(a->IsPlaying("boy_idle"));

    a->Play("boy_idle");
    Engine::RunFor(3.0f);
    EXPECT_TRUE(a->IsPlaying("boy_idle")) << "looping states keep playing";

    // The third argument is the starting point as a fraction of the state's length.
    a->Play("boy_jump", -1, 0.5f);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f);
    a->SetEnabled(false);
    Engine::RunFor(1.0f);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0.5f) << "a disabled animator stands still";
}

TEST_F(PlayersTest, UnknownStatesPlayUntilReplacedAndAreReportedOnceStatesAreDeclared) {
    auto* a = GameObject::Create("hand")->AddComponent<Animator>();
    a->Play("Tut_tap");
    Engine::RunFor(5.0f);
    EXPECT_TRUE(a->IsPlaying("Tut_tap"));
    // With no known length there is no fraction to compute, so the value stays at 0 even after
    // five seconds.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0);
    Debug::ClearHistory();
    // Declaring any state turns on the name check: the same Play that went through before now
    // warns, since only Tut_drag is declared.
    a->SetStateLength("Tut_drag", 1.0f);
    a->Play("Tut_tap");
    bool warned = false;
    for (auto& [type, text] : Debug::History())
        if (type == LogType::Warning && text.find("'Tut_tap'") != std::string::npos) warned = true;
    EXPECT_TRUE(warned);
}

// Writes each backend call as one line of text, so a test can compare the whole sequence at once.
// The vector belongs to the test and must outlive the backend, which Audio owns once it is set.
struct BackendLog : AudioBackend {
    std::vector<std::string>* out;
    explicit BackendLog(std::vector<std::string>* o) : out(o) {}
    void Play(int, const AudioClip& c, float v, bool loop) override {
        // std::to_string gives six decimals, so four characters keep two of them: 0.250000 becomes
        // 0.25. The rest is cut off, not rounded.
        out->push_back("play " + c.name + " " + std::to_string(v).substr(0, 4) + (loop ? " loop" : ""));
    }
    void PlayOneShot(int, const AudioClip& c, float v) override {
        out->push_back("shot " + c.name + " " + std::to_string(v).substr(0, 4));
    }
    void Stop(int) override { out->push_back("stop"); }
    void SetVolume(int, float v) override { out->push_back("volume " + std::to_string(v).substr(0, 4)); }
};

TEST_F(PlayersTest, AudioSourceRecordsRequestsAndDrivesTheBackend) {
    std::vector<std::string> backend;
    Audio::SetBackend(std::make_unique<BackendLog>(&backend));
    auto* sfx = GameObject::Create("AudioManager")->AddComponent<AudioSource>();
    sfx->SetVolume(0.25f);
    sfx->PlayOneShot(AudioClip{"SFX01", {}, 0.5f});
    sfx->PlayOneShot(AudioClip{"SFX04", {}, 0}, 2.0f);  // scaled volume is capped at 1
    sfx->SetMute(true);
    sfx->PlayOneShot(AudioClip{"SFX05", {}, 0});
    EXPECT_FALSE(sfx->isPlaying()) << "one-shots do not make the source play";
    EXPECT_EQ(sfx->playedClips(), (std::vector<std::string>{"SFX01", "SFX04", "SFX05"}));
    EXPECT_FLOAT_EQ(sfx->history()[1].volume, 0.5f);
    EXPECT_TRUE(sfx->history()[2].mute);
    // SFX04 goes out at 0.25 * 2 = 0.50. Muting sends volume 0, and a one-shot played while muted
    // is still passed on, at 0.
    EXPECT_EQ(backend, (std::vector<std::string>{"volume 0.25", "shot SFX01 0.25", "shot SFX04 0.50", "volume 0.00",
                                                 "shot SFX05 0.00"}));
    sfx->SetVolume(3);
    EXPECT_FLOAT_EQ(sfx->volume(), 1.0f);

    Engine::Reset();
    backend.clear();
    auto* music = GameObject::Create("music")->AddComponent<AudioSource>();
    music->PlayOneShot(AudioClip{"x", {}, 0});
    EXPECT_TRUE(backend.empty()) << "Reset restores the null backend";
    EXPECT_EQ(music->history().size(), 1u);
}

TEST_F(PlayersTest, AudioPlaysForTheClipLengthLoopsOrUntilStopped) {
    auto* src = GameObject::Create("bgm")->AddComponent<AudioSource>();
    src->clip = AudioClip{"BGM_Map", {}, 1.0f};
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Engine::RunFor(0.5f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    Engine::RunFor(0.6f);
    EXPECT_FALSE(src->isPlaying()) << "a one-time clip ends";

    src->loop = true;
    src->Play();
    // Long enough to pass the end of the 1 s clip twice.
    Engine::RunFor(2.5f);
    EXPECT_TRUE(src->isPlaying());
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    src->clip = AudioClip{"Voice", {}, 0};  // unknown length: plays until stopped or disabled
    src->loop = false;
    src->Play();
    Engine::RunFor(10.0f);
    EXPECT_TRUE(src->isPlaying());
    src->gameObject()->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    std::vector<AudioAction> actions;
    for (auto& r : src->history()) actions.push_back(r.action);
    // Only explicit requests are listed. The first clip running out and the object being
    // deactivated both ended playback without adding an entry.
    EXPECT_EQ(actions, (std::vector<AudioAction>{AudioAction::Play, AudioAction::Play, AudioAction::Pause,
                                                 AudioAction::UnPause, AudioAction::Stop, AudioAction::Play}));
}

TEST_F(PlayersTest, PlayOnAwakeStartsWhenEnabledAndCopiesAreNewPlayers) {
    auto* tmpl = GameObject::CreateTemplate("Jingle");
    auto* src = tmpl->AddComponent<AudioSource>();
    src->clip = AudioClip{"Win", {}, 0};
    src->playOnAwake = true;
    EXPECT_FALSE(src->isPlaying()) << "templates do not play";
    // Made before the copy, so the single entry expected in the copy has to come from its own
    // start.
    src->Play();
    auto* copy = GameObject::Instantiate(tmpl)->GetComponent<AudioSource>();
    EXPECT_NE(copy->id(), src->id());
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(copy->history().size(), 1u) << "only its own play on enable";
}

}  // namespace

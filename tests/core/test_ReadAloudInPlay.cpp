// Read-aloud in play, on the real game scene: the goal card is read out when it opens (and
// again on its speak button) in the child's language, and a tutorial text when it is shown.
// What plays is measured with sox: it must be speech, not silence.

#include "core/PlayScenario.h"

#include "core/StarGoals.h"
#include "engine/AudioSource.h"
#include "scenes/TutorialPanelBuilder.h"
#include "shell/LanguageManager.h"
#include "shell/ReadAloud.h"
#include "support/SoundMeasure.h"
#include "tutorial/TutorialManager.h"

namespace scene_test {
namespace {

PlayStage TwoTiles() {
    PlayStage stage;
    stage.tiles = {{0, 0, 0}, {0, 1, 0}};
    stage.goal = {0, 1, 0};
    return stage;
}

class ReadAloudInPlayTest : public PlayScenarioTest {
protected:
    static ReadAloud& reader() { return *engine::Singleton<ReadAloud>::Instance(); }
    static size_t Plays() { return reader().voice->playedClips().size(); }
    static void ExpectSpeech(const std::filesystem::path& file) {
        const testsupport::Loudness heard = testsupport::Measure(file);
        EXPECT_GT(heard.seconds, 1.0f) << file;
        EXPECT_GT(heard.rms, 0.02f) << "speech, not silence: " << file;
    }
};

TEST_F(ReadAloudInPlayTest, TheGoalCardIsReadOutInTheChildsLanguageWhenItOpensAndOnItsButton) {
    ReadAloud::SetOn(true);
    const std::pair<LangType, std::string> cases[] = {
        {LangType::English, "en-"}, {LangType::Thai, "th-"}, {LangType::SimplifiedChinese, "cmn-"}};
    for (const auto& [lang, prefix] : cases) {
        SCOPED_TRACE(prefix);
        engine::Singleton<LanguageManager>::Instance()->SetLang(lang);
        const size_t before = Plays();
        ASSERT_TRUE(Load(TwoTiles().Text()));
        ASSERT_TRUE(StarGoals::instance->IsGoalCardShown());
        EXPECT_EQ(Plays(), before + 1) << "read out as it opens";
        EXPECT_EQ(reader().lastFile().filename().string().rfind(prefix, 0), 0u);
        ExpectSpeech(reader().lastFile());

        engine::GameObject* speak = StarGoals::instance->speakButton.get();
        ASSERT_TRUE(speak->activeInHierarchy());
        engine::Input::Click(speak);
        engine::Engine::Frame();
        EXPECT_EQ(Plays(), before + 2) << "and again on its button";
    }
    engine::Singleton<LanguageManager>::Instance()->SetLang(LangType::English);

    // Switched off: the card is silent and offers no speak button.
    ReadAloud::SetOn(false);
    const size_t before = Plays();
    ASSERT_TRUE(Load(TwoTiles().Text()));
    ASSERT_TRUE(StarGoals::instance->IsGoalCardShown());
    EXPECT_EQ(Plays(), before);
    EXPECT_FALSE(StarGoals::instance->speakButton->activeSelf());
}

TEST_F(ReadAloudInPlayTest, ATutorialTextIsReadOutAsItIsShown) {
    ASSERT_TRUE(Load(TwoTiles().Text()));
    TutorialManager* tutorial = TutorialManager::instance ? TutorialManager::instance : TutorialPanelBuilder::Build();
    const size_t before = Plays();
    tutorial->SetTutorialTexts("Drag the Forward block into the panel.");
    EXPECT_EQ(Plays(), before) << "not while read-aloud is off";
    ReadAloud::SetOn(true);
    tutorial->SetTutorialTexts("Drag the Forward block into the panel.");
    EXPECT_EQ(Plays(), before + 1);
    ExpectSpeech(reader().lastFile());
}

}  // namespace
}  // namespace scene_test

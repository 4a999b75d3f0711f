// Read-aloud speaks through espeak-ng into a WAV file that the game's own audio source plays;
// the files are measured with sox, so a text that "played" but came out silent fails.

#include "ShellFixture.h"

#include "engine/AudioSource.h"
#include "shell/ReadAloud.h"
#include "support/EngineState.h"
#include "support/SoundMeasure.h"

namespace {

using testsupport::Loudness;
using testsupport::Measure;

class ReadAloudTest : public ShellTest {
protected:
    // Spoken files are written below this folder, which gives each test its own place to count
    // them.
    testsupport::PersistentDataDir data{"velmora-read-aloud"};
    ReadAloud& reader() { return *engine::Singleton<ReadAloud>::Instance(); }
};

TEST_F(ReadAloudTest, EachLanguageIsSpokenInItsVoiceAndIsNotSilence) {
    // Speaking is off by default, so without this line each SpeakIn below would return false.
    ReadAloud::SetOn(true);
    struct Case {
        LangType lang;
        const char* voice;
        const char* text;
    };
    const Case cases[] = {
        {LangType::English, "en", "Reach the flag with at most five blocks."},
        {LangType::Thai, "th", "ไปให้ถึงธงโดยใช้บล็อกไม่เกินห้าอัน"},
        {LangType::SimplifiedChinese, "cmn", "用不超过五个积木到达旗子。"},
        {LangType::Spanish, "es", "Llega a la bandera con cinco bloques como máximo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        EXPECT_EQ(ReadAloud::VoiceFor(c.lang), c.voice);
        // The history is cleared for each case so that the list of played clips can be compared
        // with a single name.
        reader().voice->ClearHistory();
        ASSERT_TRUE(reader().SpeakIn(c.text, c.lang));
        const std::filesystem::path file = reader().lastFile();
        EXPECT_EQ(file.parent_path(), data / "ReadAloud");
        // The voice starts the file name, which keeps the same text in two voices apart. Here too
        // rfind at position 0 is a prefix test.
        EXPECT_EQ(file.filename().string().rfind(std::string(c.voice) + "-", 0), 0u);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(reader().voice->playedClips(), std::vector<std::string>{file.filename().string()});
        EXPECT_EQ(reader().voice->clip.path, file);
        // The file is measured because a voice that fails can still leave a valid but silent WAV,
        // which the checks on name and existence would pass.
        const Loudness heard = Measure(file);
        EXPECT_GT(heard.seconds, 1.0f) << "a sentence takes more than a second to say";
        EXPECT_GT(heard.rms, 0.02f) << "spoken, not silence";
    }

    // The same text again plays the same file without speaking it anew.
    const std::filesystem::path english = data / "ReadAloud";
    // The folder is shared by all voices, so this counts the files of the whole loop. An unchanged
    // count after the repeat shows that no further file was made.
    const auto before = std::distance(std::filesystem::directory_iterator(english), {});
    ASSERT_TRUE(reader().SpeakIn("Reach the flag with at most five blocks.", LangType::English));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(english), {}), before);
}

TEST_F(ReadAloudTest, NothingIsSpokenWhileTheSwitchIsOffOrThereIsNothingToSay) {
    EXPECT_FALSE(ReadAloud::IsOn()) << "off until switched on";
    // The refusal comes from the switch alone, since this text is speakable.
    EXPECT_FALSE(reader().SpeakIn("Hello", LangType::English));
    ReadAloud::SetOn(true);
    EXPECT_TRUE(ReadAloud::IsOn());
    EXPECT_EQ(engine::Preferences::GetInt(ReadAloud::SwitchKey), 1);
    // Only a space is left once the tags and the line break are gone, and that counts as nothing
    // to say even with the switch on.
    EXPECT_FALSE(reader().SpeakIn(" <b>\n</b> ", LangType::English));
    EXPECT_TRUE(reader().voice->playedClips().empty());
    // Both refusals happen before any file work, so not even the folder is made.
    EXPECT_FALSE(std::filesystem::exists(data / "ReadAloud"));
}

TEST_F(ReadAloudTest, MarkupAndLineBreaksAreNotSpoken) {
    // Tags vanish without leaving a gap, while a line break or a tilde counts as a space. Runs of
    // white space shrink to one and the ends are trimmed, so "lines\r\n  here " becomes "lines
    // here".
    const std::pair<const char*, const char*> cases[] = {
        {"<color=#FF0000>Red</color> flag", "Red flag"},
        {"Two\nlines\r\n  here ", "Two lines here"},
        {"First line.~Second line.", "First line. Second line."},
        {"<b></b>", ""},
        {"3 < 4 > 2", "3 < 4 > 2"},  // a '<' that opens no tag is read
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(ReadAloud::SpeakableText(text), said) << text;
}

}  // namespace

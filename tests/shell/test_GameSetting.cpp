/*
 * Checks how the saved settings are read and written. The first read of the language derives it
 * from the device tag and the edition and stores the result; later reads use the stored value. The
 * root language is the fallback for tags an edition does not accept, and the music and sound flags
 * follow a rule of their own for absent values.
 */
#include "ShellFixture.h"
#include "shell/SoundManager.h"

using Mode = GameConfigEnum::GameMode;

// The same tag can lead to different languages. A bare "zh" names no script or region, so it falls
// back to the root language: English for Kestrin, Traditional Chinese for ZUDA. "es_MX" gives
// Spanish in Kestrin but English in LearningCenter.
TEST_F(ShellTest, FirstLanguageComesFromTheDeviceAndTheEdition) {
    struct Case {
        const char* tag;
        Mode mode;
        LangType expected;
    } cases[] = {
        {"en_US.UTF-8", Mode::ZUDA, LangType::English},
        {"en-GB", Mode::LearningCenter, LangType::English},
        {"zh_CN.UTF-8", Mode::ZUDA, LangType::SimplifiedChinese},
        {"zh-Hans", Mode::Kestrin, LangType::SimplifiedChinese},
        {"zh_TW", Mode::Kestrin, LangType::TraditionalChinese},
        {"zh-Hant-HK", Mode::LearningCenter, LangType::TraditionalChinese},
        {"zh_HK.UTF-8", Mode::ZUDA, LangType::TraditionalChinese},
        {"zh", Mode::Kestrin, LangType::English},
        {"zh", Mode::ZUDA, LangType::TraditionalChinese},
        {"pt_BR", Mode::Kestrin, LangType::Portuguese},
        {"pt_BR", Mode::ZUDA, LangType::TraditionalChinese},
        {"es_MX", Mode::Kestrin, LangType::Spanish},
        {"es_MX", Mode::LearningCenter, LangType::English},
        // A Thai table exists, yet a Thai device starts in the root language.
        {"th_TH.UTF-8", Mode::ZUDA, LangType::TraditionalChinese},
        {"th_TH", Mode::Kestrin, LangType::English},
        {"fr_FR", Mode::LearningCenter, LangType::English},
        {"", Mode::ZUDA, LangType::TraditionalChinese},
    };
    for (const Case& c : cases) {
        // The previous round stored its language, and a stored value would win over the new tag.
        engine::Preferences::DeleteKey(GameSetting::LanguageKey);
        Edition(c.mode);
        GameSetting::SetSystemLanguage(c.tag);
        EXPECT_EQ(GameSetting::Language(), c.expected) << c.tag << " in mode " << static_cast<int>(c.mode);
        // Reading has also stored the choice; -1 would mean that the key is still absent.
        EXPECT_EQ(engine::Preferences::GetInt(GameSetting::LanguageKey, -1), static_cast<int>(c.expected)) << c.tag;
    }
}

TEST_F(ShellTest, StoredLanguageIsAlwaysUsed) {
    GameSetting::SetSystemLanguage("zh_CN");
    EXPECT_EQ(GameSetting::Language(), LangType::SimplifiedChinese);
    GameSetting::SetSystemLanguage("en_US");  // the device changes; the stored choice stays
    EXPECT_EQ(GameSetting::Language(), LangType::SimplifiedChinese);
    GameSetting::SetLanguage(LangType::Thai);
    EXPECT_EQ(GameSetting::Language(), LangType::Thai);
    // The manager is requested only after Thai has been stored, and takes it as its language.
    EXPECT_EQ(Manager()->Lang(), LangType::Thai);
    EXPECT_EQ(Manager()->GetWord("JUMP"), "กระโดด");
}

TEST_F(ShellTest, RootLanguageOfEachEdition) {
    Edition(Mode::ZUDA);
    EXPECT_EQ(GameSetting::GetRootLanguage(), LangType::TraditionalChinese);
    Edition(Mode::Kestrin);
    EXPECT_EQ(GameSetting::GetRootLanguage(), LangType::English);
    Edition(Mode::LearningCenter);
    EXPECT_EQ(GameSetting::GetRootLanguage(), LangType::English);
}

// An absent key counts as on, so a new player hears music and sound without anything being written
// first.
TEST_F(ShellTest, MusicAndSoundFlagsReadOnUntilStoredOff) {
    struct Flag {
        const char* key;
        bool (*get)();
        void (*set)(bool);
    } flags[] = {{"SETTING_BGM", &GameSetting::BGM, &GameSetting::SetBGM},
                 {"SETTING_SFX", &GameSetting::SFX, &GameSetting::SetSFX}};
    for (const Flag& f : flags) {
        EXPECT_TRUE(f.get()) << f.key << " absent";
        f.set(false);
        EXPECT_EQ(engine::Preferences::GetInt(f.key, -1), 0) << f.key;
        EXPECT_FALSE(f.get()) << f.key;
        f.set(true);
        EXPECT_EQ(engine::Preferences::GetInt(f.key, -1), 1) << f.key;
        // Only a stored 1 reads as on, so 7 is off, although a plain non-zero test would call it
        // on.
        engine::Preferences::SetInt(f.key, 7);
        EXPECT_FALSE(f.get()) << f.key << " holds neither 1 nor absent";
    }
    EXPECT_TRUE(SoundManager::IsMusicOn()) << "the audio switches are other keys";
}

/*
 * Checks the components that fill a screen's labels with words and fonts for the current language.
 * Labels and keys are paired by position, the first frame after creation writes the texts and
 * registers a language listener, and each later language change writes them again. The tests build
 * bare screens with MakeScreen, run frames and read the labels. The language manager is created
 * first in each case, so its tables are loaded.
 */
#include "ShellFixture.h"

#include "model/GameDataCtx.h"
#include "engine/GameObject.h"
#include "engine/UIGraphics.h"
#include "shell/GameLanguageManager.h"
#include "shell/GeneralErrorLanguageManager.h"
#include "shell/LabelLocalizer.h"
#include "shell/SettingsPanelLanguageManager.h"

namespace {

// A screen object with n labels under it, handed to a localizer of type T in order.
template <class T>
T* MakeScreen(const std::string& name, size_t n, std::vector<engine::Label*>& labels) {
    // Runs no frame, so the caller can still set labelKeys before the localizer starts.
    auto* screen = engine::GameObject::Create(name);
    auto* localizer = screen->AddComponent<T>();
    for (size_t i = 0; i < n; ++i) {
        auto* label = engine::GameObject::Create("Label" + std::to_string(i), screen)->AddComponent<engine::Label>();
        // A marker that no table word is expected to match: a label still holding it had its text
        // left alone.
        label->text = "unset";
        labels.push_back(label);
        localizer->localizedLabels.emplace_back(label);
    }
    return localizer;
}

class LabelLocalizerTest : public ShellTest {
protected:
    void TearDown() override {
        // The flag is static and would carry over into later cases; the collaborative test turns
        // it off.
        GameDataCtx::isSinglePlayer = true;
        ShellTest::TearDown();
    }
};

}  // namespace

// The key list fixes the label order of the scene. All 43 pairs are compared with the table, and a
// few literal words guard against both sides being wrong in the same way.
TEST_F(LabelLocalizerTest, GameSceneLabelsFollowTheLanguage) {
    LanguageManager* lm = Manager();
    std::vector<engine::Label*> labels;
    auto keys = GameLanguageManager::Keys(true);
    ASSERT_EQ(keys.size(), 43u);
    auto* glm = MakeScreen<GameLanguageManager>("GameCanvas", keys.size(), labels);
    // Adding the component is not enough to listen; that starts with the first frame.
    EXPECT_FALSE(glm->isListening());

    engine::Engine::RunFrames(1);  // the scene starts
    EXPECT_TRUE(glm->isListening());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(labels[i]->text, lm->GetWord(LangType::English, keys[i])) << i << " " << keys[i];
        EXPECT_EQ(labels[i]->font, "Font/BPreplayBold");
    }
    EXPECT_EQ(labels[0]->text, "North");
    EXPECT_EQ(labels[14]->text, "Do you want to leave this mission?");

    lm->SetLang(LangType::TraditionalChinese);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(labels[i]->text, lm->GetWord(LangType::TraditionalChinese, keys[i])) << i << " " << keys[i];
        EXPECT_EQ(labels[i]->font, "Font/NotoSansTC-Regular");
    }
    EXPECT_EQ(labels[5]->text, "左轉");
    EXPECT_EQ(labels[42]->text, "移動");
}

// Only the play mode differs from the test above. It must be set before the frame that starts the
// localizer, and it swaps the key at position 14.
TEST_F(LabelLocalizerTest, CollaborativePlayAsksTheTeamLeaveQuestion) {
    GameDataCtx::isSinglePlayer = false;
    Manager();
    std::vector<engine::Label*> labels;
    MakeScreen<GameLanguageManager>("GameCanvas", 43, labels);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(labels[14]->text, "Do you want to leave the game?\nYour team is still playing.");
    EXPECT_EQ(GameLanguageManager::Keys(false)[14], "LEAVE_THE_GAME");
    EXPECT_EQ(GameLanguageManager::Keys(true)[14], "LEAVE_THE_GAME_SINGLE");
}

// A listener left behind would be called on a destroyed component at the next language change, so
// the count has to return to 0 before SetLang is tried.
TEST_F(LabelLocalizerTest, DestroyedScreenStopsListening) {
    LanguageManager* lm = Manager();
    std::vector<engine::Label*> labels;
    auto* localizer = MakeScreen<SettingsPanelLanguageManager>("Settings", 19, labels);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(LanguageManager::onLangChangeEvent.Count(), 1u);
    EXPECT_EQ(labels[0]->text, "Settings");
    EXPECT_EQ(labels[12]->text, "Cancel");

    engine::GameObject::Destroy(localizer->gameObject());
    engine::Engine::RunFrames(1);
    EXPECT_EQ(LanguageManager::onLangChangeEvent.Count(), 0u);
    lm->SetLang(LangType::Thai);  // nothing left to refresh, nothing touched
    EXPECT_EQ(lm->Lang(), LangType::Thai);
}

// Position 0 has an empty key, for a label whose text is filled elsewhere. It keeps "unset" but
// still receives the font of the current language, while positions 1 to 4 get both.
TEST_F(LabelLocalizerTest, EmptyKeySetsTheFontOnly) {
    Manager()->SetLang(LangType::SimplifiedChinese);
    std::vector<engine::Label*> labels;
    MakeScreen<GeneralErrorLanguageManager>("GeneralError", 5, labels);
    engine::Engine::RunFrames(1);
    EXPECT_EQ(labels[0]->text, "unset");
    EXPECT_EQ(labels[0]->font, "Font/NotoSansSC-Regular");
    EXPECT_EQ(labels[1]->text, "哎呀！连不上网络。\n请再试一次。");
    EXPECT_EQ(labels[2]->text, "返回");
    EXPECT_EQ(labels[3]->text, "再试一次");
    EXPECT_EQ(labels[4]->text, "关闭");
}

// With three labels and two keys, the first two pairs are filled as usual. The third label keeps
// its text, receives the font, and the mismatch is logged once.
TEST_F(LabelLocalizerTest, ListedKeysAndLabelCountMismatch) {
    Manager();
    std::vector<engine::Label*> labels;
    auto* localizer = MakeScreen<LabelLocalizer>("Pause", 3, labels);
    localizer->labelKeys = {"PAUSED", "RESUME"};  // one label too many
    engine::Engine::RunFrames(1);
    EXPECT_EQ(labels[0]->text, "Paused");
    EXPECT_EQ(labels[1]->text, "Keep playing");
    EXPECT_EQ(labels[2]->text, "unset");
    EXPECT_EQ(labels[2]->font, "Font/BPreplayBold");
    EXPECT_EQ(shelltest::LogsContaining("Pause has 3 labels for 2 keys").size(), 1u);
}

// The copy's label references must point at the copy's own children. Were they still aimed at the
// template, "Ready" would appear in the template's label and the copy would stay blank.
TEST_F(LabelLocalizerTest, CopyFromATemplateLocalizesItsOwnLabels) {
    LanguageManager* lm = Manager();
    auto* original = engine::GameObject::CreateTemplate("PopupTemplate");
    auto* label = engine::GameObject::Create("Text", original)->AddComponent<engine::Label>();
    auto* localizer = original->AddComponent<LabelLocalizer>();
    localizer->localizedLabels.emplace_back(label);
    localizer->labelKeys = {"READY"};

    auto* copy = engine::GameObject::Instantiate(original);
    engine::Engine::RunFrames(1);
    auto* copiedLabel = copy->GetComponentInChildren<engine::Label>();
    ASSERT_NE(copiedLabel, nullptr);
    ASSERT_NE(copiedLabel, label);
    EXPECT_EQ(copiedLabel->text, "Ready");
    EXPECT_EQ(label->text, "");  // the template is never started
    // One listener, not two: only the copy has registered.
    EXPECT_EQ(LanguageManager::onLangChangeEvent.Count(), 1u);
    lm->SetLang(LangType::Spanish);
    EXPECT_EQ(copiedLabel->text, "Listo");
    EXPECT_EQ(label->text, "");
}

TEST_F(LabelLocalizerTest, LabelDestroyedBeforeTheScreenIsSkipped) {
    LanguageManager* lm = Manager();
    std::vector<engine::Label*> labels;
    MakeScreen<LabelLocalizer>("Panel", 2, labels)->labelKeys = {"RUN", "STOP"};
    engine::Engine::RunFrames(1);
    // The localizer still lists this label, so the next refresh meets a dead reference and must
    // pass over it to reach the second one.
    engine::GameObject::Destroy(labels[0]->gameObject());
    engine::Engine::RunFrames(1);
    lm->SetLang(LangType::Thai);
    EXPECT_EQ(labels[1]->text, "หยุด");
}

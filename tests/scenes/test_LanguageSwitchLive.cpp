// The language changed from the settings panel while a screen is open: every word on the screen
// follows at once, in each of the five languages.

#include "support/EngineState.h"

#include "config/GameConfig.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/UICanvas.h"
#include "engine/UIGraphics.h"
#include "scenes/SceneParts.h"
#include "scenes/SettingsPanelBuilder.h"
#include "scenes/SettingsWarning.h"
#include "scenes/ShellTemplates.h"
#include "shell/GameSetting.h"
#include "shell/GeneralLoadingScreen.h"
#include "shell/LanguageManager.h"
#include "shell/LoadingOverlay.h"
#include "shell/SettingsPanel.h"
#include "shell/WordKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const LangType kLanguages[] = {LangType::English, LangType::TraditionalChinese, LangType::SimplifiedChinese,
                               LangType::Spanish, LangType::Thai};

class LanguageSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetEngineState();
        engine::Application::SetResourcesPath(testsupport::SourceDir() / "assets" / "resources");
        GameConfig::SetGameMode(GameConfigEnum::GameMode::ZUDA);
        GameSetting::SetLanguage(LangType::English);
        LanguageManager::onLangChangeEvent.Clear();
    }
    void TearDown() override {
        LanguageManager::onLangChangeEvent.Clear();
        testsupport::ResetEngineState();
    }
    static LanguageManager* Language() { return engine::Singleton<LanguageManager>::Instance(); }

    // Every text of every table, by language, as the labels show them.
    static std::map<LangType, std::set<std::string>> Words() {
        std::map<LangType, std::set<std::string>> words;
        for (LangType lang : kLanguages)
            for (const auto& [key, text] : Language()->languagesSelection[lang])
                if (!text.empty()) words[lang].insert(LanguageManager::AddLineBreakFromString(text));
        return words;
    }

    // The labels of the screen (shown or not) whose text is a word of another language but not
    // of lang: words left behind by the change.
    static std::vector<std::string> StaleLabels(LangType lang) {
        static const auto words = Words();
        std::vector<std::string> stale;
        for (engine::Label* label : engine::GameObject::FindObjectsOfType<engine::Label>(true)) {
            if (label->gameObject()->isTemplate() || label->text.empty()) continue;
            if (words.at(lang).count(label->text)) continue;
            for (LangType other : kLanguages)
                if (other != lang && words.at(other).count(label->text)) {
                    stale.push_back(label->gameObject()->name + ": \"" + label->text + "\"");
                    break;
                }
        }
        return stale;
    }

    // The labels that show a word of lang, counted.
    static int WordsShown(LangType lang) {
        static const auto words = Words();
        int shown = 0;
        for (engine::Label* label : engine::GameObject::FindObjectsOfType<engine::Label>(true))
            if (!label->gameObject()->isTemplate() && words.at(lang).count(label->text)) ++shown;
        return shown;
    }

    static void Tap(const std::string& name) {
        engine::GameObject* g = engine::GameObject::Find(name);
        ASSERT_NE(g, nullptr) << name;
        engine::Input::Click(g);
        engine::Engine::Frame();
    }

    // A language chosen as the player does (the three offered), else as the device or a stored
    // setting would give it.
    static void Choose(LangType lang) {
        const std::string code = LanguageManager::TableResource(lang).value_or("_en");
        const std::string button = "LanguageButton_" + code.substr(code.rfind('_') + 1);
        engine::GameObject* g = engine::GameObject::Find(button);
        if (g) {
            engine::Input::Click(g);
        } else {
            auto* panel = engine::GameObject::FindObjectOfType<SettingsPanel>();
            ASSERT_NE(panel, nullptr);
            panel->ChangeLanguage(lang);
        }
        engine::Engine::Frame();
    }
};

// A map screen as the map scenes make it: the settings panel and the shell's overlays.
void MapScreen() {
    ShellTemplates::RegisterAll();
    engine::GameObject* root = engine::GameObject::Create("MapCanvas");
    root->AddComponent<engine::Canvas>();
    BuildSettingsPanel(root);
    ShellTemplates::AddGeneralLoadingScreen()->HideLoadingScreen();
    LoadingOverlay::ShowLoadingCanvas();
    LoadingOverlay::HideLoadingCanvas();
    SettingsWarning::Show();
}

TEST_F(LanguageSwitchTest, TheOpenScreenFollowsEachLanguageAtOnce) {
    engine::SceneManager::RegisterScene("LevelMap", &MapScreen);
    engine::SceneManager::LoadScene("LevelMap");
    engine::Engine::RunFrames(2);
    Tap("SettingsButton");
    Tap("LanguageButton");
    ASSERT_TRUE(StaleLabels(LangType::English).empty());
    const int shown = WordsShown(LangType::English);
    ASSERT_GT(shown, 20);

    for (LangType lang : {LangType::TraditionalChinese, LangType::Spanish, LangType::SimplifiedChinese, LangType::Thai,
                          LangType::English}) {
        Choose(lang);
        ASSERT_EQ(Language()->Lang(), lang);
        EXPECT_EQ(StaleLabels(lang), std::vector<std::string>{}) << LangTypeName(lang);
        EXPECT_GE(WordsShown(lang), shown - 2) << LangTypeName(lang) << ": words went missing";
        auto* strip = engine::GameObject::Find("SettingsWarningText")->GetComponent<engine::Label>();
        EXPECT_EQ(strip->text, LanguageManager::AddLineBreakFromString(Language()->GetWord(lang, WordKeys::SettingsNotSaved)));
    }
}

}  // namespace

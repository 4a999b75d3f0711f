/*
 * Checks a language button from click to result. The button finds a LanguageChangeTarget, first
 * among its parents or else in the scene, and asks it to change the language. It also logs a
 * tracker event and marks itself as selected. The panel here passes the request on to the real
 * language manager, so the tests can check the request and its effect separately.
 */
#include "ShellFixture.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "shell/LanguageButton.h"
#include "telemetry/PLLogManager.h"

#include <vector>

namespace {

// Stands in for the settings panel: switches the language as it would.
class LanguageListPanel : public engine::Component, public LanguageChangeTarget {
public:
    // Kept in order of request, so a repeated or extra call would show up in the comparison.
    std::vector<LangType> asked;
    void ChangeLanguage(LangType lang) override {
        asked.push_back(lang);
        engine::Singleton<LanguageManager>::Instance()->SetLang(lang);
    }
};

// A null parent puts the button outside any panel. The label starts white, so that a later change
// of its alpha can be seen.
LanguageButton* MakeButton(engine::GameObject* parent, LangType lang) {
    auto* object = engine::GameObject::Create(LangTypeName(lang) + "Button", parent);
    object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<LanguageButton>();
    button->langType = lang;
    button->languageButton = object->AddComponent<engine::Button>();
    auto* text = engine::GameObject::Create("Text", object)->AddComponent<engine::Label>();
    text->color = engine::Color::white();
    button->languageText = text;
    return button;
}

std::vector<PLLogManager::TrackerEvent> Trackers() {
    return engine::Singleton<PLLogManager>::Instance()->loggedEvents();
}

}  // namespace

// Selecting dims the label to an alpha of 0.6 and disables the button, so the active language
// cannot be tapped again. The tracker reports the code "zh-HK" and not the name of the enum value.
TEST_F(ShellTest, LanguageButtonAsksTheSettingsPanelAndMarksItselfSelected) {
    Manager();
    auto* canvas = engine::GameObject::Create("SettingsPanel");
    auto* panel = canvas->AddComponent<LanguageListPanel>();
    LanguageButton* chinese = MakeButton(canvas, LangType::TraditionalChinese);
    engine::Engine::RunFrames(1);

    engine::Input::Click(chinese->gameObject());
    engine::Engine::RunFrames(1);
    EXPECT_EQ(panel->asked, std::vector<LangType>{LangType::TraditionalChinese}) << "found among its parents";
    EXPECT_EQ(Manager()->Lang(), LangType::TraditionalChinese);
    // Stops the case here if nothing was logged, because back() on an empty vector is undefined.
    ASSERT_FALSE(Trackers().empty());
    EXPECT_EQ(Trackers().back().name, "tap_settings_select_language");
    EXPECT_EQ(Trackers().back().parameters,
              (std::vector<std::pair<std::string, std::string>>{{"language", "zh-HK"}}));
    EXPECT_EQ(chinese->languageText->color, (engine::Color{1, 1, 1, 0.6f}));
    EXPECT_FALSE(chinese->languageButton->interactable);

    // Deselecting must undo both marks, the dimmed colour and the disabled state.
    chinese->SetAsSelected(false);
    EXPECT_EQ(chinese->languageText->color, engine::Color::white());
    EXPECT_TRUE(chinese->languageButton->interactable);
}

// A language without a code reports its name; a button outside the panel finds it in the scene.
TEST_F(ShellTest, LanguageButtonWithoutACodeReportsTheLanguageName) {
    Manager();
    auto* panel = engine::GameObject::Create("SettingsPanel")->AddComponent<LanguageListPanel>();
    LanguageButton* portuguese = MakeButton(nullptr, LangType::Portuguese);
    // Calls the handler directly, with no input event and no frame run beforehand.
    portuguese->OnButtonClick();
    EXPECT_EQ(panel->asked, std::vector<LangType>{LangType::Portuguese});
    ASSERT_FALSE(Trackers().empty());
    EXPECT_EQ(Trackers().back().parameters,
              (std::vector<std::pair<std::string, std::string>>{{"language", "Portuguese"}}));
}

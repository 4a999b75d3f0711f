#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "engine/UISelectable.h"
#include "config/LangType.h"
#include "telemetry/LogableClass.h"

// What a language button asks to change the app's language: the settings panel, which also
// unmarks the other buttons and refreshes its own screen.
class LanguageChangeTarget {
public:
    virtual ~LanguageChangeTarget() = default;
    virtual void ChangeLanguage(LangType lang) = 0;
};

// One language of the settings panel's list. A click reports itself, asks the settings panel to
// switch to its language and marks itself selected (dimmed and no longer pressable).
class LanguageButton : public engine::Component, public Quorvane::LogableClass {
public:
    static constexpr engine::Color transparentColor{1.0f, 1.0f, 1.0f, 0.6f};

    LangType langType = LangType::English;
    engine::Ref<engine::Label> languageText;
    engine::Ref<engine::Button> languageButton;
    // The component that changes the language (a LanguageChangeTarget); looked up in the
    // button's parents, then in the scene, when not given.
    engine::Ref<engine::Component> settingsPanel;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

    void OnButtonClick();
    void SetAsSelected(bool isSelected);

private:
    LanguageChangeTarget* FindSettingsPanel();
    bool listening_ = false;
};

/*
 * Handles a click on one language entry: it logs the click, finds the component that can change
 * the language, asks it to switch and then marks itself selected. The target is searched for at
 * the first click that needs it and then kept in settingsPanel.
 */
#include "shell/LanguageButton.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"
#include "shell/LanguageManager.h"
#include "telemetry/MicroBehaviourManager.h"
#include "telemetry/PLLogManager.h"

void LanguageButton::Start() {
    // The flag keeps a repeated Start from adding a second listener, which would handle each click
    // twice.
    if (!languageButton || listening_) return;
    listening_ = true;
    engine::Ref<LanguageButton> self(this);
    languageButton->onClick.AddListener([self] {
        if (self) self->OnButtonClick();
    });
}

void LanguageButton::RemapReferences(const engine::CloneMap& map) {
    map.Remap(languageText);
    map.Remap(languageButton);
    map.Remap(settingsPanel);
    listening_ = false;  // a copy listens to its own button
}

LanguageChangeTarget* LanguageButton::FindSettingsPanel() {
    // A dynamic_cast of null gives null, so an unset panel and one of the wrong type both lead to
    // the search below.
    if (auto* known = dynamic_cast<LanguageChangeTarget*>(settingsPanel.get())) return known;
    engine::Component* found = nullptr;
    // Walks from the button's own object up through its parents, so the nearest target wins over
    // one elsewhere.
    for (const engine::GameObject* g = gameObject(); g && !found; g = g->parent())
        for (engine::Component* c : g->GetComponents<engine::Component>())
            if (dynamic_cast<LanguageChangeTarget*>(c)) {
                found = c;
                break;
            }
    if (!found)
        for (engine::Component* c : engine::World::AllComponents())
            if (c && c->isAlive() && dynamic_cast<LanguageChangeTarget*>(c)) {
                found = c;
                break;
            }
    // Remembers the find for later clicks; when nothing was found, the next click searches again.
    settingsPanel = engine::Ref<engine::Component>(found);
    return dynamic_cast<LanguageChangeTarget*>(found);
}

void LanguageButton::OnButtonClick() {
    if (auto* mb = engine::Singleton<MicroBehaviourManager>::Instance()) mb->AddClickSettingLanguageLog();
    LanguageChangeTarget* panel = FindSettingsPanel();
    // Portuguese has no code, so its type name is reported instead.
    const std::string language = LanguageManager::GetLangCode(langType).value_or(LangTypeName(langType));
    if (auto* tracker = engine::Singleton<PLLogManager>::Instance())
        tracker->LogEvent("tap_settings_select_language", "language", language);
    if (panel) panel->ChangeLanguage(langType);
    else QVLOG_Important("no settings panel to change the language to " + language, Log::Category::General);
    // Marked after the panel's call, so that unmarking done by the panel during the change cannot
    // undo it.
    SetAsSelected(true);
}

void LanguageButton::SetAsSelected(bool isSelected) {
    if (languageText) languageText->color = isSelected ? transparentColor : engine::Color::white();
    if (languageButton) languageButton->interactable = !isSelected;
}

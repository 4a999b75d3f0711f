/*
 * Builds a warning strip in code on first use and reuses it afterwards. Show looks the object up
 * by name or creates it, sets the words, restarts the count and activates it; Update adds up frame
 * time and deactivates the object at the limit.
 */
#include "scenes/SettingsWarning.h"

#include "engine/GameObject.h"
#include "engine/Singleton.h"
#include "engine/Time.h"
#include "engine/UICanvas.h"
#include "scenes/SceneParts.h"
#include "shell/LabelLocalizer.h"
#include "shell/LanguageManager.h"

SettingsWarning* SettingsWarning::Show() {
    engine::GameObject* root = engine::GameObject::Find(kObjectName);
    SettingsWarning* warning = root ? root->GetComponent<SettingsWarning>() : nullptr;
    // An object found without the component counts as missing, and a new root is built.
    if (!warning) {
        root = engine::GameObject::Create(kObjectName);
        engine::GameObject::DontDestroyOnLoad(root);
        root->AddComponent<engine::Canvas>()->sortingOrder = 100;  // over every panel
        engine::GameObject* strip = engine::GameObject::Create("SettingsWarningStrip", root);
        strip->rect.anchorMin = {0, 1};
        strip->rect.anchorMax = {1, 1};
        strip->rect.pivot = {0.5f, 1};
        strip->rect.sizeDelta = {0, 70};
        sceneparts::AddImage(strip, "", engine::Color(0.55f, 0.1f, 0.1f, 0.9f), false);
        engine::GameObject* text = sceneparts::Fill("SettingsWarningText", strip, {40, 0});
        warning = root->AddComponent<SettingsWarning>();
        warning->label = sceneparts::AddLabel(text, "", 32);
        // The words follow a language change while the strip is up.
        auto* localizer = root->AddComponent<LabelLocalizer>();
        localizer->localizedLabels = {warning->label};
        localizer->labelKeys = {kWordKey};
    }
    std::string words;
    if (auto* language = engine::Singleton<LanguageManager>::Instance()) words = language->GetWord(kWordKey);
    // An empty word or the bare key counts as no translation, and English stands in, as it does
    // without a LanguageManager.
    if (words.empty() || words == kWordKey) words = "Your settings cannot be saved on this device.";
    if (warning->label) warning->label->text = words;
    // A call six seconds in counts from 0 again, so the strip stays 8 more seconds, not 2.
    warning->shownFor = 0;
    root->SetActive(true);
    return warning;
}

void SettingsWarning::Update() {
    shownFor += engine::Time::deltaTime();
    if (shownFor >= kShownSeconds) gameObject()->SetActive(false);
}

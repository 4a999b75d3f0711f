/*
 * Keeps the texts of the no-permission panel in the current language and opens the panel on
 * request. Start registers for language changes and OnDestroy withdraws, while OnLangChanged
 * rewrites the fonts and texts. Opening only activates objects, so the texts must have been set
 * before.
 */
#include "shell/AndroidPermissionUIManager.h"

#include "config/GameConfig.h"
#include "engine/Singleton.h"
#include "shell/LanguageManager.h"

void AndroidPermissionUIManager::RemapReferences(const engine::CloneMap& map) {
    for (auto& label : localizedLabels) map.Remap(label);
    map.Remap(permissionOverlay);
    map.Remap(noPermissionPanel);
}

void AndroidPermissionUIManager::Start() {
    engine::Ref<AndroidPermissionUIManager> self(this);
    langListener_ = LanguageManager::AddLangChangeListener([self] {
        if (self) self->OnLangChanged();
    });
    // Fills the labels the first time, without waiting for a language change.
    OnLangChanged();
}

void AndroidPermissionUIManager::OnDestroy() {
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    // Forgetting the id makes a second call do nothing.
    langListener_.reset();
}

void AndroidPermissionUIManager::OnLangChanged() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (!language) return;
    const std::string font = language->GetFont();
    for (auto& label : localizedLabels)
        if (label) label->font = font;
    // A short list or an unset label is skipped: with three labels, kConfirm (3) is out of range.
    auto set = [this](int i, const std::string& text) {
        if (i < static_cast<int>(localizedLabels.size()) && localizedLabels[i]) localizedLabels[i]->text = text;
    };
    const bool zuda = GameConfig::GameMode() == GameConfigEnum::GameMode::ZUDA;
    // The edition's name is translated first because it is a parameter of the message.
    const std::string appName = language->GetWord(zuda ? "APP_NAME_ZUDA" : "APP_NAME_LC");
    set(kTitle, language->GetWord("NO_WRITE_EXTERNAL_PERMISSION_TITLE"));
    set(kMessage, language->GetWord("PLEASE_ENABLE_WRITE_SETTINGS", std::vector<std::string>{appName}));
    set(kQuit, language->GetWord("QUIT"));
    set(kConfirm, language->GetWord("CONFIRM"));
}

void AndroidPermissionUIManager::OpenAndroidPermissionPanel() {
    engine::SetActive(permissionOverlay, true);
    engine::SetActive(noPermissionPanel, true);
}

/*
 * Shows and hides the loading view and the token-invalid view, and keeps their texts in the
 * current language. Awake publishes the screen through the static instance pointer, Start
 * subscribes to the button and to language changes, and OnDestroy undoes the pointer and the
 * language subscription.
 */
#include "shell/GeneralLoadingScreen.h"

#include "engine/Application.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"
#include "engine/UISelectable.h"
#include "shell/LanguageManager.h"

// After a template is cloned, each reference must be passed through the map so that the copy works
// on its own objects.
void GeneralLoadingScreen::RemapReferences(const engine::CloneMap& map) {
    map.Remap(logoFadeIn);
    map.Remap(loadingStars);
    map.Remap(canvas);
    map.Remap(loadingText);
    map.Remap(textBookEditionText);
    map.Remap(versionNumText);
    map.Remap(tokenHeaderText);
    map.Remap(pleaseLoginText);
    map.Remap(confirmButtonText);
    map.Remap(tokenCanvas);
}

void GeneralLoadingScreen::Awake() { instance = this; }

void GeneralLoadingScreen::Start() {
    // The callbacks hold a Ref and test it, so one that arrives after the screen is gone does
    // nothing.
    engine::Ref<GeneralLoadingScreen> self(this);
    // The token-invalid view's button.
    if (tokenCanvas)
        if (auto* confirm = tokenCanvas->GetComponentInChildren<engine::Button>(true))
            confirm->onClick.AddListener([self] {
                if (self) self->OnConfirmButtonClick();
            });
    langListener_ = LanguageManager::AddLangChangeListener([self] {
        if (self) self->OnLangChanged();
    });
    // The listener hears later changes only, so the first fill is done directly.
    OnLangChanged();
}

void GeneralLoadingScreen::OnDestroy() {
    // The id is empty if Start never ran, and there is then nothing to remove.
    if (langListener_) LanguageManager::RemoveLangChangeListener(*langListener_);
    langListener_.reset();
    // Another screen may have claimed the pointer in its Awake already, so only the current holder
    // clears it.
    if (instance == this) instance = nullptr;
}

void GeneralLoadingScreen::OnLangChanged() {
    auto* language = engine::Singleton<LanguageManager>::Instance();
    if (!language) return;
    auto set = [language](const engine::Ref<engine::Label>& label, const char* key) {
        if (label) label->text = language->GetWord(key);
    };
    set(loadingText, "LOADING");
    set(textBookEditionText, "TEXTBOOK_EDITION");
    set(tokenHeaderText, "TOKEN_INVALID");
    set(pleaseLoginText, "PLEASE_LOGIN_AGAIN");
    set(confirmButtonText, "CONFIRM");
    if (versionNumText) versionNumText->text = "v" + engine::Application::version();
    // Only the loading text takes the language's font; the other labels keep the font they have.
    if (loadingText) loadingText->font = language->GetFont();
}

void GeneralLoadingScreen::ShowLoadingScreen() { engine::SetActive(canvas, true); }

void GeneralLoadingScreen::HideLoadingScreen() { engine::SetActive(canvas, false); }

void GeneralLoadingScreen::ShowTokenInvalidCanvas() {
    QVLOG_Normal("the login token is no longer valid: asking to log in again", Log::Category::GUI);
    engine::SetActive(tokenCanvas, true);
}

void GeneralLoadingScreen::OnConfirmButtonClick() { engine::SceneManager::LoadScene("Login"); }

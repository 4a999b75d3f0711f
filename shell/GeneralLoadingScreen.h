#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/UIGraphics.h"
#include "shell/LangChangeEvent.h"
#include "telemetry/LogableClass.h"

#include <optional>

// The full-screen loading view of the map and game scenes, with the token-invalid view whose
// button leads back to the login screen.
class GeneralLoadingScreen : public engine::Component, public Quorvane::LogableClass {
public:
    static inline GeneralLoadingScreen* instance = nullptr;  // the loading screen of the current scene

    engine::Ref<engine::GameObject> logoFadeIn;    // animated by the template itself
    engine::Ref<engine::GameObject> loadingStars;  // animated by the template itself
    engine::Ref<engine::GameObject> canvas;        // the screen's root
    engine::Ref<engine::Label> loadingText;
    engine::Ref<engine::Label> textBookEditionText;
    engine::Ref<engine::Label> versionNumText;
    engine::Ref<engine::Label> tokenHeaderText;
    engine::Ref<engine::Label> pleaseLoginText;
    engine::Ref<engine::Label> confirmButtonText;
    engine::Ref<engine::GameObject> tokenCanvas;  // the token-invalid view

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;

    void OnLangChanged();
    void ShowLoadingScreen();
    void HideLoadingScreen();
    void ShowTokenInvalidCanvas();
    // The token-invalid view's button: back to the login screen.
    void OnConfirmButtonClick();

private:
    std::optional<LangChangeEvent::ListenerId> langListener_;
};

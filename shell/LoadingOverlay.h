#pragma once

namespace engine {
class GameObject;
}

// The blocking overlay shown during server calls: a screen-covering canvas made from the
// template "Prefabs/LCGeneralLoadingCanvas" under the name "LCGeneralLoadingCanvas".
class LoadingOverlay {
public:
    static constexpr const char* kObjectName = "LCGeneralLoadingCanvas";

    // With no canvas given, the scene's overlay, made from the template when the scene has
    // none; then its canvas is enabled. Returns the overlay (none, logged, without a template).
    static engine::GameObject* ShowLoadingCanvas(engine::GameObject* loadingCanvas = nullptr);
    // Disables that canvas; with none given and none in the scene, does nothing.
    static void HideLoadingCanvas(engine::GameObject* loadingCanvas = nullptr);
    // Whether the scene's overlay is up.
    static bool IsShown();
};

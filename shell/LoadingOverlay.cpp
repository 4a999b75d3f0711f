/*
 * Finds, creates, shows and hides one canvas object that is recognised by its name alone. No
 * pointer is kept between calls: without an argument, each call searches the scene's canvases
 * again. Showing turns on both the object and its Canvas component, while hiding turns off only
 * the component, so the object stays in the scene for the next show.
 */
#include "shell/LoadingOverlay.h"

#include "config/GameDataConstant.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/UICanvas.h"

namespace {
engine::GameObject* FindOverlay() {
    for (engine::Canvas* canvas : engine::GameObject::FindObjectsOfType<engine::Canvas>(true))
        if (canvas->gameObject()->name == LoadingOverlay::kObjectName) return canvas->gameObject();
    return nullptr;
}
}  // namespace

engine::GameObject* LoadingOverlay::ShowLoadingCanvas(engine::GameObject* loadingCanvas) {
    engine::GameObject* overlay = loadingCanvas ? loadingCanvas : FindOverlay();
    if (!overlay) {
        engine::GameObject* original = engine::Resources::Load(GameDataConstant::DefaultLoadingCanvasResourcesFileName);
        if (!original) {
            engine::Debug::LogError("[GameUtil] No loading canvas template \"" +
                                    GameDataConstant::DefaultLoadingCanvasResourcesFileName + "\" is registered.");
            return nullptr;
        }
        overlay = engine::GameObject::Instantiate(original);
        // FindOverlay matches on this name; without it the next show would build a second overlay
        // and IsShown would miss this one.
        overlay->name = kObjectName;
    }
    overlay->SetActive(true);
    if (auto* canvas = overlay->GetComponent<engine::Canvas>()) canvas->SetEnabled(true);
    return overlay;
}

void LoadingOverlay::HideLoadingCanvas(engine::GameObject* loadingCanvas) {
    engine::GameObject* overlay = loadingCanvas ? loadingCanvas : FindOverlay();
    if (!overlay) return;
    if (auto* canvas = overlay->GetComponent<engine::Canvas>()) canvas->SetEnabled(false);
}

// Both levels count, because HideLoadingCanvas leaves the object active and disables only its
// canvas.
bool LoadingOverlay::IsShown() {
    engine::GameObject* overlay = FindOverlay();
    if (!overlay || !overlay->activeInHierarchy()) return false;
    auto* canvas = overlay->GetComponent<engine::Canvas>();
    return canvas && canvas->enabled();
}

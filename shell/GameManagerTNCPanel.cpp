// GameManager's way to the terms panel, defined beside the panel (the configuration folder
// below knows the panel only by name).
#include "config/GameDataConstant.h"
#include "config/GameManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "shell/TNCPanelManager.h"

TNCPanelManager* GameManager::GetTNCPanelManager() {
    for (TNCPanelManager* panel : engine::GameObject::FindObjectsOfType<TNCPanelManager>(true))
        if (!panel->gameObject()->isTemplate()) return panel;
    engine::GameObject* original = engine::Resources::Load(GameDataConstant::TNCCanvasResourcesFileName);
    if (!original) {
        engine::Debug::LogError("[GameManager] No terms panel in the scene and no template \"" +
                                GameDataConstant::TNCCanvasResourcesFileName + "\" to make one from.");
        return nullptr;
    }
    engine::GameObject* made = engine::GameObject::Instantiate(original);
    return made->GetComponentInChildren<TNCPanelManager>(true);
}

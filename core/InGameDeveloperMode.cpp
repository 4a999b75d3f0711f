/*
 * Applies the developer's view of the scene once, at the start, and does nothing outside developer
 * mode.
 */
#include "core/InGameDeveloperMode.h"

#include "model/GameDataCtx.h"
#include "core/PlayerController.h"

void InGameDeveloperMode::Start() {
    if (!GameDataCtx::isDeveloperMode) return;
    if (engine::GameObject* players = playersContainer.get())
        for (PlayerController* robot : players->GetComponentsInChildren<PlayerController>(true))
            robot->gameObject()->SetActive(true);
    // Both entries are read below, so with a shorter list the camera keeps its place.
    if (!GameDataCtx::isSinglePlayer && cameraObject && cameraValues.size() >= 2) {
        cameraObject->transform.localPosition = cameraValues[0];
        cameraObject->transform.SetLocalEulerAngles(cameraValues[1]);
    }
}

void InGameDeveloperMode::RemapReferences(const engine::CloneMap& map) {
    map.Remap(playersContainer);
    map.Remap(cameraObject);
}

/*
 * Turns the camera around the stage as one finger drags sideways. Update drops the touch unless
 * the map allows it, then RotateAround carries out the turn.
 */
#include "core/CameraRotation.h"

#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

void CameraRotation::RotateAround(engine::Transform& transform, engine::Vector3 centre, float degrees) {
    engine::Quaternion turn = engine::Quaternion::AngleAxis(degrees, engine::Vector3::up());
    // Turning the offset from the centre keeps the camera's distance and height.
    transform.SetPosition(centre + turn * (transform.position() - centre));
    // Normalised, because rounding would build up over many small turns.
    transform.SetRotation((turn * transform.rotation()).normalized());
}

void CameraRotation::Update() {
    StageMapManager* map = StageMapManager::instance;
    if (!map) return;
    if (CommandManager::instance && CommandManager::instance->isAnyCommandDragging) return;
    if (map->isBlockCameraDrag || !map->isDraggingCameraSlider) return;
    if (engine::Input::touchCount() != 1) return;
    engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase != engine::TouchPhase::Moved) return;
    // A drag of 40 pixels turns 10 degrees.
    RotateAround(transform(), map->cameraRotateCenter, touch.deltaPosition.x * kDegreesPerPixel);
}

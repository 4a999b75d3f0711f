#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

// Turns the map camera (the object it sits on) about the vertical axis through the stage map
// manager's rotation centre while the player drags one finger with the camera slider held.
// Only stages that allow camera dragging let it turn, and never while a block is dragged.
class CameraRotation : public engine::Component {
public:
    static constexpr float kDegreesPerPixel = 0.25f;

    void Update() override;

    // Turns the object about the vertical axis through centre.
    static void RotateAround(engine::Transform& transform, engine::Vector3 centre, float degrees);
};

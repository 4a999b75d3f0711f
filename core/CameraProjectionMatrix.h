#pragma once

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Ref.h"

// Keeps the map camera's view shifted sideways: the near plane keeps the size it has when the
// scene starts, and is moved by the offsets after every frame's updates.
class CameraProjectionMatrix : public engine::Component {
public:
    float xOffset = -0.045f;
    float yOffset = 0.0f;
    // The camera to shift; the one on this object when unset.
    engine::Ref<engine::Camera> targetCamera;

    void Start() override;
    void LateUpdate() override;

    // Near plane size measured at the start.
    float nearPlaneWidth() const { return width_; }
    float nearPlaneHeight() const { return height_; }

    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Camera* Camera();
    float width_ = 0;
    float height_ = 0;
    bool measured_ = false;
};

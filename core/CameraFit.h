#pragma once

#include "engine/Component.h"

// A window narrower than the reference (4:3, portrait) widens the map camera's vertical field
// of view, so that it sees as far to the sides as at the reference width: the stage and its goal
// stay framed between the palette and the panels, which keep their share of the width too.
// At the reference shape and wider, and in a window taller than wide (whose interface leaves the
// map the whole width), nothing changes. It acts when it wakes, before the camera's
// projection is measured.
class CameraFit : public engine::Component {
public:
    static constexpr float kReferenceAspect = 1920.0f / 1080.0f;
    static constexpr float kMaxFieldOfView = 120.0f;

    void Awake() override;
    // The vertical field of view (degrees) that keeps the horizontal one of fieldOfView at the
    // reference aspect, for a window of that aspect.
    static float FieldOfViewFor(float fieldOfView, float aspect);
};

#include "core/CameraFit.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Screen.h"

#include <algorithm>
#include <cmath>

float CameraFit::FieldOfViewFor(float fieldOfView, float aspect) {
    if (aspect <= 0 || aspect >= kReferenceAspect) return fieldOfView;
    const float half = std::tan(fieldOfView * 0.5f * engine::kDeg2Rad) * kReferenceAspect / aspect;
    return std::min(kMaxFieldOfView, 2 * std::atan(half) / engine::kDeg2Rad);
}

void CameraFit::Awake() {
    auto* camera = GetComponent<engine::Camera>();
    if (!camera) return;
    // A window taller than wide has an interface of its own, with the map across its whole width.
    if (engine::Screen::height() > engine::Screen::width()) return;
    const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(std::max(1, engine::Screen::height()));
    camera->fieldOfView = FieldOfViewFor(camera->fieldOfView, aspect);
}
